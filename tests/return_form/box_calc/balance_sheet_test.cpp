/*
 * Table-driven checks of the balance-sheet totals of Frm863Model. Each FormulaCase types its box
 * texts in order into a fresh model. The test then compares the texts of the derived boxes and
 * requires that no message was shown. The cases cover deduction lines read by absolute value or in
 * parentheses, negative results shown in parentheses, emptied inputs, the separate 4xx column and
 * 15-digit amounts.
 */
#include "formula_case.h"

#include "platform/msg/msgbox.h"

using boxcalc::Frm863Model;
using boxcalc_test::FormulaCase;

namespace {

// Deductions subtract whatever their sign, so 300=100 with 303 as either "40" or "(40)" gives
// 330=60. In "every asset line", the added lines less 50 (303) and 70 (326) give 4,841. Equity
// 10,000 + 500 − 2,000 − 700 = 7,800 shows that 353 and 355 both subtract. 358 adds liabilities
// and equity, for example 1,500 + 3,250 = 4,750.
const FormulaCase kCases[] = {
    {"one asset line", {{300, "5"}}, {{330, "5"}, {317, "0"}, {328, "(0)"}}},
    {"deduction read through its absolute value", {{300, "100"}, {303, "40"}}, {{330, "60"}}},
    {"deduction in parentheses", {{300, "100"}, {303, "(40)"}}, {{330, "60"}}},
    {"negative added line", {{300, "-10"}}, {{330, "(10)"}}},
    {"every asset line",
     {{300, "1,000"},
      {301, "2,000"},
      {302, "300"},
      {304, "400"},
      {303, "(50)"},
      {305, "10"},
      {306, "20"},
      {307, "30"},
      {308, "40"},
      {310, "50"},
      {311, "60"},
      {313, "70"},
      {314, "80"},
      {315, "90"},
      {316, "100"},
      {325, "700"},
      {326, "(70)"},
      {327, "5"},
      {329, "6"}},
     {{330, "4,841"}}},
    {"assets emptied again keep the derived lines", {{300, "5"}, {300, ""}}, {{330, "0"}}},
    {"liabilities", {{331, "100"}, {341, "(20)"}}, {{342, "80"}, {356, "0"}, {358, "80"}}},
    {"liabilities emptied", {{331, "100"}, {331, ""}}, {{342, ""}, {356, "0"}, {358, "0"}}},
    {"negative liabilities keep their minus", {{331, "-100"}}, {{342, "-100"}}},
    {"equity with its deductions",
     {{344, "10,000"}, {349, "500"}, {353, "(2,000)"}, {355, "700"}},
     {{356, "7,800"}, {358, "7,800"}}},
    {"equity below zero", {{344, "100"}, {355, "(300)"}}, {{356, "(200)"}, {358, "(200)"}}},
    {"liabilities and equity",
     {{332, "1,500"}, {344, "3,000"}, {354, "250"}},
     {{342, "1,500"}, {356, "3,250"}, {358, "4,750"}}},
    {"adjusted column", {{431, "5"}}, {{442, "5"}, {456, "0"}, {458, "5"}}},
    {"adjusted assets",
     {{400, "100"}, {403, "40"}, {426, "(10)"}},
     {{430, "50"}, {417, "0"}, {428, "(0)"}, {330, ""}}},
    {"box 342 typed recomputes nothing", {{342, "5"}}, {{358, ""}}},
    {"15-digit amounts", {{300, "999,999,999,999,999"}}, {{330, "999,999,999,999,999"}}},
};

// Empty fixture: each case arrives through GetParam and is named by CaseName.
class BalanceSheet : public ::testing::TestWithParam<FormulaCase> {};

} // namespace

TEST_P(BalanceSheet, Totals)
{
    Frm863Model m;
    // Created before any typing, so a message box raised by the recalculations lands in shown(),
    // which must stay empty.
    msg::Script script;
    boxcalc_test::type(m, GetParam().typed);
    boxcalc_test::expectTexts(m, GetParam());
    EXPECT_TRUE(script.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BalanceSheet, ::testing::ValuesIn(kCases),
                         test_support::CaseName());
