/*
 * Checks one investment abroad, then finds or stores its row in TMPF863INVEXT. The key is the
 * company name plus codes cut from the chosen country, relation and operation entries. One key
 * builder serves both the duplicate test and the store, so they always agree on which row is
 * meant.
 */
#include "annex_entry/inversion_reglas.h"

#include "db/names.h"
#include "platform/format/numfmt.h"

namespace anexo {

namespace {

Claves fClaves(const DatosInversion &d)
{
    // Each code is the leading part of its list entry: four characters for the country, two each
    // for the relation and the operation.
    return {{"des_emp_ext", TipoClave::Texto, d.sEmpresa},
            {"cod_pais", TipoClave::Texto, fMid(d.sEntradaPais, 1, 4)},
            {"cod_vinc", TipoClave::Texto, fMid(d.sEntradaVinc, 1, 2)},
            {"tipo_oper", TipoClave::Texto, fMid(d.sEntradaOper, 1, 2)}};
}

} // namespace

Resultado fValidaInversion(const DatosInversion &d)
{
    if (fVacio(d.sEmpresa))
        return Falla{"Ingrese el beneficiario.", "TxtBeneficiario"};
    if (fVacio(fMid(d.sEntradaPais, 1, 4)))
        return Falla{"Seleccione el País.", "cboPais"};
    if (fVacio(fMid(d.sEntradaVinc, 1, 2)))
        return Falla{"Seleccione la vinculación.", "cboVinculacion"};
    if (d.bPorcentajeHabilitado && fVacio(d.sPorcentaje))
        return Falla{"Ingrese el porcentaje.", "txtPorcentaje"};
    if (fVacio(fMid(d.sEntradaOper, 1, 2)))
        return Falla{"Seleccione el tipo de operación.", "cboTipoOper"};
    if (fVacio(d.sSaldo))
        return Falla{"Debe registrar el Saldo .", "txtSaldo"};
    if (numfmt::Val(d.sSaldo) == 0)
        return Falla{"El Saldo debe ser mayor a 0.", "txtSaldo"};
    const double porcentaje = numfmt::Val(d.sPorcentaje);
    // This range test depends on character 123 of the relation entry being "1", not on
    // bPorcentajeHabilitado. With that flag, 0 or 150 fails and 100 passes.
    if ((porcentaje <= 0 || porcentaje > 100) && fMid(d.sEntradaVinc, 123, 1) == "1")
        return Falla{"El porcentaje debe ser mayor que 0 y menor o igual a 100%.",
                     "txtPorcentaje"};
    return std::nullopt;
}

bool ExisteInversion(const std::string &sRuc, const DatosInversion &d)
{
    return fExisteFila(db::table::TMPF863INVEXT, sRuc, fClaves(d));
}

void GrabarInversion(const std::string &sRuc, const DatosInversion &d)
{
    fGrabaFila(db::table::TMPF863INVEXT, sRuc, fClaves(d), [&](dao::Recordset &rs) {
        // An empty percentage leaves mto_porc untouched, while the balance is always written.
        if (!d.sPorcentaje.empty())
            rs.setField("mto_porc", dao::Value(d.sPorcentaje));
        rs.setField("mto_saldo", dao::Value(d.sSaldo));
    });
}

} // namespace anexo
