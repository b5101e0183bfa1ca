// The printout of the demo return: the report written in memory, and the whole printout with
// its SPOOL row and its file in the report folder. Reading the file back, as the viewer does.

#include "printing/imprep.h"
#include "printing/report_markup.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The demo family with its module tables, opened as the program-wide database.
class DemoFamily {
public:
    DemoFamily()
    {
        m_dir = (fs::temp_directory_path() / "prnbenchXXXXXX").string();
        if (!mkdtemp(m_dir.data()))
            std::abort();
        m_dir += '/';
        famdb::createFamily(m_dir);
        app_state().gdbBase = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
        app_state().gsUsuario = famdb::kAdminUser;
        app_state().gsRutaRpt = m_dir + "RPT";
        std::ostringstream err;
        installer::Tabload tabload(err);
        tabload.setDatabase(app_state().gdbBase.get());
        tabload.setSysPath(m_dir);
        tabload.pCreaTablas();
        famdb::addDemoAnnexes(*app_state().gdbBase);
    }
    ~DemoFamily()
    {
        app_state().gdbBase->Close();
        app_state().gdbBase.reset();
        fs::remove_all(m_dir);
    }

private:
    std::string m_dir;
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
