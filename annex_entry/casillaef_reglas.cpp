/*
 * Validates, checks for, stores, totals and deletes the detail lines of one box in TMPF863CASEF.
 * Each line's key is the box, the document type (the first two characters of the chosen list
 * entry) and the document number, and the shared anexo_reglas helpers turn it into a selection on
 * the open return. fTotalCasilla and EliminarDetalle take the text that fSeleccion builds and
 * replace its first eight characters, so they depend on that text starting with "SELECT *".
 * fValidaDetalle needs the UIT that fUITAnual reads.
 */
#include "annex_entry/casillaef_reglas.h"

#include "db/names.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"
#include "shell/mensajes.h"

namespace anexo {

namespace {

// The key compares the type as a number and the box and the number as text, so a stored type 6
// matches the code "06".
Claves fClaves(const std::string &sCasilla, const std::string &sTipoDoc,
               const std::string &sNumDoc)
{
    return {{"casilla", TipoClave::Texto, sCasilla},
            {"tipo_doc", TipoClave::Numero, sTipoDoc},
            {"nro_doc", TipoClave::Texto, sNumDoc}};
}

} // namespace

std::string fUITAnual()
{
    // The years are the first four characters of ARGUMENTO, compared as text with gsPeriodo and
    // sorted ascending.
    auto rs = app_state().gdbBase->OpenRecordset(
        "SELECT MID(ARGUMENTO,1,4) AS PER, trim(FUNCION) AS UIT FROM PARAM "
        "WHERE numero=? AND MID(ARGUMENTO,1,4)<=? ORDER BY MID(ARGUMENTO,1,4)",
        {dao::Value(db::param::uit), dao::Value(app_state().gsPeriodo)});
    if (rs->EOF_())
        return {};
    // The last row is the latest year not after the tax year. For example, with rows for 2002 and
    // 2003 and a tax year of 2003, the 2003 value is returned.
    rs->MoveLast();
    return numfmt::NumberText(numfmt::Val(rs->field("UIT").toString()));
}

Resultado fValidaDetalle(const DatosDetalle &d, const std::string &sUIT)
{
    // The checks run in screen order and the first failure is returned: document block, person,
    // presence of the balance, then the 3-UIT floor.
    if (Resultado f = fValidaBloqueDocumento(d.sEntrada, d.sNumDoc))
        return f;
    if (Resultado f = fValidaPersona(d.persona, "Ingrese Razón Social"))
        return f;
    if (fVacio(d.sSaldo))
        return Falla{"Debe ingresar el Saldo al 31/12/2003", "txtSaldo"};
    // Type 99, the consolidated line, is exempt from the floor. With a UIT of 3100, a balance of
    // 9300 fails because it is not above three UIT, while 9301 passes.
    if (fMid(d.sEntrada, 1, 2) != "99" && numfmt::Val(d.sSaldo) <= 3 * numfmt::Val(sUIT))
        return Falla{mensajes::kSaldoTresUit, "txtSaldo"};
    return std::nullopt;
}

bool ExisteDetalle(const std::string &sRuc, const std::string &sCasilla, const DatosDetalle &d)
{
    return fExisteFila(db::table::TMPF863CASEF, sRuc,
                       fClaves(sCasilla, fMid(d.sEntrada, 1, 2), d.sNumDoc));
}

void GrabarDetalle(const std::string &sRuc, const std::string &sCasilla, const DatosDetalle &d)
{
    fGrabaFila(db::table::TMPF863CASEF, sRuc, fClaves(sCasilla, fMid(d.sEntrada, 1, 2), d.sNumDoc),
               [&](dao::Recordset &rs) {
                   pEscribePersona(rs, d.persona);
                   rs.setField("saldo", dao::Value(numfmt::Format(std::string_view(d.sSaldo),
                                                                  "###############")));
               });
}

Seleccion fLineasCasilla(const std::string &sRuc, const std::string &sCasilla)
{
    return fSeleccion(db::table::TMPF863CASEF, sRuc, {{"casilla", TipoClave::Texto, sCasilla}});
}

std::string fTotalCasilla(const std::string &sRuc, const std::string &sCasilla)
{
    Seleccion s = fLineasCasilla(sRuc, sCasilla);
    s.sql.replace(0, std::string("SELECT *").size(), "SELECT sum(val(saldo)) AS total");
    auto rs = app_state().gdbBase->OpenRecordset(s.sql, s.params);
    // SUM over a box with no lines gives NULL, which is returned as "" rather than "0".
    if (rs->EOF_() || rs->field("total").isNull())
        return {};
    return numfmt::Format(rs->field("total").toDouble(), "##,###,###,###,##0");
}

void EliminarDetalle(const std::string &sRuc, const std::string &sCasilla,
                     const std::string &sTipoDoc, const std::string &sNumDoc)
{
    Seleccion s = fSeleccion(db::table::TMPF863CASEF, sRuc, fClaves(sCasilla, sTipoDoc, sNumDoc));
    // The same keyed selection becomes a DELETE, so it removes only the row with that box, type
    // and number.
    s.sql.replace(0, std::string("SELECT *").size(), "DELETE");
    pEjecutaSQL(s.sql, s.params);
}

} // namespace anexo
