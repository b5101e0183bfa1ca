/*
 * Checks, keys and stores a retention on profit distribution in TMPF863REDUIT, and derives its
 * rate and amount. fTasaRetencion reads the rate for the program-wide period from PARAM, and
 * fRetencion applies it to a base. The two fFalla functions check a date box on its own.
 * fValidaRetencion runs the full ordered check before ExisteRetencion and GrabarRetencion, which
 * share the four-column key from fClavesRetencion.
 */
#include "annex_entry/retencion_reglas.h"

#include "db/names.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

namespace anexo {

namespace {

// These are the bounds handed to ValidaRangoFecha; a date outside them fails fFechaValida.
const char kFechaMin[] = "01/01/1850";
const char kFechaMax[] = "01/01/2500";

bool fCompleta(const std::string &sFecha)
{
    // An underscore means the masked box still holds a placeholder, so the date is not fully
    // typed.
    return sFecha.find('_') == std::string::npos;
}

std::string fAnho(const std::string &sFecha)
{
    // Takes the last four characters, the year of a dd/mm/yyyy text. A text shorter than four
    // characters is returned whole.
    return sFecha.size() >= 4 ? sFecha.substr(sFecha.size() - 4) : sFecha;
}

bool fFechaValida(const std::string &sFecha)
{
    return fEsFecha(sFecha)
           && app_state().gUtilitarios.ValidaRangoFecha(sFecha, kFechaMin, kFechaMax);
}

bool fAnhoPagoFuera(const std::string &sFecha)
{
    const double anho = numfmt::Val(fAnho(sFecha));
    const double periodo = numfmt::Val(app_state().gsPeriodo);
    // The lower bound compares text and the upper one compares numbers. With period "2003", the
    // years 2003 and 2004 pass, "2002" sorts below "2003" and fails, and 2005 is above 2004 and
    // fails.
    return fAnho(sFecha) < app_state().gsPeriodo || anho > periodo + 1;
}

} // namespace

double fTasaRetencion()
{
    const std::string &periodo = app_state().gsPeriodo;
    // Selects the rate parameter rows whose ARGUMENTO starts with a year not after the period,
    // oldest first. PER is the first eight characters of ARGUMENTO; IGV is six characters of
    // FUNCION starting at the second.
    auto rs = app_state().gdbBase->OpenRecordset(
        "SELECT MID(ARGUMENTO,1,8) AS PER, mid(FUNCION,2,6) AS IGV FROM PARAM "
        "WHERE numero=? AND MID(ARGUMENTO,1,4)<=? ORDER BY MID(ARGUMENTO,1,8)",
        {dao::Value(db::param::tasaRetencion), dao::Value(periodo)});
    if (rs->EOF_())
        return 0;
    const std::string d1 = fTrim(rs->field("PER").toString());
    double r = numfmt::Val(fTrim(rs->field("IGV").toString()));
    for (rs->MoveNext(); !rs->EOF_(); rs->MoveNext()) {
        const std::string d = fTrim(rs->field("PER").toString());
        // The loop keeps the rate of the last row read, but stops at the first later row whose PER
        // sorts after the period while the first row's does not. With period "2003" and rows
        // "20020101" then "20031001", "2003" < "20031001" as text and "20020101" <= "2003", so the
        // loop stops and the 2002 rate stays.
        if (periodo < d && d1 <= periodo)
            break;
        r = numfmt::Val(fTrim(rs->field("IGV").toString()));
    }
    return numfmt::RoundDecimal(r, 4);
}

std::string fRetencion(const std::string &sBase, double cTasaRetencion)
{
    // Only a truly empty base gives an empty retention; a text of blanks goes on to be formatted.
    if (sBase.empty())
        return {};
    // Formats the base without decimals before multiplying. The product is rounded to two decimals
    // and shown with thousands separators.
    const double base = numfmt::Val(numfmt::Format(std::string_view(sBase), "############"));
    return numfmt::Format(numfmt::MultiplyRounded(base, cTasaRetencion, 2), "###,###,##0.00");
}

std::string fFallaFechaAcuerdo(const std::string &sFecha)
{
    // An incomplete date is not reported here; fValidaRetencion reports it as "Ingrese
    // correctamente".
    if (!fCompleta(sFecha))
        return {};
    if (!fEsFecha(sFecha))
        return "La fecha de Acuerdo no es Válida.";
    // Compares the years as four-digit texts, so a year after the period fails.
    if (fAnho(sFecha) > app_state().gsPeriodo)
        return "El año de la fecha de Acuerdo no es Válido.";
    return {};
}

std::string fFallaFechaPago(const std::string &sFecha)
{
    if (!fCompleta(sFecha))
        return {};
    if (!fEsFecha(sFecha))
        return "La fecha de Pago no es Válida.";
    if (fAnhoPagoFuera(sFecha))
        return "El año de la fecha de Pago no es Válido.";
    return {};
}

Resultado fValidaRetencion(const DatosRetencion &d)
{
    // The checks run in a fixed order and the first failure is returned, so that order decides
    // which message and box the user gets.
    if (Resultado f = fValidaBloqueDocumento(d.sEntrada, d.sNumDoc))
        return f;
    if (Resultado f = fValidaPersona(d.persona, "Ingrese Razón Social", {}, {}, true))
        return f;
    // Both dates must be complete before either is checked for validity or year.
    if (!fCompleta(d.sFecDist))
        return Falla{"Ingrese correctamente la fecha de Acuerdo.", "mkeFecDistrib"};
    if (!fCompleta(d.sFecPago))
        return Falla{"Ingrese correctamente la fecha de Pago.", "mkeFecPago"};
    if (!fFechaValida(d.sFecDist))
        return Falla{"La fecha de Acuerdo no es Válida.", "mkeFecDistrib"};
    if (fAnho(d.sFecDist) > app_state().gsPeriodo)
        return Falla{"El año de la fecha de Acuerdo no es Válido.", "mkeFecDistrib"};
    if (fVacio(d.sBase))
        return Falla{"Debe ingresar la Base Imponible.", "txtBaseImponible"};
    // The base is formatted and trimmed before reading. A base that reads as 0 is refused even
    // though it is not blank.
    const std::string base = fTrim(numfmt::Format(std::string_view(d.sBase), "############"));
    if (numfmt::Val(base) == 0)
        return Falla{"La Base Imponible debe ser mayor a 0.", "txtBaseImponible"};
    if (!fFechaValida(d.sFecPago))
        return Falla{"La fecha de Pago no es Válida.", "mkeFecPago"};
    if (fAnhoPagoFuera(d.sFecPago))
        return Falla{"El año de la fecha de Pago no es Válido.", "mkeFecPago"};
    // Compares the date as text against "20040407", the 07/04/2004 of the message, so any later
    // payment date fails.
    if (fFechaAMD(d.sFecPago) > "20040407")
        return Falla{"La fecha de Pago no puede ser mayor a 07/04/2004.", "mkeFecPago"};
    return std::nullopt;
}

Claves fClavesRetencion(const DatosRetencion &d)
{
    // The document type is the first two characters of the chosen entry, keyed as a number. The
    // same four keys serve both the existence check and the write.
    return {{"tipo_doc", TipoClave::Numero, fMid(d.sEntrada, 1, 2)},
            {"nro_doc", TipoClave::Texto, d.sNumDoc},
            {"fec_dist_div", TipoClave::Fecha, d.sFecDist},
            {"fec_pago", TipoClave::Fecha, d.sFecPago}};
}

bool ExisteRetencion(const std::string &sRuc, const DatosRetencion &d)
{
    return fExisteFila(db::table::TMPF863REDUIT, sRuc, fClavesRetencion(d));
}

void GrabarRetencion(const std::string &sRuc, const DatosRetencion &d)
{
    // Writes the person's fields first, then the base without decimals and the retention with two.
    fGrabaFila(db::table::TMPF863REDUIT, sRuc, fClavesRetencion(d), [&](dao::Recordset &rs) {
        pEscribePersona(rs, d.persona);
        rs.setField("mto_imp_base",
                    dao::Value(numfmt::Format(std::string_view(d.sBase), "############")));
        rs.setField("mto_retenc",
                    dao::Value(numfmt::Format(std::string_view(d.sRetencion), "###########0.00")));
    });
}

} // namespace anexo
