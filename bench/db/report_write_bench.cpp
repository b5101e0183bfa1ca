// A report registered and written into a report folder that already holds 0 or 20,000 other
// files: the report folder only grows over the years, and a report's cost must not grow with it.
// The files already there are of numbers the registrations do not reach, so that every write
// finds its first name free, as it does where those files have their rows.

#include "bench/support/cpu_usage.h"
#include "bench/support/instructions.h"
#include "db/connection.h"
#include "db/spool.h"
#include "famdb/famdb.h"
#include "platform/dao/dao.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

dao::TableDef spoolTable()
{
    for (const auto &def : famdb::familyTables()) {
        if (def.name == "SPOOL")
            return def;
    }
    throw std::runtime_error("no SPOOL");
}

void BM_ReportWrite(benchmark::State &state)
{
    const test_support::ScopedEnv user("TRIVOX_DBUSER", nullptr);
    const test_support::ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    const test_support::TempFolder folder("report_write_bench");
    const std::string file = folder.path() + "familia.db";
    {
        auto database = dao::Database::CreateDatabase(file);
        database->CreateTable(spoolTable());
        database->Close();
    }
    dao::workgroup::createFile(folder.path() + "Trivox.MDW", {db::workgroupAccount()});
    const std::string rpt = folder.path() + "RPT/";
    ::mkdir(rpt.c_str(), 0777);
    for (std::int64_t n = 0; n < state.range(0); ++n)
        std::ofstream(rpt + numfmt::ZeroPad(50000000 + n, 8) + ".PRN") << "reporte\r\n";
    auto database = db::openShared(folder.path(), file);
    const std::string bytes(6000, 'x');
    const auto grabar = [&] {
        std::string archivo;
        if (!db::fGrabaArchivoSpool(*database, rpt, "RPJ010", dao::Value(6), "20451789032",
                                    "ADMIN", bytes, archivo))
            state.SkipWithError("the report was not written");
    };
    grabar(); // the statements prepared, as in a program that printed before
    const bench_support::CpuUsage cpu;
    bench_support::startCounting();
    for (auto _ : state)
        grabar();
    bench_support::stopCounting("report write " + std::to_string(state.range(0)) + " "
                                + std::to_string(state.iterations()));
    cpu.report(state);
    database->Close();
}

benchmark::internal::Benchmark *const kReportWrite = [] {
    auto *b = benchmark::RegisterBenchmark("BM_ReportWrite", BM_ReportWrite)
                  ->Arg(0)
                  ->Arg(20000)
                  ->Unit(benchmark::kMillisecond);
    return bench_support::underValgrind() ? b->Iterations(20) : b;
}();

// The pending mark's share of a report: the same file written where its name is free, with the
// mark made, synced and removed beside it (Pending, then settled) and without (Keep).
void BM_FileWrite(benchmark::State &state)
{
    const test_support::TempFolder folder("report_write_bench");
    const bool pending = state.range(0) != 0;
    const std::string bytes(6000, 'x');
    std::int64_t n = 0;
    const bench_support::CpuUsage cpu;
    for (auto _ : state) {
        const std::string path = folder.path() + numfmt::ZeroPad(++n, 8) + ".PRN";
        if (!files::writeBytesAtomic(path, bytes, std::nullopt,
                                     pending ? files::Existing::Pending : files::Existing::Keep))
            state.SkipWithError("the file was not written");
        if (pending)
            files::settleWrite(path);
    }
    cpu.report(state);
}
BENCHMARK(BM_FileWrite)->ArgName("with_mark")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
