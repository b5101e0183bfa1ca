// Income-statement totals: each result line is a profit box and its loss twin.
#include "return_form/box_calc/frm863_model.h"

#include "platform/format/numfmt.h"

#include <cmath>

namespace boxcalc {

namespace {

const char *const kAmountPicture = "###,###,###,##0";
const char *const kDeductionPicture = "(###,###,###,##0)";

double abs(const Frm863Model &m, int box)
{
    return std::fabs(m.ValorCasilla(box));
}

// The profit box is always written before its loss twin.
void resultado(Frm863Model &m, int profit, int loss, double x)
{
    if (x >= 0) {
        m.setText(profit, numfmt::Format(x + 0.0, kAmountPicture));
        m.setText(loss, "(0)");
    } else {
        m.setText(profit, "0");
        m.setText(loss, numfmt::Format(-x, kDeductionPicture));
    }
}

} // namespace

void Frm863Model::Calcular463()
{
    const double x = abs(*this, 461) - abs(*this, 462);
    setText(463, x >= 0 ? numfmt::Format(x + 0.0, kAmountPicture) : std::string("0"));
}

void Frm863Model::Calcular466y467()
{
    resultado(*this, 466, 467, abs(*this, 463) - abs(*this, 464));
}

void Frm863Model::Calcular470y471()
{
    resultado(*this, 470, 471,
              abs(*this, 466) - abs(*this, 467) - abs(*this, 468) - abs(*this, 469));
}

void Frm863Model::Calcular484y485()
{
    const double x = abs(*this, 470) - abs(*this, 471) - abs(*this, 472) + abs(*this, 473)
                     + abs(*this, 475) + abs(*this, 476) + abs(*this, 477) - abs(*this, 478)
                     - abs(*this, 480) + abs(*this, 481) - abs(*this, 483);
    resultado(*this, 484, 485, x);
}

void Frm863Model::Calcular487y489()
{
    resultado(*this, 487, 489, abs(*this, 484) - abs(*this, 485) - abs(*this, 486));
    // The result before tax is where the tax page starts.
    setText(100, text(487));
    setText(101, text(489));
}

void Frm863Model::Calcular492y493()
{
    resultado(*this, 492, 493, abs(*this, 487) - abs(*this, 489) - abs(*this, 490));
}

} // namespace boxcalc
