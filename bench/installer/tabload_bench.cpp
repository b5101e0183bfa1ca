// tabload on a fresh family database, and a second run on an installed one.

#include "famdb/famdb.h"
#include "installer/tabload.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string freshFamily()
{
    std::string pattern = (fs::temp_directory_path() / "tabload_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    famdb::createFamily(pattern);
    fs::create_directories(pattern + "/tmp");
    std::ofstream env(pattern + "/tmp/env863.txt", std::ios::binary);
    for (int i = 0; i < 20; ++i)
        env << "0863|TABLA" << i << "|DEST" << i << "|EXT|" << i << "|0|1|2|4|3|5|0|6|\r\n";
    env.close();
    setenv("TRIVOX_WINDIR", pattern.c_str(), 1);
    return pattern;
}

int runTabload()
{
    std::ostringstream err;
    installer::Tabload tabload(err);
    return tabload.Main();
}

void BM_TabloadFreshDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dir = freshFamily();
        state.ResumeTiming();
        if (runTabload() != 0)
            state.SkipWithError("tabload failed");
        state.PauseTiming();
        fs::remove_all(dir);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TabloadFreshDatabase)->Unit(benchmark::kMillisecond);

void BM_TabloadSecondRun(benchmark::State &state)
{
    const std::string dir = freshFamily();
    if (runTabload() != 0)
        state.SkipWithError("first run failed");
    for (auto _ : state) {
        if (runTabload() != 0)
            state.SkipWithError("tabload failed");
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_TabloadSecondRun)->Unit(benchmark::kMillisecond);

} // namespace
