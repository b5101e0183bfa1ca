/*
 * Shared helpers for the table-driven formula tests. type replays a case's inputs into a model in
 * order, expectTexts checks the expected box texts, and PrintTo names each case in test output.
 */
#pragma once
// A formula case: box texts typed in order, and the texts expected afterwards.

#include "return_form/box_calc/frm863_model.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace boxcalc_test {

using BoxTexts = std::vector<std::pair<int, std::string>>;

struct FormulaCase {
    const char *name;
    BoxTexts typed;
    BoxTexts expected;
};

// Googletest calls this overload to print a parameter, so a failure shows the case name instead of
// raw bytes.
inline void PrintTo(const FormulaCase &c, std::ostream *os)
{
    *os << c.name;
}

// Order matters: each setText recomputes the dependent boxes, so a later entry can overwrite or
// empty the result of an earlier one.
inline void type(boxcalc::Frm863Model &m, const BoxTexts &typed)
{
    for (const auto &[box, text] : typed)
        m.setText(box, text);
}

inline void expectTexts(const boxcalc::Frm863Model &m, const FormulaCase &c)
{
    // EXPECT rather than ASSERT, so every mismatching box in a case is reported, not only the
    // first.
    for (const auto &[box, text] : c.expected)
        EXPECT_EQ(m.text(box), text) << c.name << ": box " << box;
}

} // namespace boxcalc_test
