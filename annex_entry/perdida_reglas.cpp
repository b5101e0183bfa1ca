/*
 * Checks and stores one year's prior-year loss in TMPF863PTCEA, keyed by RUC and the single "Anho"
 * key that fClaves builds. fValidaPerdida runs on the typed texts. Both save functions look the
 * row up by that same key, then write it through graba, which stores the amount as fImportePerdida
 * formats it.
 */
#include "annex_entry/perdida_reglas.h"

#include "db/names.h"
#include "platform/format/numfmt.h"

namespace anexo {

namespace {

Claves fClaves(const std::string &sAnho)
{
    return {{"Anho", TipoClave::Texto, sAnho}};
}

void graba(const std::string &sRuc, const std::string &sAnho, const std::string &sImporte)
{
    fGrabaFila(
        db::table::TMPF863PTCEA, sRuc, fClaves(sAnho),
        [&](dao::Recordset &rs) { rs.setField("Importe", dao::Value(fImportePerdida(sImporte))); },
        Cierre{5}, false);
}

} // namespace

Resultado fValidaPerdida(const std::string &sAnho, const std::string &sImporte)
{
    const double anho = numfmt::Val(sAnho);
    // Only years 1950 to 2002 inclusive pass. For example, "1949" and "2003" both fail with the
    // year box named.
    if (anho < 1950 || anho > 2002)
        return Falla{"El año no es válido.", "MkeAnho"};
    if (fVacio(sImporte))
        return Falla{"Ingrese el Importe de la pérdida consignada en la DDJJ Anual", "txtImporte"};
    return std::nullopt;
}

std::string fImportePerdida(const std::string &sImporte)
{
    // Formats the box text as a whole number, reads it back and writes it out again as number
    // text, so the stored Importe carries no separators.
    return numfmt::NumberText(
        numfmt::Val(numfmt::Format(std::string_view(sImporte), "###########0")));
}

bool GrabarPerdidaNueva(const std::string &sRuc, const std::string &sAnho,
                        const std::string &sImporte)
{
    // New mode refuses a year that is already stored rather than overwrite it. The caller gets
    // false and nothing is written.
    if (fExisteFila(db::table::TMPF863PTCEA, sRuc, fClaves(sAnho)))
        return false;
    graba(sRuc, sAnho, sImporte);
    return true;
}

void GrabarPerdidaModifica(const std::string &sRuc, const std::string &sAnho,
                           const std::string &sImporte)
{
    if (fExisteFila(db::table::TMPF863PTCEA, sRuc, fClaves(sAnho)))
        graba(sRuc, sAnho, sImporte);
}

} // namespace anexo
