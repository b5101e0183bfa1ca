// The printout of the demo return: the report written in memory, and the whole printout with
// its SPOOL row and its file in the report folder. Reading the file back, as the viewer does.

#include "printing/printed_annexes.h"
#include "printing/imprep.h"
#include "printing/report_markup.h"

#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The demo family with its module tables, opened as the program-wide database.
struct DemoFamily : test_support::DemoFamily {
    // The report folder is set to the family's RPT directory before any report is built. The
    // module tables and demo annexes are then added.
    DemoFamily() : test_support::DemoFamily("prnbench")
    {
        open();
        app_state().gsRutaRpt = dir() + "RPT";
        createModuleTables();
        addDemoAnnexes();
    }
};

// A new context for the unsent demo RUC, made afresh for each report.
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
        // The ImpRep is built again in every iteration, so no state carries over from the previous
        // report.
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
    // The report text is produced once, outside the loop, so only reading it back and laying out
    // the preview is timed.
    printing::ImpRep r(demoReturn());
    r.pGeneraReporte();
    const std::string text = r.text();
    for (auto _ : state) {
        const markup::Report report = markup::readReport(text);
        benchmark::DoNotOptimize(markup::layoutPreview(report).pages.size());
    }
}
BENCHMARK(BM_ReadPrintout)->Unit(benchmark::kMicrosecond);

// The printout of a return with `rows` retention rows (pages of 50), registered and written.
void BM_PrintoutWithRetentions(benchmark::State &state)
{
    DemoFamily family;
    msg::Script quiet;
    printing::pRegistraPaginasAnexos();
    dao::Database &db = family.db();
    {
        dao::Transaction t(db);
        // Every stored retention row, for any RUC, is removed. Then exactly range(0) rows are
        // inserted in one transaction; for example, i = 37 gets document "40000037".
        db.Execute("DELETE FROM F863REDUIT");
        for (int i = 0; i < state.range(0); ++i) {
            char doc[16];
            std::snprintf(doc, sizeof doc, "4%07d", i);
            db.Execute("INSERT INTO F863REDUIT (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                       " tipo_doc, nro_doc, tipo_des, des_apellido_p, des_apellido_m,"
                       " des_nombres, fec_dist_div, mto_imp_base, mto_retenc, fec_pago, cnumero)"
                       " VALUES (6, ?, '2003', '0863', 0, 1, ?, '1', 'RAMIREZ', 'TORRES',"
                       " 'ANA LUCIA', '2003-06-30 00:00:00', '50000', '2050',"
                       " '2003-07-15 00:00:00', '000000')",
                       {dao::Value(famdb::kRucUnsent), dao::Value(doc)});
        }
        t.commit();
    }
    for (auto _ : state) {
        printing::PrintContext context = demoReturn();
        // Asks for the printout with its annexes, so the inserted rows are part of what is
        // printed.
        context.gbConAnexos = true;
        printing::ImpRep r(context);
        benchmark::DoNotOptimize(r.pImprimeReporte());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
// Runs four sizes, from 10 to 3000 rows.
BENCHMARK(BM_PrintoutWithRetentions)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

} // namespace
