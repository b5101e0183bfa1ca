/*
 * Handles the database side of the annex screens, selecting, testing, reading and writing one
 * annex row, along with shared checks and text helpers. fSeleccion builds the SQL and its
 * parameters from a fixed filter (document type 6, sRuc, and app_state's period and form) plus the
 * screen's key columns. fExisteFila, fLeeFila and fGrabaFila all go through it, so a row is found
 * and written under the same keys. Database failures travel as dao::DaoError. The checks return an
 * empty Resultado on success, or a Falla naming the message and the control to focus.
 */
#include "annex_entry/anexo_reglas.h"

#include "platform/format/text.h"
#include "db/control_number.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"

#include <QDate>
#include <QString>

namespace anexo {

namespace {

dao::Database &database()
{
    // With no database open, the error numbered 91 is thrown rather than a null object being
    // dereferenced.
    if (!app_state().gdbBase)
        throw dao::DaoError(91, "Variable de objeto o bloque With no establecido");
    return *app_state().gdbBase;
}

dao::Value valorClave(const ColumnaClave &c)
{
    // Numeric keys are read with Val and stored as 64-bit integers, so "12" becomes 12.
    if (c.tipo == TipoClave::Numero)
        return dao::Value(static_cast<std::int64_t>(numfmt::Val(c.sValor)));
    return dao::Value(c.sValor);
}

} // namespace

Seleccion fSeleccion(std::string_view tabla, const std::string &sRuc, const Claves &claves,
                     bool bConSemana)
{
    Seleccion s;
    s.sql = "SELECT * FROM " + std::string(tabla)
            + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?";
    // The parameters follow the order of the ? marks: sRuc, period and form, then one value for
    // each key in the order of claves.
    s.params = {dao::Value(sRuc), dao::Value(app_state().gsPeriodo),
                dao::Value(app_state().gsFormulario)};
    // SEMANA=0 adds no parameter.
    if (bConSemana)
        s.sql += " AND SEMANA=0";
    for (const ColumnaClave &c : claves) {
        // A date key compares the column, formatted as dd/mm/yyyy, with the key's text, so its
        // sValor must be written that way.
        if (c.tipo == TipoClave::Fecha)
            s.sql += " AND format(" + c.sColumna + ",'dd/mm/yyyy')=?";
        else if (c.tipo == TipoClave::Texto)
            s.sql += " AND " + dao::sameTextSql(c.sColumna);
        else
            s.sql += " AND " + c.sColumna + "=?";
        // One value is pushed for each key, so the fragment from sameTextSql must hold exactly one
        // ?.
        s.params.push_back(valorClave(c));
    }
    return s;
}

bool fExisteFila(std::string_view tabla, const std::string &sRuc, const Claves &claves)
{
    return !fLeeFila(tabla, sRuc, claves)->EOF_();
}

std::unique_ptr<dao::Recordset> fLeeFila(std::string_view tabla, const std::string &sRuc,
                                         const Claves &claves)
{
    const Seleccion s = fSeleccion(tabla, sRuc, claves);
    // A snapshot is opened for reading; writing opens a dynaset.
    return database().OpenRecordset(s.sql, s.params, dao::RecordsetType::Snapshot);
}

bool fGrabaFila(std::string_view tabla, const std::string &sRuc, const Claves &claves,
                const std::function<void(dao::Recordset &)> &escribe, Cierre cierre,
                bool bConSemana)
{
    dao::Database &db = database();
    dao::Transaction tx(db);
    const Seleccion s = fSeleccion(tabla, sRuc, claves);
    auto rs = db.OpenRecordset(s.sql, s.params, dao::RecordsetType::Dynaset);
    // When no row matches the keys, a new one is added; the fixed filter columns and every key are
    // written so that fSeleccion finds it next time.
    const bool bNueva = rs->EOF_();
    if (bNueva) {
        rs->AddNew();
        rs->setField("tip_doc_d", dao::Value(6));
        rs->setField("doc_id_d", dao::Value(sRuc));
        rs->setField("periodo", dao::Value(app_state().gsPeriodo));
        rs->setField("formulario", dao::Value(app_state().gsFormulario));
        if (bConSemana)
            rs->setField("semana", dao::Value(0));
        for (const ColumnaClave &c : claves)
            rs->setField(c.sColumna, valorClave(c));
    } else {
        rs->Edit();
    }
    // escribe fills the screen's columns, and cnumero is computed after it, from the row as
    // written.
    escribe(*rs);
    rs->setField("cnumero", dao::Value(cierre.iColumnasControl > 0
                                           ? db::fNumeroControl(*rs, cierre.iColumnasControl)
                                           : std::string("000000")));
    rs->Update();
    rs->Close();
    // The commit comes last, so an exception from any earlier step leaves the transaction
    // uncommitted.
    tx.commit();
    // The result is true when a row was added and false when one was edited.
    return bNueva;
}

std::string fNombreCompleto(const Persona &p)
{
    // The surnames, a comma and the first names, as in "A B, C", are cut to 60 characters.
    const QString nombre = QString::fromStdString(p.sApePat + " " + p.sApeMat + ", " + p.sNombres);
    return nombre.left(60).toStdString();
}

void pEscribePersona(dao::Recordset &rs, const Persona &p, const std::string &sufijo,
                     bool bNomRazon)
{
    // Option 0 writes the company name, and any other option writes the three name parts;
    // bNomRazon also fills des_nom_razon.
    if (p.iOpcion == 0) {
        rs.setField("tipo_des" + sufijo, dao::Value("0"));
        if (bNomRazon)
            rs.setField("des_nom_razon" + sufijo, dao::Value(p.sRazon));
        rs.setField("des_razon" + sufijo, dao::Value(p.sRazon));
        return;
    }
    rs.setField("tipo_des" + sufijo, dao::Value("1"));
    if (bNomRazon)
        rs.setField("des_nom_razon" + sufijo, dao::Value(fNombreCompleto(p)));
    rs.setField("des_apellido_p" + sufijo, dao::Value(p.sApePat));
    rs.setField("des_apellido_m" + sufijo, dao::Value(p.sApeMat));
    rs.setField("des_nombres" + sufijo, dao::Value(p.sNombres));
}

std::string fMid(std::string_view texto, int inicio, int largo)
{
    const QString t = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
    // Positions are 1-based, so fMid("06 - X", 1, 2) gives "06"; a start below 1 gives "".
    if (inicio < 1)
        return {};
    return t.mid(inicio - 1, largo).toStdString();
}

std::string fTrim(std::string_view texto)
{
    return text::trim(texto);
}

bool fVacio(std::string_view texto)
{
    return fTrim(texto).empty();
}

Resultado fValidaBloqueDocumento(const std::string &sEntrada, const std::string &sNumero,
                                 const ControlesDocumento &c)
{
    // The checks stop at the first failure, so an empty number is reported before a missing type.
    const std::string sTipo = fTrim(fMid(sEntrada, 1, 2));
    if (fVacio(sNumero))
        return Falla{fMensajeError(10), c.sNumero};
    if (sTipo.empty())
        return Falla{fMensajeError(9), c.sTipo};
    if (!::fValidaDocumento(sTipo, sNumero))
        return Falla{fMensajeError(10), c.sNumero};
    // Type "06" must also pass ValidaRUC.
    if (sTipo == "06" && !app_state().gUtilitarios.ValidaRUC(sNumero))
        return Falla{fMensajeError(1), c.sNumero};
    return std::nullopt;
}

Resultado fValidaPersona(const Persona &p, const std::string &sFallaRazon,
                         const ControlesDocumento &c, const std::string &sSufijoNombre,
                         bool bNombreSinRazon)
{
    if (p.iOpcion == 0 && fVacio(p.sRazon))
        return Falla{sFallaRazon, c.sRazon};
    // With bNombreSinRazon, any option other than 0 requires the names; without it, only option 1
    // does.
    const bool bNombre = bNombreSinRazon ? p.iOpcion != 0 : p.iOpcion == 1;
    if (bNombre && (fVacio(p.sApePat) || fVacio(p.sNombres)))
        return Falla{fMensajeError(8) + sSufijoNombre, c.sApePat};
    return std::nullopt;
}

bool fEsFecha(std::string_view sFecha)
{
    return !fFechaAMD(sFecha).empty();
}

std::string fFormatoFecha(const std::string &sGuardada)
{
    // Characters 8-9, 5-6 and 0-3 of the stored text become day/month/year; text under 10
    // characters gives "".
    if (sGuardada.size() < 10)
        return {};
    return sGuardada.substr(8, 2) + "/" + sGuardada.substr(5, 2) + "/" + sGuardada.substr(0, 4);
}

std::string fFechaAMD(std::string_view sFecha)
{
    const QString t = QString::fromUtf8(sFecha.data(), static_cast<qsizetype>(sFecha.size()));
    // Exactly 10 characters and a real calendar date are required; anything else gives "", which
    // fEsFecha reads as not a date.
    if (t.size() != 10)
        return {};
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return {};
    return d.toString(QStringLiteral("yyyyMMdd")).toStdString();
}

} // namespace anexo
