// Balance-sheet totals: the historic column (300 ... 358) and its adjusted twin 100 higher.
#include "return_form/box_calc/frm863_model.h"

#include "platform/format/numfmt.h"

#include <cmath>

namespace boxcalc {

namespace {

// Sums the balance-sheet sections into their total boxes. Amounts are read through ValorCasilla
// and written back as formatted text with setText. Each helper takes an offset of 0 or 100, so one
// table serves both columns, and the Calcular wrappers fix that offset. The grand total at 358/458
// reads the liability and equity totals from their boxes, so it reflects them only after 342 and
// 356 (or 442 and 456) have been written; TxtValor_Change calls them in that order.
const char *const kAmountPicture = "###,###,###,##0";
// The part after ';' shows a negative total in parentheses, e.g. -1500 as (1,500).
const char *const kSignedPicture = "###,###,###,##0;(###,###,###,##0)";

struct Line {
    int box;
    bool subtracted; // a deduction line, taken through its absolute value
};

// The asset lines in the order of the formula.
const Line kAssets[] = {{300, false}, {301, false}, {302, false}, {304, false}, {303, true},
                        {305, false}, {306, false}, {307, false}, {308, false}, {310, false},
                        {311, false}, {313, false}, {314, false}, {315, false}, {316, false},
                        {317, false}, {325, false}, {327, false}, {328, true},  {326, true},
                        {329, false}};
const int kLiabilities[] = {331, 332, 333, 335, 336, 337, 338, 339, 340, 341};
const Line kEquity[] = {{344, false}, {345, false}, {346, false}, {347, false},
                        {348, false}, {349, false}, {350, false}, {352, false},
                        {353, true},  {354, false}, {355, true}};

// Reads box line.box + offset. A deduction line gives -|v|, so 5,000 or -5,000 typed in 303 both
// subtract 5,000.
double termino(const Frm863Model &m, const Line &line, int offset)
{
    const double v = m.ValorCasilla(line.box + offset);
    return line.subtracted ? -std::fabs(v) : v;
}

} // namespace

static void totalActivo(Frm863Model &m, int offset)
{
    // If every asset box of the column is empty, the total is blanked instead of shown as 0, so an
    // untouched column stays blank.
    bool allEmpty = true;
    for (const Line &l : kAssets)
        allEmpty = allEmpty && m.text(l.box + offset).empty();
    if (allEmpty) {
        m.setText(330 + offset, "");
        return;
    }
    double total = 0;
    for (const Line &l : kAssets)
        total += termino(m, l, offset);
    // Adding 0.0 turns a -0 sum into +0, so it never formats as "-0".
    m.setText(330 + offset, numfmt::Format(total + 0.0, kSignedPicture));
}

static void totalPasivo(Frm863Model &m, int offset)
{
    bool allEmpty = true;
    for (int b : kLiabilities)
        allEmpty = allEmpty && m.text(b + offset).empty();
    if (allEmpty) {
        m.setText(342 + offset, "");
        return;
    }
    double total = 0;
    // Liability lines carry no deduction flag and are added with the sign they were typed with.
    for (int b : kLiabilities)
        total += m.ValorCasilla(b + offset);
    m.setText(342 + offset, numfmt::Format(total + 0.0, kAmountPicture));
}

static void totalPatrimonio(Frm863Model &m, int offset)
{
    // Unlike assets and liabilities, the equity total is always written, as 0 when all its boxes
    // are empty.
    double total = 0;
    for (const Line &l : kEquity)
        total += termino(m, l, offset);
    m.setText(356 + offset, numfmt::Format(total + 0.0, kSignedPicture));
}

static void totalPasivoPatrimonio(Frm863Model &m, int offset)
{
    // Uses the text now shown in 342 and 356, so a stale total there gives a stale grand total.
    const double total = m.ValorCasilla(342 + offset) + m.ValorCasilla(356 + offset);
    m.setText(358 + offset, numfmt::Format(total + 0.0, kSignedPicture));
}

void Frm863Model::Calcular330()
{
    totalActivo(*this, 0);
}
void Frm863Model::Calcular430()
{
    totalActivo(*this, 100);
}
void Frm863Model::Calcular342()
{
    totalPasivo(*this, 0);
}
void Frm863Model::Calcular442()
{
    totalPasivo(*this, 100);
}
void Frm863Model::Calcular356()
{
    totalPatrimonio(*this, 0);
}
void Frm863Model::Calcular456()
{
    totalPatrimonio(*this, 100);
}
void Frm863Model::Calcular358()
{
    totalPasivoPatrimonio(*this, 0);
}
void Frm863Model::Calcular458()
{
    totalPasivoPatrimonio(*this, 100);
}

} // namespace boxcalc
