// Opening and storing the demo return on the demo family database.
#include "return_form/load_save/frm863_load_save.h"

#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Abierta {
    boxcalc::Frm863Model form;
    loadsave::Frm863LoadSave ls{form};
};

std::unique_ptr<Abierta> abre()
{
    auto a = std::make_unique<Abierta>();
    a->form.iAccion = 1;
    a->form.sRuc = famdb::kRucUnsent;
    a->ls.sRazon = "INDUSTRIAS ANDINAS DEL SUR S.A.";
    if (!a->ls.Form_Load())
        throw std::runtime_error("the demo return did not open");
    // The demo accountant's number is no RUC; the save refuses it.
    a->form.setText(208, famdb::kRucSent);
    a->ls.DeclaracionCompleta = [] { return true; };
    return a;
}

void BM_AbrirDeclaracion(benchmark::State &state)
{
    test_support::sharedDemoFamily();
    msg::Script silencio;
    for (auto _ : state) {
        auto a = abre();
        benchmark::DoNotOptimize(a->form.text(128));
    }
}
BENCHMARK(BM_AbrirDeclaracion)->Unit(benchmark::kMillisecond);

void BM_GrabarDeclaracion(benchmark::State &state)
{
    test_support::sharedDemoFamily();
    msg::Script silencio;
    auto a = abre();
    for (auto _ : state) {
        const loadsave::ResultadoGrabar r = a->ls.CmdGrabar_Click();
        if (r.fin != loadsave::FinGrabar::Grabado)
            state.SkipWithError("the demo return was not stored");
    }
}
BENCHMARK(BM_GrabarDeclaracion)->Unit(benchmark::kMillisecond);

} // namespace
