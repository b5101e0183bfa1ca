/*
 * Checks and stores one trust row of TMPF863FIDEICO. The row is keyed by seven columns: the
 * settlor's document type and number, the trustee's type and name, the beneficiary's document type
 * and number, and the patrimony type. Each chosen list entry contributes its first two characters.
 * fValidaFideicomiso follows the screen from top to bottom (settlor block, trustee, beneficiary
 * block, patrimony, balance) and stops at the first failure, naming the control that should take
 * the focus. GrabarFideicomiso writes both person blocks under the suffixes "_fide" and "_ben",
 * together with the balance.
 */
#include "annex_entry/fideicomiso_reglas.h"

#include "db/names.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"

namespace anexo {

namespace {

// Each list entry is cut to its two-character code before the key is built, so the key matches
// what the store writes.
Claves fClaves(const DatosFideicomiso &d)
{
    return fClavesFideicomiso(fMid(d.sEntradaFide, 1, 2), d.sNumDocFide,
                              fMid(d.sEntradaFidu, 1, 2), d.sRazonFidu, fMid(d.sEntradaBen, 1, 2),
                              d.sNumDocBen, fMid(d.sEntradaPat, 1, 2));
}

// Checks 1 to 6 of one block; `quien` is "Fideicomitente" or "Beneficiario".
Resultado fValidaBloque(const std::string &sEntrada, const std::string &sNumero, const Persona &p,
                        const std::string &quien, const std::string &sufijo,
                        const std::string &sFallaRazon)
{
    // The code is trimmed, so an entry whose first two characters are blank counts as no type
    // chosen.
    const std::string sTipo = fTrim(fMid(sEntrada, 1, 2));
    const std::string cNum = "txtNumDoc" + sufijo;
    if (sTipo.empty())
        return Falla{"Seleccione el Tipo de Documento del " + quien + ".",
                     "cboDocumento" + sufijo};
    if (fVacio(sNumero))
        return Falla{"Ingrese el número de documento del " + quien + ".", cNum};
    // The number is checked against the type through the global fValidaDocumento, and a mismatch
    // reports error text 10.
    if (!::fValidaDocumento(sTipo, sNumero))
        return Falla{fMensajeError(10), cNum};
    // The RUC check digit is tested only for type "06", and only after the number has passed the
    // type check.
    if (sTipo == "06" && !app_state().gUtilitarios.ValidaRUC(sNumero))
        return Falla{fMensajeError(1), cNum};
    ControlesDocumento c;
    c.sRazon = "TxtRazon" + sufijo;
    // The two blocks differ in the capitalisation of the surname control, so the name is picked
    // per suffix and not built as "TxtApePat" plus the suffix.
    c.sApePat = sufijo == "Fide" ? "txtApePatFide" : "TxtApePatBen";
    // The name check's ERROR text is followed by " del Fideicomitente" or " del Beneficiario", so
    // the message names the block that failed.
    return fValidaPersona(p, sFallaRazon, c, " del " + quien);
}

} // namespace

Claves fClavesFideicomiso(const std::string &sTipoDocFide, const std::string &sNroDocFide,
                          const std::string &sTipoEmpFidu, const std::string &sRazonFidu,
                          const std::string &sTipoDocBen, const std::string &sNroDocBen,
                          const std::string &sCodPatFide)
{
    return {{"tipo_doc_fide", TipoClave::Numero, sTipoDocFide},
            {"nro_doc_fide", TipoClave::Texto, sNroDocFide},
            {"tip_emp_fidu", TipoClave::Texto, sTipoEmpFidu},
            {"des_razon_fidu", TipoClave::Texto, sRazonFidu},
            {"tipo_doc_ben", TipoClave::Numero, sTipoDocBen},
            {"nro_doc_ben", TipoClave::Texto, sNroDocBen},
            {"cod_pat_fide", TipoClave::Texto, sCodPatFide}};
}

Resultado fValidaFideicomiso(const DatosFideicomiso &d)
{
    if (Resultado f = fValidaBloque(d.sEntradaFide, d.sNumDocFide, d.fide, "Fideicomitente",
                                    "Fide", "Ingrese Razón Social del Fideicomitente"))
        return f;
    if (fVacio(fMid(d.sEntradaFidu, 1, 2)))
        return Falla{"Seleccione el Tipo de Empresa Fiduciaria.", "cboTipoFid"};
    if (fVacio(d.sRazonFidu))
        return Falla{"Ingrese la razón social de la empresa Fiduciaria.", "txtRazonFidu"};
    if (Resultado f = fValidaBloque(d.sEntradaBen, d.sNumDocBen, d.ben, "Beneficiario", "Ben",
                                    "Ingrese Razón Social del Beneficiario."))
        return f;
    if (fVacio(fMid(d.sEntradaPat, 1, 2)))
        return Falla{"Seleccione el Tipo de Patrimonio Fideicometido.", "cboPatrimonio"};
    if (fVacio(d.sSaldo))
        return Falla{"Debe registrar el Saldo .", "txtSaldo"};
    // Any text that reads as zero, such as "0" or "0.00", fails here even though it is not empty.
    if (numfmt::Val(d.sSaldo) == 0)
        return Falla{"El Saldo debe ser mayor a 0.", "txtSaldo"};
    return std::nullopt;
}

bool ExisteFideicomiso(const std::string &sRuc, const DatosFideicomiso &d)
{
    return fExisteFila(db::table::TMPF863FIDEICO, sRuc, fClaves(d));
}

void GrabarFideicomiso(const std::string &sRuc, const DatosFideicomiso &d)
{
    fGrabaFila(db::table::TMPF863FIDEICO, sRuc, fClaves(d), [&](dao::Recordset &rs) {
        pEscribePersona(rs, d.fide, "_fide");
        pEscribePersona(rs, d.ben, "_ben");
        // The balance is stored as typed, without the reformatting that the box lines apply.
        rs.setField("mto_saldo", dao::Value(d.sSaldo));
    });
}

} // namespace anexo
