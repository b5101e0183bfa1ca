/*
 * Unit tests of Frm863Model's box store and its side rules. They cover box existence and
 * attributes, change notification and the AlgunCambio flag, amount parsing by ValorCasilla, and
 * option arrays. They also cover the enabling, emptying and colouring of dependent boxes, the
 * payment-form result, the exclusive-pair question and RUC validation. Recorder stands in for a
 * screen as the model's listener, and msg::Script captures and answers message boxes. Setting
 * bCargando puts the model in loading mode: some rules still run, but the change flag and the RUC
 * checks are skipped.
 */
#include "return_form/box_calc/frm863_model.h"

#include "platform/msg/msgbox.h"
#include "platform/utilitarios/utilitarios.h"

#include <gtest/gtest.h>

#include <vector>

using boxcalc::BoxNo;
using boxcalc::Frm863Model;
namespace ctl = boxcalc::ctl;

namespace {

// Counts what a screen would hear.
class Recorder : public boxcalc::Frm863Listener {
public:
    // Keeps the number of every box whose text the model reports as changed, in order.
    void boxTextChanged(BoxNo box) override { texts.push_back(box.value); }
    void focusRequested(const std::string &name, int index) override
    {
        // Keeps each focus request as a (control name, index) pair, so a test can check where the
        // model last sent the cursor.
        focus.emplace_back(name, index);
    }
    std::vector<int> texts;
    std::vector<std::pair<std::string, int>> focus;
};

// A box counts as open only when it is enabled and also painted white; either condition alone is
// not enough.
bool isOpen(const Frm863Model &m, int box)
{
    return m.enabled(box) && m.backColor(box) == boxcalc::kWhite;
}

// The mirror of isOpen: the box is disabled and painted in the button-face colour.
bool isClosed(const Frm863Model &m, int box)
{
    return !m.enabled(box) && m.backColor(box) == boxcalc::kButtonFace;
}

// The RUC with these ten digits and the check digit the utility component accepts (valid) or
// one it refuses.
std::string ruc(const std::string &ten, bool valid)
{
    // Tries the check digits 0 to 9 and returns the first eleven-character string whose ValidaRUC
    // result equals valid. It returns an empty string if no digit gives that result.
    Utilitarios u;
    for (char d = '0'; d <= '9'; ++d) {
        if (u.ValidaRUC(ten + d) == valid)
            return ten + d;
    }
    return {};
}

} // namespace

// 877 is a box but 465 is not, and setText on a number outside the 176 boxes leaves text() empty.
TEST(Frm863Model, HasTheFormsBoxes)
{
    EXPECT_EQ(Frm863Model::boxNumbers().size(), 176u);
    EXPECT_EQ(Frm863Model::aCasillas().size(), 176u);
    EXPECT_TRUE(Frm863Model::isBox(877));
    EXPECT_FALSE(Frm863Model::isBox(465));
    Frm863Model m;
    m.setText(465, "5"); // no such box: ignored
    EXPECT_EQ(m.text(465), "");
    EXPECT_TRUE(m.locked(106));
    EXPECT_FALSE(m.enabled(230));
    EXPECT_EQ(m.backColor(128), boxcalc::kCyan);
    EXPECT_EQ(m.box(137).maxLength, 1);
}

// A second setText with identical text neither calls boxTextChanged nor sets AlgunCambio, so
// notifications count only real changes.
TEST(Frm863Model, WriteOfTheSameTextRaisesNothing)
{
    Frm863Model m;
    Recorder r;
    m.setListener(&r);
    m.setText(853, "5");
    EXPECT_EQ(r.texts, std::vector<int>{853});
    EXPECT_TRUE(m.AlgunCambio);
    m.AlgunCambio = false;
    m.setText(853, "5");
    EXPECT_EQ(r.texts.size(), 1u);
    EXPECT_FALSE(m.AlgunCambio);
}

// Loading still runs the chain (the 461 entry reaches 100) but must not mark the return as
// changed.
TEST(Frm863Model, ChangeWhileLoadingLeavesTheChangedFlag)
{
    Frm863Model m;
    m.bCargando = true;
    m.setText(461, "1,000");
    EXPECT_EQ(m.text(100), "1,000"); // the recalculation runs while loading
    EXPECT_FALSE(m.AlgunCambio);
}

// The cases show the parsing rules. Commas are thousands separators, and parentheses or a leading
// minus make the amount negative. Decimals are rounded ("12.5" gives 13), and blank or non-numeric
// text counts as 0.
TEST(Frm863Model, ValorCasillaReadsBoxAmounts)
{
    struct Case {
        const char *text;
        double amount;
    };
    const Case cases[] = {{"", 0},           {"   ", 0},
                          {"1,234", 1234},   {"(1,234)", -1234},
                          {"12.5", 13},      {"abc", 0},
                          {"(0)", 0},        {"-0", 0},
                          {"-1,234", -1234}, {"999,999,999,999,999", 999999999999999.0}};
    Frm863Model m;
    for (const Case &c : cases) {
        m.setText(853, c.text);
        EXPECT_EQ(m.ValorCasilla(853), c.amount) << c.text;
    }
}

// Selecting element 1 deselects element 0, and clearOption leaves no element selected. Index -1
// addresses a control that is not an array.
TEST(Frm863Model, OptionArraysSelectOneElement)
{
    Frm863Model m;
    EXPECT_FALSE(m.optionSelected(ctl::OptZona, 0));
    m.selectOption(ctl::OptZona, 0);
    m.selectOption(ctl::OptZona, 1);
    EXPECT_FALSE(m.optionSelected(ctl::OptZona, 0));
    EXPECT_TRUE(m.optionSelected(ctl::OptZona, 1));
    m.clearOption(ctl::OptZona);
    EXPECT_FALSE(m.optionSelected(ctl::OptZona, 1));
    m.setControlText("TxtTelefono", -1, "4411234");
    EXPECT_EQ(m.controlText("TxtTelefono"), "4411234");
    EXPECT_TRUE(m.controlEnabled("Frame19"));
}

// 853 alone leaves the total at "0". 1,000 plus the (200) in 852 gives 800, and "abc" in 841
// counts as 0. Adding 999,999,999,999 in 845 then gives 1,000,000,000,799.
TEST(Frm863Model, PatrimonialTotalLeavesOut853)
{
    Frm863Model m;
    m.setText(853, "7,000");
    EXPECT_EQ(m.controlText(ctl::TxtTotalPatGen), "0");
    m.setText(840, "1,000");
    m.setText(852, "(200)");
    m.setText(841, "abc");
    EXPECT_EQ(m.controlText(ctl::TxtTotalPatGen), "800");
    m.setText(845, "999,999,999,999");
    EXPECT_EQ(m.controlText(ctl::TxtTotalPatGen), "1,000,000,000,799");
}

// A nonzero 150 opens 230, 231, 232, 234 and 235. Setting it back to "0" closes and empties them,
// even with bCargando set.
TEST(Frm863Model, AmazonInvestmentRuleOpensAndEmptiesDetail)
{
    Frm863Model m;
    m.setText(150, "(5,000)");
    for (int b : {230, 231, 232, 234, 235})
        EXPECT_TRUE(isOpen(m, b)) << b;
    m.setText(230, "5,000");
    m.setText(234, "100");
    m.bCargando = true; // the rule runs while loading too
    m.setText(150, "0");
    for (int b : {230, 231, 232, 234, 235}) {
        EXPECT_TRUE(isClosed(m, b)) << b;
        EXPECT_EQ(m.text(b), "") << b;
    }
}

// The tab shows only for a nonzero amount in 108; blank, "0" and "(0)" hide it. The same model is
// reused, so each case also tests switching from the previous state.
TEST(Frm863Model, PriorYearLossesTab)
{
    struct Case {
        const char *text108;
        bool visible;
    };
    const Case cases[] = {{"(1,000)", true}, {"   ", false}, {"0", false},
                          {"(0)", false},    {"5", true},    {"", false}};
    Frm863Model m;
    for (const Case &c : cases) {
        m.setText(108, c.text108);
        EXPECT_EQ(m.tabVisible(ctl::SSTab4, 2), c.visible) << c.text108;
    }
}

// With no amount in 180 the form stays "X", and "1,500" keeps it. "0" switches it to "E" with
// importe "0". After setFormaPago("C"), emptying 180 keeps "C" with an empty importe.
TEST(Frm863Model, PaymentControlRule)
{
    Frm863Model m;
    EXPECT_EQ(m.FormaDePagoZRV1().formapago, "X");
    m.setText(180, "1,500");
    EXPECT_EQ(m.FormaDePagoZRV1().formapago, "X");
    EXPECT_EQ(m.FormaDePagoZRV1().importe, "1,500");
    m.setText(180, "0");
    EXPECT_EQ(m.FormaDePagoZRV1().formapago, "E");
    EXPECT_EQ(m.FormaDePagoZRV1().importe, "0");
    m.setFormaPago("C");
    m.setText(180, "");
    EXPECT_EQ(m.FormaDePagoZRV1().formapago, "C");
    EXPECT_EQ(m.FormaDePagoZRV1().importe, "");
}

// Box 139 owes when the leading number of its unformatted text is above 0.
TEST(Frm863Model, PaymentStateRuleOpensAndEmpties140_141_145)
{
    // One model runs through three stages, so each stage starts from the texts the previous one
    // left.
    Frm863Model m;
    // An owed balance without an inflation result: 141 and 145 open, 140 closed.
    m.setText(129, "5,000"); // a typed credit read with its sign: owes 5,000
    EXPECT_EQ(m.text(139), "5,000");
    EXPECT_TRUE(isClosed(m, 137));
    EXPECT_TRUE(isOpen(m, 141));
    EXPECT_TRUE(isOpen(m, 145));
    EXPECT_TRUE(isClosed(m, 140));
    m.setText(141, "100");
    m.setText(145, "50");
    m.setText(140, "70"); // emptied at once: the return is not adjusted
    EXPECT_EQ(m.text(140), "");

    // An inflation result opens 140.
    m.setText(481, "1");
    EXPECT_TRUE(isOpen(m, 140));
    m.setText(140, "70");
    EXPECT_EQ(m.text(140), "70");
    // 5,070 is the 5,000 owed plus the 70 that 140 now accepts.
    EXPECT_EQ(m.text(505), "5,070");
    EXPECT_EQ(m.text(146), "5,020");

    // A favourable balance closes and empties the three.
    m.setText(129, "(5,000)");
    // The credit makes 138 "(5,000)" and 139 "0". The three payment boxes then lose their texts
    // and 137 opens.
    EXPECT_EQ(m.text(138), "(5,000)");
    EXPECT_EQ(m.text(139), "0");
    for (int b : {140, 141, 145}) {
        EXPECT_TRUE(isClosed(m, b)) << b;
        EXPECT_EQ(m.text(b), "") << b;
    }
    EXPECT_TRUE(isOpen(m, 137));
    EXPECT_EQ(m.text(505), "0");
    EXPECT_EQ(m.text(146), "0");
}

// While loading, the same rule closes 140 and 141 when 139 drops to 0, but keeps their texts "30"
// and "20" instead of emptying them.
TEST(Frm863Model, PaymentStateRuleWhileLoadingKeepsTexts)
{
    Frm863Model m;
    m.setText(481, "10");
    m.setText(129, "1,000");
    m.setText(140, "30");
    m.setText(141, "20");
    m.bCargando = true;
    m.setText(127, "(5,000)");
    EXPECT_EQ(m.text(139), "0");
    EXPECT_TRUE(isClosed(m, 140));
    EXPECT_TRUE(isClosed(m, 141));
    EXPECT_EQ(m.text(140), "30");
    EXPECT_EQ(m.text(141), "20");
}

// 137 stays closed while 138 is "0" or the return owes, and opens once 138 holds a credit such as
// (100).
TEST(Frm863Model, RefundBoxRule)
{
    Frm863Model m;
    m.setText(139, "0"); // recomputed: 138 and 139 both "0"
    EXPECT_EQ(m.text(138), "0");
    m.setText(137, "1");
    EXPECT_TRUE(isClosed(m, 137));
    m.setText(129, "(100)");
    EXPECT_EQ(m.text(138), "(100)");
    m.setText(137, "2");
    EXPECT_TRUE(isOpen(m, 137));
    m.setText(129, "12,345");
    EXPECT_EQ(m.text(139), "12,345"); // owed: leading number 12
    EXPECT_TRUE(isClosed(m, 137));
}

TEST(Frm863Model, ExclusivePairQuestion)
{
    Frm863Model m;
    Recorder r;
    m.setListener(&r);
    msg::Script script;
    // With 353 still empty, typing 352 raises no question.
    m.setText(352, "1,000");
    EXPECT_TRUE(script.shown().empty());

    // Answering Yes clears the other box of the pair and keeps the new entry. 353 then subtracts,
    // so 356 becomes (5).
    script.answer(msg::Answer::Yes);
    m.setText(353, "5");
    ASSERT_EQ(script.shown().size(), 1u);
    const msg::Message &q = script.shown()[0];
    EXPECT_EQ(q.text, "Las casillas 353 y 352 son excluyentes.\n"
                      "¿Desea registrar información en la casilla 353?.");
    EXPECT_EQ(q.title, "0863 Declaración Pago Anual Impuesto a la Renta");
    EXPECT_EQ(q.buttons, msg::Buttons::YesNo);
    EXPECT_EQ(q.icon, msg::Icon::Question);
    EXPECT_EQ(m.text(352), "");
    EXPECT_EQ(m.text(353), "5");
    EXPECT_EQ(r.focus.back(), std::make_pair(std::string("TxtValor"), 353));
    EXPECT_EQ(m.text(356), "(5)");

    script.clear();
    // Answering No empties the box just typed and sends focus back to the box that was kept.
    script.answer(msg::Answer::No);
    m.setText(352, "700");
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(m.text(352), "");
    EXPECT_EQ(m.text(353), "5");
    EXPECT_EQ(r.focus.back(), std::make_pair(std::string("TxtValor"), 353));

    // Texts count for 211 and 212, even "0".
    script.clear();
    script.answer(msg::Answer::Yes);
    // For 211 and 212 any text, even "0", makes the pair clash.
    m.setText(211, "0");
    m.setText(212, "0");
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(m.text(211), "");
    EXPECT_EQ(m.text(212), "0");
}

TEST(Frm863Model, RucChecks)
{
    Frm863Model m;
    msg::Script script;
    const std::string own = ruc("2010006660", true);
    const std::string bad = ruc("2010006660", false);
    m.sRuc = own;

    m.setText(208, own.substr(0, 10)); // ten characters: not tested
    EXPECT_TRUE(script.shown().empty());

    m.setText(208, own); // valid, but the taxpayer's own
    // Rejecting the taxpayer's own RUC switches SSTab1 to tab 5 and focus to 208, but keeps the
    // typed text.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "El RUC no puede ser igual al RUC del Contribuyente.");
    EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(m.tab(ctl::SSTab1), 5);
    EXPECT_EQ(m.focusIndex(), 208);
    EXPECT_EQ(m.text(208), own); // kept

    script.clear();
    m.setTab(ctl::SSTab1, 0);
    // An invalid RUC in 231 gets the same handling. The setTab back to 0 just before lets the test
    // see the switch to tab 5 happen again.
    m.setText(231, bad);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "El RUC no es Válido.");
    EXPECT_EQ(m.tab(ctl::SSTab1), 5);
    EXPECT_EQ(m.focusIndex(), 231);

    // Box 226 only for document type "06", with a lower-case v.
    script.clear();
    // Without document type "06" selected, 226 is not checked at all.
    m.setText(226, bad);
    EXPECT_TRUE(script.shown().empty());
    m.setControlText(ctl::cboTipDocRepLegal, -1, "06 REGISTRO UNICO DE CONTRIBUYENTES");
    // Emptying first makes the retyped RUC a real change, since setting identical text raises
    // nothing.
    m.setText(226, "");
    m.setText(226, bad);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "El RUC no es válido.");
    // For 226 the switch goes to SSTab4, tab 0, instead of SSTab1.
    EXPECT_EQ(m.tab(ctl::SSTab4), 0);
    EXPECT_EQ(m.focusIndex(), 226);

    // No check while a stored return is loaded.
    script.clear();
    m.bCargando = true;
    m.setText(232, bad);
    EXPECT_TRUE(script.shown().empty());
}
