/*
 * Table-driven checks of the income-statement chain, from sales (461) through 463, 466, 470, 484,
 * 487 and 492 to 100 and the matching loss boxes. Each case is typed into a fresh model, with no
 * message expected. A separate test types sales key by key, showing that each keystroke recomputes
 * the whole chain and that the final text decides the result.
 */
#include "formula_case.h"

#include "platform/msg/msgbox.h"

using boxcalc::Frm863Model;
using boxcalc_test::FormulaCase;

namespace {

// A negative step result goes to that step's loss box and carries down: 1,000 − 3,000 puts (2,000)
// in 467 through to 101, and the 300 in 490 deepens 493 to (2,300). Discounts above sales clamp
// 463 to 0. In the long case, 484 = 274,000 − 9,150 + 3,400 + 1,250 + 800 + 15,000 − 11,000 −
// 2,500 + 1,730 = 273,530. Box 100 follows 487 (246,530), not 492 (186,530).
const FormulaCase kCases[] = {
    {"all lines empty",
     {{461, "0"}},
     {{463, "0"},
      {466, "0"},
      {467, "(0)"},
      {470, "0"},
      {471, "(0)"},
      {484, "0"},
      {485, "(0)"},
      {487, "0"},
      {489, "(0)"},
      {492, "0"},
      {493, "(0)"},
      {100, "0"},
      {101, "(0)"}}},
    {"discounts typed plain", {{461, "10,000"}, {462, "1,000"}}, {{463, "9,000"}}},
    {"discounts in parentheses", {{461, "10,000"}, {462, "(1,000)"}}, {{463, "9,000"}}},
    {"discounts above sales", {{461, "100"}, {462, "(500)"}}, {{463, "0"}, {466, "0"}}},
    {"a loss carried down",
     {{461, "1,000"}, {464, "3,000"}, {490, "300"}},
     {{463, "1,000"},
      {466, "0"},
      {467, "(2,000)"},
      {470, "0"},
      {471, "(2,000)"},
      {484, "0"},
      {485, "(2,000)"},
      {487, "0"},
      {489, "(2,000)"},
      {100, "0"},
      {101, "(2,000)"},
      {492, "0"},
      {493, "(2,300)"}}},
    {"positive inflation result", {{461, "10,000"}, {481, "500"}}, {{484, "10,500"}}},
    {"negative inflation result", {{461, "10,000"}, {483, "(200)"}}, {{484, "9,800"}}},
    {"an income statement typed line by line",
     {{461, "850,000"},
      {462, "(12,500)"},
      {464, "(410,000)"},
      {468, "(65,300)"},
      {469, "(88,200)"},
      {472, "(9,150)"},
      {473, "3,400"},
      {475, "1,250"},
      {476, "800"},
      {477, "15,000"},
      {478, "(11,000)"},
      {480, "(2,500)"},
      {481, "1,730"},
      {486, "(27,000)"},
      {490, "(60,000)"}},
     {{463, "837,500"},
      {466, "427,500"},
      {467, "(0)"},
      {470, "274,000"},
      {471, "(0)"},
      {484, "273,530"},
      {485, "(0)"},
      {487, "246,530"},
      {489, "(0)"},
      {492, "186,530"},
      {493, "(0)"},
      {100, "246,530"},
      {101, "(0)"},
      {106, "246,530"},
      {107, "(0)"},
      {110, "246,530"},
      {111, "(0)"}}},
    {"a zero result", {{461, "500"}, {464, "500"}}, {{466, "0"}, {467, "(0)"}}},
    {"text that is no number", {{461, "abc"}}, {{463, "0"}}},
    {"negative zero", {{461, "-0"}, {462, "(0)"}}, {{463, "0"}, {466, "0"}}},
    {"15-digit sales",
     {{461, "999,999,999,999,999"}},
     {{463, "999,999,999,999,999"}, {100, "999,999,999,999,999"}}},
};

// Empty fixture: each case comes from kCases and is named by CaseName.
class IncomeStatement : public ::testing::TestWithParam<FormulaCase> {};

} // namespace

TEST_P(IncomeStatement, Results)
{
    Frm863Model m;
    msg::Script script;
    boxcalc_test::type(m, GetParam().typed);
    boxcalc_test::expectTexts(m, GetParam());
    EXPECT_TRUE(script.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, IncomeStatement, ::testing::ValuesIn(kCases),
                         test_support::CaseName());

// Typing key by key runs the chain at every keystroke; the end is the same.
TEST(IncomeStatementKeys, EachKeystrokeRecomputes)
{
    Frm863Model m;
    for (const char *t : {"1", "12", "125", "1250", "12500"})
        m.setText(461, t);
    EXPECT_EQ(m.text(100), "12,500");
    // Shortening the text recomputes downward too, so no larger total is left behind.
    m.setText(461, "1250");
    EXPECT_EQ(m.text(100), "1,250");
}
