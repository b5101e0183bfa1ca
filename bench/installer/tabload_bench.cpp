// tabload on a fresh family database, and a second run on an installed one.

#include "installer/tabload.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

namespace {

std::unique_ptr<test_support::DemoFamily> freshFamily()
{
    auto family = std::make_unique<test_support::DemoFamily>("tabload_bench_");
    std::ostringstream env;
    // Writes 20 definition lines that differ only in the index; i=3 gives
    // "0863|TABLA3|DEST3|EXT|3|0|1|2|4|3|5|0|6|", ended by CRLF.
    for (int i = 0; i < 20; ++i)
        env << "0863|TABLA" << i << "|DEST" << i << "|EXT|" << i << "|0|1|2|4|3|5|0|6|\r\n";
    family->writeTransferDefinitions(env.str());
    family->pointSettingsHere();
    return family;
}

int runTabload()
{
    // Error text goes into a stream that is then dropped; only Main's result is checked, and a
    // nonzero result counts as failure.
    std::ostringstream err;
    installer::Tabload tabload(err);
    return tabload.Main();
}

void BM_TabloadFreshDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh family is built and destroyed outside the timed span, so only tabload itself is
        // measured.
        state.PauseTiming();
        auto family = freshFamily();
        state.ResumeTiming();
        if (runTabload() != 0)
            state.SkipWithError("tabload failed");
        state.PauseTiming();
        family.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TabloadFreshDatabase)->Unit(benchmark::kMillisecond);

void BM_TabloadSecondRun(benchmark::State &state)
{
    const auto family = freshFamily();
    // This first run installs the database, so every timed pass after it runs on an installed one.
    if (runTabload() != 0)
        state.SkipWithError("first run failed");
    for (auto _ : state) {
        if (runTabload() != 0)
            state.SkipWithError("tabload failed");
    }
}
BENCHMARK(BM_TabloadSecondRun)->Unit(benchmark::kMillisecond);

} // namespace
