// The retention import of a 10,000-line file into an empty working copy, and over the rows
// of the same file (every record then updates its row and is reported).

#include "famdb/famdb.h"
#include "imports/importador_retenciones.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kLineas = 10000;

struct Familia {
    test_support::DemoFamily family{"imports_bench_"};
    std::string archivo;

    Familia()
    {
        family.open();
        app_state().gsRutaRpt = family.dir() + "RPT";
        family.createModuleTablesWithReferenceRows();
        // Distinct DNI numbers; every tenth record fails a check.
        std::string texto;
        for (int i = 0; i < kLineas; ++i) {
            const std::string dni = std::to_string(40000000 + i);
            const std::string base = i % 10 == 9 ? "0" : std::to_string(1000 + i);
            texto += "1|" + dni + "|1|Pérez|Díaz|Ana María||20030131|" + base
                     + "|20030410|\r\n";
        }
        archivo = family.dir() + "0863" + famdb::kRucUnsent + "RETENC41.TXT";
        files::writeText(archivo, texto);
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
