// The box engine's speed: one keystroke whose chain runs down to box 146, on the demo return
// opened as the form opens it (its stored rows, payments and working copies), and a whole
// return typed box by box over a database holding a few detail rows.
#include "detail_tables.h"

#include "return_form/box_calc/frm863_model.h"
#include "return_form/load_save/frm863_load_save.h"

#include "bench/support/instructions.h"
#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "tests/support/box_texts.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const char *const kRuc = "20100066603";

std::vector<std::pair<int, std::string>> readTyped()
{
    return test_support::readBoxTexts(std::string(BOXCALC_FIXTURES) + "/whole_return_typed.txt");
}

void fill(boxcalc_test::DetailDatabase &data)
{
    data.addDemoIndex();
    for (const char *mes : {"200301", "200302", "200307", "200312", "200402"})
        data.addPayment(mes, "4", "10000", "500");
    for (const char *mes : {"200305", "200310", "200404"})
        data.addPayment(mes, "7", "4000");
    data.addDet(kRuc, "520", "15000");
    data.addDet(kRuc, "546", "4000");
    data.addMovimiento("F863MOV_IME", kRuc, "317", "1", "250000");
    data.addMovimiento("F863MOVDA_IME", kRuc, "328", "1", "60000");
}

void prepare(boxcalc::Frm863Model &m, boxcalc_test::DetailDatabase &data)
{
    m.setDatabase(&data.db());
    m.sRuc = kRuc;
    m.gsFactorDic = boxcalc_test::DetailDatabase::kDemoDiciembre;
    m.iAccion = 1;
    m.setControlText(boxcalc::ctl::TxtNumRuc, -1, kRuc);
    m.selectOption(boxcalc::ctl::OptDomiciliado, 1);
    m.selectOption(boxcalc::ctl::OptUbicAmazonia, 0);
    m.selectOption(boxcalc::ctl::OptLeyAmazonia, 0);
}

void BM_Keystroke461(benchmark::State &state)
{
    msg::Script script;
    test_support::sharedDemoFamily();
    boxcalc::Frm863Model m;
    loadsave::Frm863LoadSave ls{m};
    m.iAccion = 1;
    m.sRuc = famdb::kRucUnsent;
    if (!ls.Form_Load()) {
        state.SkipWithError("the demo return did not open");
        return;
    }
    const std::string before = m.text(146);
    bool odd = false;
    bench_support::startCounting();
    for (auto _ : state) {
        // A digit typed and taken back: each changes 461 and everything below it.
        m.setText(461, odd ? "850000" : "8500001");
        odd = !odd;
    }
    bench_support::stopCounting("keystroke461 " + std::to_string(state.iterations()));
    if (m.text(146) == before && odd)
        state.SkipWithError("the chain did not reach box 146");
}
// Under valgrind, 100 digits typed and taken back.
benchmark::internal::Benchmark *const kKeystroke461 = [] {
    auto *b = benchmark::RegisterBenchmark("BM_Keystroke461", BM_Keystroke461)
                  ->Unit(benchmark::kMicrosecond);
    return bench_support::underValgrind() ? b->Iterations(200) : b;
}();

void BM_WholeReturn(benchmark::State &state)
{
    msg::Script script;
    boxcalc_test::DetailDatabase data;
    fill(data);
    const auto typed = readTyped();
    for (auto _ : state) {
        boxcalc::Frm863Model m;
        prepare(m, data);
        for (const auto &[box, text] : typed)
            m.setText(box, text);
        benchmark::DoNotOptimize(m.text(146));
    }
}
BENCHMARK(BM_WholeReturn)->Unit(benchmark::kMillisecond);

} // namespace
