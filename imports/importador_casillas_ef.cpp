/*
 * Imports the detail lines of one financial-statement box. The base class splits each line into
 * eight trimmed fields. ValidaRegistro checks them and, through fFinValidacion, looks the record
 * up with ExisteRegistro, and GrabarRegistro writes it. Lookup and write bind the same key built
 * by fClave against kSeleccion, so a rowid found while validating can serve the write of that
 * line. Every balance of a type other than 99 is compared with three times the UIT that
 * pObtieneUIT reads or setUit gives.
 */
#include "imports/importador_casillas_ef.h"

#include "db/names.h"
#include "db/sql_text.h"
#include "imports/texto_importacion.h"
#include "imports/validaciones.h"
#include "platform/format/numfmt.h"
#include "platform/utilitarios/utilitarios.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"
#include "shell/mensajes.h"

namespace imports {

namespace {

// TIP_DOC_D 6 and semana 0 are fixed here just as GrabarRegistro stores them; the six placeholders
// take fClave's values in its order.
const std::string kSeleccion
    = db::sqlText("SELECT rowid FROM ", db::table::TMPF863CASEF,
                  " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=? AND semana=0"
                  " AND casilla=? AND tipo_doc=? AND nro_doc=?");
const char kConsolidado[] = "CONSOLIDADO SALDOS MENORES A 3 UIT";
const char kNumeroConsolidado[] = "000000000000";

// Fields by their place in the line: Saldo is the eighth and last.
enum Campo { Tipo, Numero, Indicador, Paterno, Materno, Nombres, Razon, Saldo };

// The fixed number of the consolidated line replaces field 2 only when field 1 is "99".
std::string fNumero(const std::vector<std::string> &f)
{
    return f[Tipo] == "99" ? std::string(kNumeroConsolidado) : f[Numero];
}

} // namespace

// A report without page numbers, eight fields, at least eight separators a line, each field
// trimmed; the box number ends the report's title.
ImportadorCasillasEF::ImportadorCasillasEF(std::string casilla)
    : ImportadorTexto("ERRORES AL IMPORTAR DETALLE DE CASILLAS EN ESTADOS FINANCIEROS - CASILLA "
                          + casilla,
                      false, 8, false, true)
    , sCasilla(std::move(casilla))
{}

std::string ImportadorCasillasEF::fNombreArchivo(const std::string &sRuc,
                                                 const std::string &sCasilla)
{
    return "0863" + sRuc + sCasilla + ".TXT";
}

void ImportadorCasillasEF::pObtieneUIT()
{
    m_uit = std::string("0"); // the const char* overload trips a false -Wrestrict in GCC 12
    // Rows come ordered by their four-character year, and only years not after the tax year.
    auto rs = app_state().gdbBase->OpenRecordset(
        "SELECT MID(ARGUMENTO,1,4) AS PER, trim(FUNCION) AS UIT FROM PARAM"
        " WHERE numero='404' AND MID(ARGUMENTO,1,4) <= ? ORDER BY MID(ARGUMENTO,1,4)",
        {dao::Value(gsPeriodo)});
    if (rs->EOF_()) {
        m_uit.clear();
        return;
    }
    auto valor = [&] {
        // The stored text goes through Val and back through NumberText, so m_uit holds the
        // number's own formatting.
        return numfmt::NumberText(numfmt::Val(Trim(rs->field("UIT").toString())));
    };
    // Since the query returns no year after the tax year, the stop never triggers here, and each
    // further row replaces the candidate. The last row, the latest year not after the tax year,
    // therefore gives the UIT. With rows 2003 and 2004 and tax year 2004, 2004's value is kept.
    std::string candidato = valor();
    const std::string primeraClave = Trim(rs->field("PER").toString());
    bool tomada = false;
    for (rs->MoveNext(); !rs->EOF_() && !tomada; rs->MoveNext()) {
        if (primeraClave <= gsPeriodo && Trim(rs->field("PER").toString()) > gsPeriodo)
            tomada = true;
        else
            candidato = valor();
    }
    m_uit = candidato;
}

bool ImportadorCasillasEF::ValidaRegistro(std::vector<std::string> &f, bool &bNuevo)
{
    const Utilitarios util;
    bool bValido = true;
    const Falla falla = [&](const std::string &sMensaje) {
        pLineaReporte(f, sMensaje);
        bValido = false;
    };
    const long long tipo = fTipo(f[Tipo]);

    // Number and name checks run only for a filled type other than 99; a blank type still lets the
    // balance be checked.
    bool bIdentidad = true;
    if (f[Tipo].empty()) {
        falla(kTipoEnBlanco);
        bIdentidad = false;
    } else {
        // The type must exist among the document types of code 88. An unknown type is reported
        // but, unless it is 99, still goes through the identity checks.
        if (!tipos().fExisteTipoDoc(std::to_string(tipo), 88))
            falla(kTipoInvalido);
        if (tipo == 99)
            bIdentidad = false;
    }
    if (bIdentidad) {
        pValidaNumero(tipos(), f, tipo, falla);
        pValidaNombres(f, tipo, falla);
    }

    const char kNumerico[]
        = "El Saldo debe ser Numérico de hasta 12 posiciones sin Decimales ni comas";
    const std::string &saldo = f[Saldo];
    if (saldo.empty()) {
        falla("Debe registar el Saldo. Numérico de hasta 12 posiciones sin Decimales ni comas");
    } else {
        // A non-numeric balance and one over twelve characters give the same message, and only one
        // of them is reported.
        if (!util.EsNumerico(saldo))
            falla(kNumerico);
        else if (saldo.size() > 12)
            falla(kNumerico);
        // Outside the consolidated line, a balance of up to three UIT is refused, even after a
        // format failure: with a UIT of 4000, 12000 fails and 12001 passes.
        if (tipo != 99 && ValorNumerico(saldo) <= 3 * ValorNumerico(m_uit))
            falla(mensajes::kSaldoTresUit);
    }

    return fFinValidacion(f, bValido, bNuevo);
}

dao::Params ImportadorCasillasEF::fClave(const std::vector<std::string> &f) const
{
    return {dao::Value(sRuc),
            dao::Value(gsPeriodo),
            dao::Value(gsFormulario),
            dao::Value(sCasilla),
            dao::Value(static_cast<std::int64_t>(fTipo(f[Tipo]))),
            dao::Value(fNumero(f))};
}

bool ImportadorCasillasEF::ExisteRegistro(const std::vector<std::string> &f)
{
    // fBuscaFila also keeps the rowid found, which GrabarRegistro can reuse for this same line.
    return fBuscaFila(kSeleccion.c_str(), fClave(f)).has_value();
}

void ImportadorCasillasEF::GrabarRegistro(const std::vector<std::string> &f)
{
    const long long tipo = fTipo(f[Tipo]);
    const std::optional<std::int64_t> rowid = fFilaParaGrabar(kSeleccion.c_str(),
                                                              [&] { return fClave(f); });
    // Key columns go only into a row not found; a found row is passed with its rowid and resto
    // alone.
    Columnas nueva;
    if (!rowid) {
        nueva = {{"tip_doc_d", dao::Value(6)},
                 {"doc_id_d", dao::Value(sRuc)},
                 {"periodo", dao::Value(gsPeriodo)},
                 {"formulario", dao::Value(gsFormulario)},
                 {"semana", dao::Value(0)},
                 {"Casilla", dao::Value(sCasilla)},
                 {"tipo_doc", dao::Value(static_cast<std::int64_t>(tipo))},
                 {"nro_doc", dao::Value(fNumero(f))}};
    }
    Columnas resto;
    // The consolidated line stores a fixed name in place of the record's names.
    if (tipo == 99) {
        resto = {{"tipo_des", dao::Value("0")},
                 {"des_nom_razon", dao::Value(kConsolidado)},
                 {"des_razon", dao::Value(kConsolidado)}};
    } else {
        pAsignaNombres(resto, f, tipo);
    }
    resto.emplace_back("saldo", f[Saldo]);
    resto.emplace_back("cnumero", "000000");
    pGrabaFila(*app_state().gdbBase, db::table::TMPF863CASEF, rowid, std::move(nueva),
               std::move(resto));
}

} // namespace imports
