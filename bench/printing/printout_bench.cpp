// The printout of the demo return: the report written in memory, and the whole printout with
// its SPOOL row and its file in the report folder. Reading the file back, as the viewer does.

#include "printing/imprep.h"
#include "printing/report_markup.h"

#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>

namespace {

// The demo family with its module tables, opened as the program-wide database.
struct DemoFamily : test_support::DemoFamily {
    DemoFamily() : test_support::DemoFamily("prnbench")
    {
        open();
        app_state().gsRutaRpt = dir() + "RPT";
        createModuleTables();
        addDemoAnnexes();
    }
};

printing::PrintContext demoReturn()
{
    printing::PrintContext context;
    context.gsRuc = famdb::kRucUnsent;
    context.gsRaSoc = "INDUSTRIAS ANDINAS DEL SUR S.A.";
    return context;
}

void BM_PrintoutInMemory(benchmark::State &state)
{
    DemoFamily family;
    msg::Script quiet;
    for (auto _ : state) {
        printing::ImpRep r(demoReturn());
        r.pGeneraReporte();
        benchmark::DoNotOptimize(r.text().size());
    }
}
BENCHMARK(BM_PrintoutInMemory)->Unit(benchmark::kMillisecond);

void BM_PrintoutRegisteredAndWritten(benchmark::State &state)
{
    DemoFamily family;
    msg::Script quiet;
    for (auto _ : state) {
        printing::ImpRep r(demoReturn());
        benchmark::DoNotOptimize(r.pImprimeReporte());
    }
}
BENCHMARK(BM_PrintoutRegisteredAndWritten)->Unit(benchmark::kMillisecond);

void BM_ReadPrintout(benchmark::State &state)
{
    DemoFamily family;
    msg::Script quiet;
    printing::ImpRep r(demoReturn());
    r.pGeneraReporte();
    const std::string text = r.text();
    for (auto _ : state) {
        const markup::Report report = markup::readReport(text);
        benchmark::DoNotOptimize(markup::layoutPreview(report).pages.size());
    }
}
BENCHMARK(BM_ReadPrintout)->Unit(benchmark::kMicrosecond);

} // namespace
