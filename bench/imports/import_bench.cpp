// The retention import of a 10,000-line file into an empty working copy, and over the rows
// of the same file (every record then updates its row and is reported).

#include "db/connection.h"
#include "famdb/famdb.h"
#include "imports/importador_retenciones.h"
#include "installer/tabload.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int kLineas = 10000;

struct Familia {
    std::string dir;
    std::string archivo;

    Familia()
    {
        std::string pattern = (fs::temp_directory_path() / "imports_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir = pattern + "/";
        famdb::createFamily(dir);
        AppState &st = app_state();
        st.gdbBase = db::openShared(dir, dir + famdb::kDatabaseName);
        st.gsUsuario = famdb::kAdminUser;
        st.gsRutaRpt = dir + "RPT";
        std::ostringstream err;
        installer::Tabload tabload(err);
        tabload.setDatabase(st.gdbBase.get());
        tabload.setSysPath(dir);
        tabload.pCreaTablas();
        try {
            tabload.pCargaParametros();
        } catch (const installer::StopRun &) {
        }
        // Distinct DNI numbers; every tenth record fails a check.
        std::string texto;
        for (int i = 0; i < kLineas; ++i) {
            const std::string dni = std::to_string(40000000 + i);
            const std::string base = i % 10 == 9 ? "0" : std::to_string(1000 + i);
            texto += "1|" + dni + "|1|Pérez|Díaz|Ana María||20030131|" + base
                     + "|20030410|\r\n";
        }
        archivo = dir + "0863" + famdb::kRucUnsent + "RETENC41.TXT";
        files::writeText(archivo, texto);
    }
    ~Familia()
    {
        app_state().gdbBase->Close();
        app_state().gdbBase.reset();
        fs::remove_all(dir);
    }
};

void importar(const Familia &f)
{
    imports::ImportadorRetenciones importador;
    importador.sRuc = famdb::kRucUnsent;
    importador.pObtieneTasa();
    const auto r = importador.ImportarArchivo(f.archivo);
    if (!r.completada)
        std::abort();
}

void BM_RetencionesNuevas(benchmark::State &state)
{
    msg::setHandler([](const msg::Message &m) { return msg::defaultAnswer(m); });
    Familia f;
    for (auto _ : state) {
        state.PauseTiming();
        app_state().gdbBase->Execute("DELETE FROM TMPF863REDUIT");
        state.ResumeTiming();
        importar(f);
    }
    state.SetItemsProcessed(state.iterations() * kLineas);
}
BENCHMARK(BM_RetencionesNuevas)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RetencionesActualizadas(benchmark::State &state)
{
    msg::setHandler([](const msg::Message &m) { return msg::defaultAnswer(m); });
    Familia f;
    importar(f);
    for (auto _ : state)
        importar(f);
    state.SetItemsProcessed(state.iterations() * kLineas);
}
BENCHMARK(BM_RetencionesActualizadas)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
