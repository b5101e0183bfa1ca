/*
 * Imports the 4.1 % retention lines. Each line has ten untrimmed fields and exactly ten
 * separators: type, number, names, agreement date, base and payment date. ValidaRegistro refuses
 * type 99, checks both dates against the tax year and requires a positive whole base.
 * ExisteRegistro then looks the record up by document and both dates. GrabarRegistro writes the
 * row with the retention that fRetencion computes from the base and the rate in ten-thousandths;
 * until pObtieneTasa or setTasa sets that rate it is 0, and every retention is "0".
 */
#include "imports/importador_retenciones.h"

#include "db/names.h"
#include "db/sql_text.h"
#include "imports/texto_importacion.h"
#include "imports/validaciones.h"
#include "platform/format/numfmt.h"
#include "platform/utilitarios/utilitarios.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"

namespace imports {

namespace {

const char kTitulo[]
    = "ERRORES AL IMPORTAR DETALLE DE RETENCION - DISTRIBUCION DE UTILIDADES (4.1%)";

// The dates are compared as ranges of the day, so that the key's index serves the search.
const std::string kSeleccion = db::sqlText(
    "SELECT rowid FROM ", db::table::TMPF863REDUIT,
    " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=? AND semana=0"
    " AND tipo_doc=? AND nro_doc=?"
    " AND fec_dist_div >= ? AND fec_dist_div < ? AND fec_pago >= ? AND fec_pago < ?");

// Fields by their place in the line.
enum Campo { Tipo, Numero, Indicador, Paterno, Materno, Nombres, Razon, Acuerdo, Base, Pago };

} // namespace

// A page-numbered report, ten fields, an exact count of separators and fields kept untrimmed; the
// untrimmed fields are why validation uses EnBlanco and Trim.
ImportadorRetenciones::ImportadorRetenciones() : ImportadorTexto(kTitulo, true, 10, true, false) {}

std::string ImportadorRetenciones::fNombreArchivo(const std::string &sRuc)
{
    return "0863" + sRuc + "RETENC41.TXT";
}

void ImportadorRetenciones::pObtieneTasa()
{
    m_tasa = 0;
    // Keys here are eight characters, while the filter compares only their first four with the tax
    // year, so a key within the tax year itself sorts after the four-character year.
    auto rs = app_state().gdbBase->OpenRecordset(
        "SELECT MID(ARGUMENTO,1,8) AS PER, mid(FUNCION,2,6) AS IGV FROM PARAM"
        " WHERE numero='916' AND MID(ARGUMENTO,1,4) <= ? ORDER BY MID(ARGUMENTO,1,8)",
        {dao::Value(gsPeriodo)});
    if (rs->EOF_())
        return;
    auto valor = [&] { return numfmt::Val(Trim(rs->field("IGV").toString())); };
    double candidato = valor();
    const std::string primeraClave = Trim(rs->field("PER").toString());
    // The first row's value is kept, and each next row replaces it until a key sorting after the
    // tax year is met. This stop applies only when the first key does not itself sort after that
    // year. With keys 20030101 and 20040101 and year 2004, the 2003 rate stays, because 20040101
    // sorts after 2004.
    bool tomada = false;
    for (rs->MoveNext(); !rs->EOF_() && !tomada; rs->MoveNext()) {
        if (primeraClave <= gsPeriodo && Trim(rs->field("PER").toString()) > gsPeriodo)
            tomada = true;
        else
            candidato = valor();
    }
    // The rate is a currency value: four decimals.
    m_tasa = static_cast<std::int64_t>(numfmt::RoundDecimal(candidato * 10000.0, 0));
}

std::string ImportadorRetenciones::fRetencion(const std::string &base, std::int64_t tasa)
{
    // The base is truncated to a whole number and multiplied in 128 bits, so a twelve-digit base
    // times any 64-bit rate cannot overflow. For example, 1234 at 410 gives 505940, split below
    // into 50 and 5940.
    const auto producto = static_cast<__int128>(static_cast<std::int64_t>(ValorNumerico(base)))
                          * tasa;
    const bool negativo = producto < 0;
    __int128 entero = (negativo ? -producto : producto) / 10000;
    int decimales = static_cast<int>((negativo ? -producto : producto) % 10000);
    // Written from the end in a buffer: 39 digits, the sign, the point and four decimals.
    char buffer[48];
    char *const fin = buffer + sizeof buffer;
    char *p = fin;
    int cifras = 4;
    // Trailing zero decimals are dropped, along with the point when all four are zero. 5940 leaves
    // 594 and gives "50.594", while 1000 at 410 gives 410000 and just "41".
    while (cifras > 0 && decimales % 10 == 0) {
        decimales /= 10;
        --cifras;
    }
    for (int i = 0; i < cifras; ++i) {
        *--p = static_cast<char>('0' + decimales % 10);
        decimales /= 10;
    }
    if (cifras > 0)
        *--p = '.';
    // At least one digit is always written, so a zero product or a zero rate yields "0".
    do {
        *--p = static_cast<char>('0' + static_cast<int>(entero % 10));
        entero /= 10;
    } while (entero > 0);
    if (negativo)
        *--p = '-';
    return std::string(p, fin);
}

bool ImportadorRetenciones::ValidaRegistro(std::vector<std::string> &f, bool &bNuevo)
{
    const Utilitarios util;
    bool bValido = true;
    const Falla falla = [&](const std::string &sMensaje) {
        pLineaReporte(f, sMensaje);
        bValido = false;
    };
    // Unlike the box import, a blank type or type 99 does not skip the number and name checks, and
    // 99 is refused here.
    const long long tipo = fTipo(f[Tipo]);

    if (EnBlanco(f[Tipo]))
        falla(kTipoEnBlanco);
    else if (!tipos().fExisteTipoDoc(std::to_string(tipo), 88))
        falla(kTipoInvalido);
    else if (tipo == 99)
        falla(kTipoInvalido);

    pValidaNumero(tipos(), f, tipo, falla);
    pValidaNombres(f, tipo, falla);

    const std::string &acuerdo = f[Acuerdo];
    // The agreement's year, taken as the first four characters of the field, may not be after the
    // tax year.
    if (EnBlanco(acuerdo))
        falla("Debe registar la fecha de Acuerdo.");
    else if (!FechaValida(acuerdo))
        falla("La fecha de Acuerdo no es válida.");
    else if (Trim(Left(acuerdo, 4)) > gsPeriodo)
        falla("El año de la fecha de Acuerdo no es válida.");

    const std::string &pago = f[Pago];
    if (EnBlanco(pago)) {
        falla("Debe registar la fecha de Pago.");
    } else if (!FechaValida(pago)) {
        falla("La fecha de Pago no es válida.");
    } else if (Trim(Left(pago, 4)) < gsPeriodo
               || ValorNumerico(Left(pago, 4)) > ValorNumerico(gsPeriodo) + 1) {
        falla("El año de la fecha de Pago no es válida.");
    } else if (Left(pago, 8) > "20040407") {
        falla("La fecha de Pago no puede ser mayor a 07/04/2004.");
    }

    const char kNumerico[]
        = "La Base Imponible debe ser Numérico de hasta 12 posiciones sin Decimales ni comas";
    // The trimmed base decides the blank and numeric checks. For a numeric base, both the positive
    // check and the twelve-character limit apply, so both messages can appear.
    const std::string base = Trim(f[Base]);
    if (base.empty()) {
        falla("Debe registar la Base Imponible. Numérico de hasta 12 posiciones sin Decimales"
              " ni comas");
    } else if (!util.EsNumerico(base)) {
        falla(kNumerico);
    } else {
        if (ValorNumerico(f[Base]) <= 0)
            falla("La Base Imponible debe ser mayor a 0.");
        if (base.size() > 12)
            falla(kNumerico);
    }

    return fFinValidacion(f, bValido, bNuevo);
}

namespace {

// The key as the row stores it: the dates as the record's first eight characters give
// them, so that blanks after a date still find the row.
dao::Params clave(const std::vector<std::string> &f, const std::string &sRuc,
                  const std::string &periodo, const std::string &formulario)
{
    std::string acuerdo;
    std::string pago;
    // FechaValida fills each date, and the bounds d and d + "~" take in the stored "d 00:00:00",
    // because a blank sorts before "~".
    FechaValida(f[Acuerdo], &acuerdo);
    FechaValida(f[Pago], &pago);
    return {dao::Value(sRuc),          dao::Value(periodo),
            dao::Value(formulario),    dao::Value(static_cast<std::int64_t>(fTipo(f[Tipo]))),
            dao::Value(f[Numero]),     dao::Value(acuerdo),
            dao::Value(acuerdo + "~"), dao::Value(pago),
            dao::Value(pago + "~")};
}

} // namespace

bool ImportadorRetenciones::ExisteRegistro(const std::vector<std::string> &f)
{
    return fBuscaFila(kSeleccion.c_str(), clave(f, sRuc, gsPeriodo, gsFormulario)).has_value();
}

void ImportadorRetenciones::GrabarRegistro(const std::vector<std::string> &f)
{
    // The rowid that ExisteRegistro found while validating this line is reused when there was one.
    const std::optional<std::int64_t> rowid = fFilaParaGrabar(kSeleccion.c_str(), [&] {
        return clave(f, sRuc, gsPeriodo, gsFormulario);
    });
    const long long tipo = fTipo(f[Tipo]);
    Columnas nueva;
    if (!rowid) {
        std::string acuerdo;
        std::string pago;
        FechaValida(f[Acuerdo], &acuerdo);
        FechaValida(f[Pago], &pago);
        // Added one by one: a list in braces would copy every text once more.
        nueva.reserve(9);
        nueva.emplace_back("tip_doc_d", 6);
        nueva.emplace_back("doc_id_d", sRuc);
        nueva.emplace_back("periodo", gsPeriodo);
        nueva.emplace_back("formulario", gsFormulario);
        nueva.emplace_back("semana", 0);
        nueva.emplace_back("tipo_doc", static_cast<std::int64_t>(tipo));
        nueva.emplace_back("nro_doc", f[Numero]);
        // The date is stored followed by a midnight time, which the search's ranges cover.
        nueva.emplace_back("fec_dist_div", std::move(acuerdo += " 00:00:00"));
        nueva.emplace_back("fec_pago", std::move(pago += " 00:00:00"));
    }
    Columnas resto;
    resto.reserve(10);
    pAsignaNombres(resto, f, tipo);
    resto.emplace_back("mto_imp_base", f[Base]);
    // The retention is computed from the raw base field and the rate held at this moment.
    resto.emplace_back("mto_retenc", fRetencion(f[Base], m_tasa));
    resto.emplace_back("cnumero", "000000");
    pGrabaFila(*app_state().gdbBase, db::table::TMPF863REDUIT, rowid, std::move(nueva),
               std::move(resto));
}

} // namespace imports
