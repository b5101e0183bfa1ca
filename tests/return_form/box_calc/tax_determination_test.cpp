/*
 * Tests how the form model fills box 113 and the boxes that follow it. Each RegimeCase answers the
 * identification questions through options, stored flags or tab visibility, then types 999 in box
 * 461. It then checks the rate left in gsTasa, the tax in 113, how 113 is locked and coloured, and
 * that 504 repeats it. A separate test shows that a stability agreement or a non-domiciled
 * taxpayer unlocks 113 and keeps what the user types there. TaxChain and Credits feed typed
 * FormulaCase entries through the income and credit boxes. Credits first unlocks 113 through
 * stability() and also expects no message box.
 */
#include "formula_case.h"

#include "platform/msg/msgbox.h"

#include <functional>

using boxcalc::Frm863Model;
using boxcalc_test::FormulaCase;
namespace ctl = boxcalc::ctl;

namespace {

// Domiciled, no exoneration, no agreement, not agrarian, both Amazonia questions "No".
void general(Frm863Model &m, const char *ruc)
{
    // With iAccion 0 the RUC comes from the CmbRuc text. The "existing return's RUC" case shows
    // that iAccion 1 switches the source to TxtNumRuc.
    m.iAccion = 0;
    // The RUC leads the combo text. The cases show that its prefix picks the general rate:
    // 20100066603 gives 27 and 10087654321 gives 30.
    m.setControlText(ctl::CmbRuc, -1, std::string(ruc) + " - EMPRESA DE PRUEBA S.A.");
    m.selectOption(ctl::OptTipoCont, 0);
    m.selectOption(ctl::OptConvEstab, 0);
    // Index 1 is the domiciled answer. For the other questions index 0 is "No": the tests pick
    // index 1 to turn agrarian, exoneration, agreement or Amazonia on.
    m.selectOption(ctl::OptDomiciliado, 1);
    m.selectOption(ctl::OptAgraria, 0);
    m.selectOption(ctl::OptUbicAmazonia, 0);
    m.selectOption(ctl::OptLeyAmazonia, 0);
}

// A negative domFiscal or zona leaves that option unanswered, which the "without a zone" and
// "outside the fiscal domicile" cases rely on.
void amazonia(Frm863Model &m, int domFiscal, int zona)
{
    general(m, "20100066603");
    m.selectOption(ctl::OptUbicAmazonia, 1);
    if (domFiscal >= 0)
        m.selectOption(ctl::OptDomFiscal, domFiscal);
    if (zona >= 0)
        m.selectOption(ctl::OptZona, zona);
}

// One regime scenario for the parameterised Box113 test: the answers to set, then the expected
// rate, tax and lock state.
struct RegimeCase {
    const char *name;
    std::function<void(Frm863Model &)> answers;
    const char *tasa; // gsTasa afterwards ("" when untouched)
    const char *tax;  // box 113 with 999 in box 110
    bool fixed;       // box 113 locked on button face
};

// Every tax is 999 times the rate over 100, rounded to a whole number. For example 999 × 27 / 100
// = 269.73 gives 270, and 999 × 5 / 100 = 49.95 gives 50. Cases with no rate leave gsTasa empty
// and put "0" in 113.
const RegimeCase kRegimes[] = {
    {"general rate, RUC 20", [](Frm863Model &m) { general(m, "20100066603"); }, "27", "270", true},
    {"general rate, other RUC", [](Frm863Model &m) { general(m, "10087654321"); }, "30", "300",
     true},
    {"existing return's RUC",
     [](Frm863Model &m) {
         general(m, "10087654321");
         // Switching to iAccion 1 makes TxtNumRuc decide, so its 20 prefix wins over the 10 prefix
         // already in the combo and the rate is 27.
         m.iAccion = 1;
         m.setControlText(ctl::TxtNumRuc, -1, "20100066603");
     },
     "27", "270", true},
    {"agrarian by option",
     [](Frm863Model &m) {
         general(m, "20100066603");
         m.selectOption(ctl::OptAgraria, 1);
     },
     "15", "150", true},
    {"agrarian by stored flag",
     [](Frm863Model &m) {
         general(m, "20100066603");
         // Setting the stored flag instead of the option gives the same 15 rate.
         m.sAgraria = "1";
     },
     "15", "150", true},
    {"Amazonia zone 1", [](Frm863Model &m) { amazonia(m, 1, 0); }, "10", "100", true},
    {"Amazonia zone 2", [](Frm863Model &m) { amazonia(m, 1, 1); }, "5", "50", true},
    {"Amazonia law, zone 2",
     [](Frm863Model &m) {
         amazonia(m, 1, 1);
         // With the location answer turned back to No, answering Yes to the law question still
         // keeps the zone-2 rate of 5.
         m.selectOption(ctl::OptUbicAmazonia, 0);
         m.selectOption(ctl::OptLeyAmazonia, 1);
     },
     "5", "50", true},
    {"Amazonia outside the fiscal domicile", [](Frm863Model &m) { amazonia(m, 0, -1); }, "27",
     "270", true},
    {"Amazonia without a zone", [](Frm863Model &m) { amazonia(m, 1, -1); }, "", "0", false},
    {"Amazonia tab hidden",
     [](Frm863Model &m) {
         general(m, "20100066603");
         // Hiding the Amazonia tab leaves no rate at all: 113 reads "0" and stays open.
         m.setTabVisible(ctl::SSTab2, 2, false);
     },
     "", "0", false},
    {"unanswered Amazonia questions",
     [](Frm863Model &m) {
         general(m, "20100066603");
         // Clearing only the law question is enough to leave the Amazonia answers incomplete, so
         // no rate is set.
         m.clearOption(ctl::OptLeyAmazonia);
     },
     "", "0", false},
    {"exonerated by option",
     [](Frm863Model &m) {
         general(m, "20100066603");
         // Agrarian is also answered Yes here, yet exoneration wins: the tax is 0 and 113 is
         // locked.
         m.selectOption(ctl::OptTipoCont, 1);
         m.selectOption(ctl::OptAgraria, 1);
     },
     "", "0", true},
    {"exonerated by stored flag",
     [](Frm863Model &m) {
         general(m, "20100066603");
         m.sExonerado = "1";
     },
     "", "0", true},
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const RegimeCase &c, std::ostream *os)
{
    *os << c.name;
}

class TaxRegime : public ::testing::TestWithParam<RegimeCase> {};

} // namespace

TEST_P(TaxRegime, Box113)
{
    const RegimeCase &c = GetParam();
    Frm863Model m;
    c.answers(m);
    // Box 461 is typed last so that the tax is computed with all the answers already in place.
    m.setText(461, "999");
    EXPECT_EQ(m.text(110), "999");
    EXPECT_EQ(m.text(113), c.tax) << c.name;
    EXPECT_EQ(m.gsTasa, c.tasa) << c.name;
    EXPECT_EQ(m.locked(113), c.fixed) << c.name;
    // 113 stays enabled in every case. Only the locked flag and the back colour tell a computed
    // tax from a typed one.
    EXPECT_TRUE(m.enabled(113));
    EXPECT_EQ(m.backColor(113), c.fixed ? boxcalc::kButtonFace : boxcalc::kWhite) << c.name;
    // No credits are typed, so 504 equals the tax.
    EXPECT_EQ(m.text(504), c.tax) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TaxRegime, ::testing::ValuesIn(kRegimes),
                         test_support::CaseName());

// The stability agreement and the non-domiciled taxpayer leave the tax to the user.
TEST(TaxRegimeTyped, StabilityAndNonDomiciledKeepTheTypedTax)
{
    // Variant 0 answers the agreement Yes, variant 1 answers the domicile question No, and variant
    // 2 sets only the stored domicile flag.
    for (int variant = 0; variant < 3; ++variant) {
        Frm863Model m;
        general(m, "20100066603");
        m.setText(461, "999");
        // Before the switch the general rate applies and 113 is locked at 270.
        EXPECT_EQ(m.text(113), "270");
        if (variant == 0)
            m.selectOption(ctl::OptConvEstab, 1);
        else if (variant == 1)
            m.selectOption(ctl::OptDomiciliado, 0);
        else
            m.sDomiciliado = "0";
        // gsTasa is planted as 100 to show that the recalculation neither applies it nor resets
        // it: 113 stays 270 and gsTasa stays "100".
        m.gsTasa = "100";
        m.Calcular113(); // as the option's Click does
        EXPECT_FALSE(m.locked(113)) << variant;
        EXPECT_EQ(m.backColor(113), boxcalc::kWhite) << variant;
        EXPECT_EQ(m.text(113), "270") << variant;
        // Once 113 is open, the typed tax survives a later change to 461 and flows on into 504.
        m.setText(113, "27,000");
        m.setText(461, "5,000");
        EXPECT_EQ(m.text(110), "5,000");
        EXPECT_EQ(m.text(113), "27,000") << variant;
        EXPECT_EQ(m.gsTasa, "100") << variant;
        EXPECT_EQ(m.text(504), "27,000") << variant;
    }
}

namespace {

// Expected derivations through boxes 100–111. For "prior-year losses larger than the income",
// 10,000 − 15,000 = −5,000, which clamps 110 to 0 and shows (5,000) in 111. For "Amazonia
// investment", 10,000 − 4,000 = 6,000 reaches 110.
const FormulaCase kChain[] = {
    {"a zero result derives 103 and 105",
     {{100, "0"}},
     {{103, "0"}, {105, "(0)"}, {106, "0"}, {107, "(0)"}, {110, "0"}, {111, "(0)"}}},
    {"additions and deductions",
     {{100, "50,000"}, {101, "(0)"}, {103, "5,000"}, {105, "(2,000)"}},
     // 103 and 105 are derived from their rows: without rows they read 0.
     {{103, "0"}, {105, "(0)"}, {106, "50,000"}, {107, "(0)"}}},
    {"a loss of the year",
     {{101, "(20,000)"}, {100, "0"}},
     {{106, "0"}, {107, "(20,000)"}, {110, "0"}, {111, "(20,000)"}, {113, "0"}}},
    {"prior-year losses larger than the income",
     {{461, "10,000"}, {108, "(15,000)"}},
     {{110, "0"}, {111, "(5,000)"}, {113, "0"}}},
    {"Amazonia investment", {{461, "10,000"}, {150, "(4,000)"}}, {{110, "6,000"}, {111, "(0)"}}},
    {"only 108 typed", {{108, "500"}}, {{110, "0"}, {111, "(500)"}, {106, ""}}},
};

class TaxChain : public ::testing::TestWithParam<FormulaCase> {};

} // namespace

TEST_P(TaxChain, Boxes)
{
    Frm863Model m;
    // The typed pairs are entered in order, then every expected box text is compared.
    boxcalc_test::type(m, GetParam().typed);
    boxcalc_test::expectTexts(m, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, TaxChain, ::testing::ValuesIn(kChain), test_support::CaseName());

namespace {

// A stability agreement lets the test type box 113.
void stability(Frm863Model &m)
{
    // Calcular113 is called directly, as in the typed test, so 113 is unlocked before the cases
    // type a tax into it.
    m.selectOption(ctl::OptConvEstab, 1);
    m.Calcular113();
}

// Examples: 27,000 − 1,000 − 500 = 25,500 in 504. Credits above the tax clamp 504 to 0. With
// refunds, 25,500 − 10,000 − 20,000 = −4,500 goes to 138 as (4,500) and 139 gets 0. With 481 above
// 0, 140 adjusts 505: 3,000 + 200 = 3,200, and 3,200 − 1,000 + 50 = 2,250 in 146. Without 481 the
// 140 entry is cleared.
const FormulaCase kCredits[] = {
    {"credits without refund",
     {{113, "27,000"}, {123, "(1,000)"}, {136, "(500)"}},
     {{504, "25,500"}}},
    {"credits above the tax", {{113, "1,000"}, {125, "(3,000)"}}, {{504, "0"}}},
    {"credits with refund in parentheses leave a favourable balance",
     {{113, "25,500"}, {127, "(10,000)"}, {129, "(20,000)"}},
     {{504, "25,500"},
      {138, "(4,500)"},
      {139, "0"},
      {140, ""},
      {141, ""},
      {145, ""},
      {505, "0"},
      {146, "0"}}},
    {"an update of the balance with an inflation result",
     {{481, "5,000"}, {113, "3,000"}, {140, "200"}},
     {{504, "3,000"}, {138, "0"}, {139, "3,000"}, {505, "3,200"}}},
    {"a negative update",
     {{481, "5,000"}, {113, "3,000"}, {140, "-500"}},
     {{139, "3,000"}, {505, "2,500"}}},
    {"an update refused without an inflation result",
     {{113, "3,000"}, {140, "200"}},
     {{140, ""}, {139, "3,000"}, {505, "3,000"}}},
    {"balance of the debt",
     {{481, "5,000"}, {113, "3,000"}, {140, "200"}, {144, "(1,000)"}, {145, "50"}},
     {{505, "3,200"}, {146, "2,250"}}},
    {"payments above the debt", {{113, "3,000"}, {144, "(5,000)"}}, {{146, "0"}}},
    {"a debt below zero shows in parentheses", // 140 may hold a minus sign
     {{481, "5,000"}, {113, "100"}, {140, "-500"}},
     {{505, "(400)"}, {146, "0"}}},
};

class Credits : public ::testing::TestWithParam<FormulaCase> {};

} // namespace

TEST_P(Credits, Balances)
{
    Frm863Model m;
    // The script records any message box, so the final check proves the credit boxes never raise
    // one.
    msg::Script script;
    stability(m);
    boxcalc_test::type(m, GetParam().typed);
    boxcalc_test::expectTexts(m, GetParam());
    EXPECT_TRUE(script.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Credits, ::testing::ValuesIn(kCredits), test_support::CaseName());

// With nothing typed, 504 stays empty while 138, 139 and 505 become "0" and 140 stays empty.
TEST(Credits, AllEmptyGiveZeros)
{
    Frm863Model m;
    m.Calcular504();
    EXPECT_EQ(m.text(504), "");
    m.Calcular505_138y139();
    EXPECT_EQ(m.text(138), "0");
    EXPECT_EQ(m.text(139), "0");
    EXPECT_EQ(m.text(505), "0");
    EXPECT_EQ(m.text(140), "");
    m.Calcular146(); // the dispatch runs it after Calcular505_138y139
    EXPECT_EQ(m.text(146), "0");
}
