// sumprint on the demo return: one whole run (settings, database, SPOOL row, both summaries,
// rendering and the TMP copy), and the renderer alone on a long plain summary.

#include "platform/files/files.h"
#include "sumprint/sumprint.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Family : test_support::DemoFamily {
    Family() : DemoFamily("sumprint_bench_")
    {
        pointSettingsHere();
        setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);
    }
};

void BM_SumprintDemoReturn(benchmark::State &state)
{
    Family family;
    const std::vector<std::string> args{"0620451789032    08632003001X0000123"};
    for (auto _ : state) {
        if (sumprint::Main(args) != sumprint::salidaCorrecta)
            state.SkipWithError("sumprint failed");
    }
}
BENCHMARK(BM_SumprintDemoReturn)->Unit(benchmark::kMillisecond);

void BM_RendererLongFile(benchmark::State &state)
{
    Family family;
    sumprint::Sumprint s;
    if (!s.pLeeConfiguracion()) {
        state.SkipWithError("no database");
        return;
    }
    std::string text;
    for (int i = 0; i < state.range(0); ++i) {
        text += "LINEA " + std::to_string(i) + " DEL RESUMEN DE ENVÍO\r\n";
        if (i % 60 == 59)
            text += "<!np!>\r\n";
    }
    files::writeTextAtomic(s.gsRutaRpt + "LARGO.PRN", text);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.fImprimeArchivo("LARGO.PRN"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RendererLongFile)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
