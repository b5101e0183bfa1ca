// Tax determination: taxable income, the tax by regime, credits and the balance owed.
#include "return_form/box_calc/frm863_model.h"

#include "platform/format/numfmt.h"

#include <cmath>

namespace boxcalc {

namespace {

const char *const kAmountPicture = "###,###,###,##0";
const char *const kDeductionPicture = "(###,###,###,##0)";
const char *const kSignedPicture = "###,###,###,##0;(###,###,###,##0)";

// The signed amount, so a box written between parentheses can read negative.
double value(const Frm863Model &m, int box)
{
    return m.ValorCasilla(box);
}

// Formulas that subtract a box use its absolute value, so a deduction subtracts the same whether
// or not it is shown in parentheses.
double abs(const Frm863Model &m, int box)
{
    return std::fabs(value(m, box));
}

// Tests the raw text, so a box holding "0" counts as filled.
bool allEmpty(const Frm863Model &m, std::initializer_list<int> boxes)
{
    for (int b : boxes) {
        if (!m.text(b).empty())
            return false;
    }
    return true;
}

} // namespace

void Frm863Model::Calcular106y107()
{
    // An untouched set of inputs leaves both results blank rather than 0.
    if (allEmpty(*this, {100, 101, 103, 105})) {
        setText(106, "");
        setText(107, "");
        return;
    }
    // Example: 100 = 5,000, 103 = 200, 101 = (1,000), 105 = 300 gives 3,900, so 106 reads 3,900
    // and 107 reads (0).
    const double x = value(*this, 100) + value(*this, 103) - abs(*this, 101) - abs(*this, 105);
    if (x >= 0) {
        // Adding 0.0 turns a negative zero into positive zero before formatting.
        setText(106, numfmt::Format(x + 0.0, kSignedPicture));
        setText(107, "(0)");
    } else {
        setText(106, "0");
        setText(107, numfmt::Format(-x, kDeductionPicture));
    }
}

void Frm863Model::Calcular110y111()
{
    if (allEmpty(*this, {106, 108, 150})) {
        setText(110, "");
    } else {
        // 110 never stays negative: a negative difference is replaced by "0" right after the first
        // write.
        const double d = value(*this, 106) - abs(*this, 108) - abs(*this, 150);
        setText(110, numfmt::Format(d + 0.0, kAmountPicture));
        if (d < 0)
            setText(110, "0");
    }
    if (allEmpty(*this, {106, 107, 108, 150})) {
        setText(111, "");
    } else {
        // Unlike 110, this difference also subtracts 107, and only a negative result is shown in
        // 111, as a deduction.
        const double g = value(*this, 106) - abs(*this, 107) - abs(*this, 108) - abs(*this, 150);
        setText(111, g >= 0 ? std::string("(0)") : numfmt::Format(-g, kDeductionPicture));
    }
    // The tax in 113 depends on 110 and 111, so it is recomputed last.
    Calcular113();
}

void Frm863Model::Calcular113()
{
    const std::string ruc = RucDeclaracion();
    double impuesto = 0;

    const auto fija = [this] {
        setEnabled(113, true);
        setLocked(113, true);
        setBackColor(113, kButtonFace);
    };
    const auto abre = [this] {
        setEnabled(113, true);
        setLocked(113, false);
        setBackColor(113, kWhite);
    };

    // Exempt or tax type 1: the tax is fixed at 0, locked and greyed.
    if (sExonerado == "1" || optionSelected(ctl::OptTipoCont, 1)) {
        setText(113, "0");
        fija();
    } else if (sConvEstab == "1" || optionSelected(ctl::OptConvEstab, 1) || sDomiciliado == "0"
               || optionSelected(ctl::OptDomiciliado, 0)) {
        // The user types the tax of a stability agreement or a non-domiciled taxpayer.
        abre();
        // Returning here skips the final write, so the typed tax is kept.
        return;
    } else {
        // A RUC starting with "20" gets the general rate 27, any other 30.
        const int general = ruc.rfind("20", 0) == 0 ? 27 : 30;
        int tasa = 0;
        if (sAgraria == "1" || optionSelected(ctl::OptAgraria, 1)) {
            tasa = 15;
        } else if (!tabVisible(ctl::SSTab2, 2)) {
            tasa = 0;
        } else if (optionSelected(ctl::OptUbicAmazonia, 0)
                   && optionSelected(ctl::OptLeyAmazonia, 0)) {
            tasa = general;
        } else if (optionSelected(ctl::OptUbicAmazonia, 1)
                   || optionSelected(ctl::OptLeyAmazonia, 1)) {
            if (optionSelected(ctl::OptDomFiscal, 1)) {
                if (optionSelected(ctl::OptZona, 0))
                    tasa = 10;
                else if (optionSelected(ctl::OptZona, 1))
                    tasa = 5;
            } else if (optionSelected(ctl::OptDomFiscal, 0)) {
                tasa = general;
            }
        }
        // gsTasa keeps its previous value when no rate applies.
        if (tasa != 0) {
            gsTasa = std::to_string(tasa);
            // Example: 110 = 100,000 at rate 27 gives 27,000.
            impuesto = numfmt::MultiplyRounded(value(*this, 110), tasa / 100.0, 0);
            fija();
        }
    }

    // When 111 reads negative the tax is 0 whatever the rate.
    if (value(*this, 111) < 0)
        setText(113, "0");
    else
        setText(113, numfmt::Format(impuesto + 0.0, kAmountPicture));
}

void Frm863Model::Calcular504()
{
    if (allEmpty(*this, {113, 123, 125, 136})) {
        setText(504, "");
        return;
    }
    // The tax less the credits in 123, 125 and 136, floored at 0.
    const double s = abs(*this, 113) - abs(*this, 123) - abs(*this, 125) - abs(*this, 136);
    setText(504, s >= 0 ? numfmt::Format(s + 0.0, kAmountPicture) : std::string("0"));
}

void Frm863Model::Calcular505_138y139()
{
    const double v504 = value(*this, 504);
    const double v126 = value(*this, 126);
    const double v127 = value(*this, 127);
    const double v128 = value(*this, 128);
    const double v129 = value(*this, 129);
    const double v481 = value(*this, 481);
    const double v483 = value(*this, 483);

    // The same test as AjusteInflacion: 140 opens only for adjusted payments, and otherwise its
    // text is emptied.
    if (v481 > 0 || std::fabs(v483) > 0) {
        setBackColor(140, kWhite);
        setEnabled(140, true);
    } else {
        setBackColor(140, kButtonFace);
        setEnabled(140, false);
        setText(140, "");
    }

    // A non-negative sum is owed and goes to 139; a negative one is in the taxpayer's favour, goes
    // to 138 and closes 140, 141 and 145.
    const double x = v504 + v126 + v127 + v128 + v129;
    double debe = 0;
    if (x >= 0) {
        setText(138, "0");
        setText(139, numfmt::Format(x + 0.0, kAmountPicture));
        for (int b : {140, 141, 145}) {
            setEnabled(b, true);
            setBackColor(b, kWhite);
        }
        debe = x;
    } else {
        setText(138, numfmt::Format(-x, kDeductionPicture));
        setText(139, "0");
        for (int b : {140, 141, 145})
            setEnabled(b, false);
        // While loading, the stored texts of these boxes are kept.
        if (!bCargando) {
            setText(140, "");
            setText(141, "");
            setText(145, "");
        }
        for (int b : {140, 141, 145})
            setBackColor(b, kButtonFace);
    }
    // With a favourable balance debe is 0, so 505 reads just 140.
    setText(505, numfmt::Format(debe + value(*this, 140) + 0.0, kSignedPicture));
}

void Frm863Model::Calcular505_138y139ConEstado()
{
    Calcular505_138y139();
    // The payment-state rule runs after the computation so it can close boxes the computation left
    // open, and 146 reads 505, 141 and 145.
    reglaEstadoPago();
    Calcular146();
}

void Frm863Model::Calcular146()
{
    if (allEmpty(*this, {505, 141, 144, 145})) {
        setText(146, "");
        return;
    }
    // Example: 505 = 10,000, 141 = 2,000, 144 = 500, 145 = 100 gives 7,600, and a negative result
    // is written as 0.
    double b = value(*this, 505) - abs(*this, 141) - abs(*this, 144) + abs(*this, 145);
    if (b < 0)
        b = 0;
    setText(146, numfmt::Format(b + 0.0, kSignedPicture));
}

} // namespace boxcalc
