/*
 * The widget-free helpers all work on the database held in app_state(). baseDatos guards access to
 * it, pEjecutaSQL runs a statement and reports its own failures, and each look-up opens a
 * recordset with bound parameters and reads one field. fSqlContribuyentes builds its SQL from
 * PARAM and CLAVES on every call, so the result follows the configured user. The date, position
 * and counter helpers only transform text or numbers.
 */
#include "shell/data_helpers.h"

#include "db/names.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/mensajes.h"
#include "platform/log/log.h"

#include <QDate>
#include <QString>

#include <limits>
#include <stdexcept>

dao::Database &baseDatos()
{
    // Before the main window's load opens the database, every helper fails here with DaoError 91
    // rather than reaching a null pointer.
    if (!app_state().gdbBase)
        throw dao::DaoError(91, "Variable de objeto o bloque With no establecido");
    return *app_state().gdbBase;
}

void pEjecutaSQL(const std::string &sql, const dao::Params &params)
{
    // The number and description are copied out of the catch blocks so the log entry and the
    // message box are produced once for either kind of failure; a std::exception that is not a
    // DaoError is reported as dao::errGeneric.
    int number = 0;
    std::string description;
    try {
        baseDatos().Execute(sql, params);
        return;
    } catch (const dao::DaoError &e) {
        number = e.number();
        description = e.description();
    } catch (const std::exception &e) {
        number = dao::errGeneric;
        description = e.what();
    }
    rlog::databaseError("pEjecutaSQL", number, description);
    msg::show("Error Número : " + std::to_string(number) + "\n" + description, msg::Buttons::Ok,
              msg::Icon::Critical, mensajes::kErrorSentenciaSql);
}

std::string fTipoUsuario()
{
    auto rs = baseDatos().OpenRecordset("SELECT * FROM CLAVES WHERE Usuario=?",
                                        {dao::Value(app_state().gsUsuario)});
    // A user with no CLAVES row counts as type "1", so fSqlContribuyentes restricts them to their
    // own taxpayers.
    if (rs->EOF_())
        return "1";
    return rs->field("Tipo").toString();
}

std::string fMensajeError(std::int16_t codigo)
{
    auto rs = baseDatos().OpenRecordset("SELECT * FROM ERROR WHERE CodError=?",
                                        {dao::Value(numfmt::Format(codigo, "0000"))});
    if (rs->EOF_())
        return {};
    return rs->field("DescError").toString();
}

SqlStatement fSqlContribuyentes(const std::string &sFormulario)
{
    (void)sFormulario; // one form only: the list is the same for every form number
    SqlStatement result;
    // Each fragment starts and ends with a space because the condition grows by plain string
    // appends.
    std::string condicion = " WHERE Tip_doc_d=6 ";

    auto rs = baseDatos().OpenRecordset("SELECT * FROM PARAM WHERE Numero=? AND Argumento='6'",
                                        {dao::Value(db::param::tiposDocumento)});
    if (!rs->EOF_()) {
        const QString funcion = QString::fromStdString(rs->field("Funcion").toString());
        // QString::mid counts from 0 and yields a shorter or empty text when Funcion is too short.
        const double longitud = numfmt::Val(funcion.mid(45, 2).toStdString());
        const double exacta = numfmt::Val(funcion.mid(129, 1).toStdString());
        // The length filter is added only when both values read equal 11 and 1 exactly.
        if (longitud == 11 && exacta == 1)
            condicion += " AND length(trim(Doc_id_d))=11 ";
    }
    rs->Close();

    // Type "0" sees every taxpayer; any other type, including the "1" of a missing user, gets a
    // Usuario filter and one bound parameter.
    if (fTipoUsuario() != "0") {
        condicion += " AND Usuario =? Order by Tip_doc_d, doc_id_d ";
        result.params.push_back(dao::Value(app_state().gsUsuario));
    } else {
        condicion += " ORDER BY Tip_doc_d, doc_id_d ";
    }
    // For a type "0" user with no length filter this gives " SELECT * FROM CONT  WHERE Tip_doc_d=6
    // ORDER BY Tip_doc_d, doc_id_d ".
    result.sql = " SELECT * FROM CONT " + condicion;
    return result;
}

std::string fFechaDMA(const std::string &sFecha)
{
    if (sFecha.empty())
        return sFecha;
    // Only the first eight characters are parsed, so "20031231xyz" gives "31/12/2003"; a text
    // shorter than eight, or an impossible date such as "20030230", raises.
    const QDate fecha = QDate::fromString(QString::fromStdString(sFecha).left(8),
                                          QStringLiteral("yyyyMMdd"));
    if (sFecha.size() < 8 || !fecha.isValid())
        throw std::invalid_argument("fecha no válida: " + sFecha);
    return fecha.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
}

int fUltimaPosicion(std::string_view texto, std::string_view caracter)
{
    // Both texts are decoded from UTF-8 so the position counts characters, not bytes: "año/x" with
    // "/" gives 4.
    const QString text = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
    const QString c = QString::fromUtf8(caracter.data(), static_cast<qsizetype>(caracter.size()));
    if (text.isEmpty() || c.isEmpty())
        return 0;
    // lastIndexOf searches from the end and returns -1 when absent, which the +1 turns into 0.
    return static_cast<int>(text.lastIndexOf(c, -1, Qt::CaseSensitive)) + 1;
}

std::string fIncrementa(std::int16_t &contador, std::int16_t paso)
{
    // The sum is formed in int so it cannot wrap before the check: 32767 plus 1 gives 32768, which
    // raises with contador unchanged.
    const int suma = int(contador) + int(paso);
    if (suma > std::numeric_limits<std::int16_t>::max()
        || suma < std::numeric_limits<std::int16_t>::min())
        throw std::overflow_error("Desbordamiento");
    contador = static_cast<std::int16_t>(suma);
    return std::to_string(suma);
}
