// The box engine's speed: one keystroke whose chain runs down to box 146, and a whole return
// typed box by box, both over a database holding the return's detail rows.
#include "detail_tables.h"

#include "return_form/box_calc/frm863_model.h"

#include "platform/msg/msgbox.h"
#include "tests/support/box_texts.h"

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
    boxcalc_test::DetailDatabase data;
    fill(data);
    boxcalc::Frm863Model m;
    prepare(m, data);
    for (const auto &[box, text] : readTyped())
        m.setText(box, text);
    const std::string before = m.text(146);
    bool odd = false;
    for (auto _ : state) {
        // A digit typed and taken back: each changes 461 and everything below it.
        m.setText(461, odd ? "850000" : "8500001");
        odd = !odd;
    }
    if (m.text(146) == before && odd)
        state.SkipWithError("the chain did not reach box 146");
}
BENCHMARK(BM_Keystroke461)->Unit(benchmark::kMicrosecond);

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
