// The combo fillers on PARAM: document types and general PARAM lists.
// Funcion is read by fixed character positions, counted from 1.

#include "shell/shared_helpers.h"

#include "db/names.h"
#include "platform/controls/combo.h"
#include "platform/format/numfmt.h"
#include "platform/format/text.h"
#include "shell/app_state.h"

#include <QString>

namespace {

// The engine's Like wildcards ("*" any text, "?" one character) for SQL LIKE, whose own
// wildcards in the pattern are taken literally.
std::string likePattern(const std::string &pattern)
{
    // For example, "A*?%" becomes "A%_\%". The backslash matches the ESCAPE '\' clause in
    // pCargaComboParam's query.
    std::string like;
    for (char c : pattern) {
        switch (c) {
        case '*': like += '%'; break;
        case '?': like += '_'; break;
        case '%':
        case '_':
        case '\\':
            like += '\\';
            like += c;
            break;
        default: like += c;
        }
    }
    return like;
}

void cargaComboTipoDoc(controls::Combo *combo, int columna, bool bBlanco, int inicioNombre,
                       int largoNombre)
{
    combo->Clear();
    // The code, "  -  " and the name; the lengths and rules after it are a hidden tail.
    combo->setShownLength(7 + largoNombre);
    if (bBlanco)
        combo->AddItem(QString(75, QLatin1Char(' ')));
    // Keeps only types whose Funcion has '1' at position columna, ordered by Funcion characters 56
    // and 57.
    auto rs = baseDatos().OpenRecordset(
        "SELECT Argumento, Funcion FROM PARAM WHERE Numero=? AND substr(Funcion,?,1)='1' "
        "ORDER BY substr(Funcion,56,2)",
        {dao::Value(db::param::tiposDocumento), dao::Value(columna)});
    const Utilitarios &util = app_state().gUtilitarios;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const std::string argumento = text::trim(rs->field(0).toString());
        const QString funcion = QString::fromStdString(rs->field(1).toString());
        // For example, argument "6" is shown as "06".
        const std::string codigo = numfmt::Format(std::string_view(argumento), "00");
        const std::string tipoDoc = funcion.mid(inicioNombre - 1, largoNombre).toStdString();
        // The hidden tail takes Funcion characters 46 and 47, 128 and 130 (QString::mid counts
        // from 0). These are the same positions TiposDocumento::reglaDe reads.
        const QString item = QString::fromStdString(codigo) + QStringLiteral("  -  ")
                             + QString::fromStdString(util.RellenaDerecha(tipoDoc, 60))
                             + funcion.mid(45, 2).trimmed() + QLatin1Char(' ')
                             + funcion.mid(127, 1).trimmed() + QLatin1Char(' ')
                             + funcion.mid(129, 1).trimmed();
        combo->AddItem(item);
    }
}

} // namespace

void pCargaComboTipoDoc(controls::Combo *combo, int columna, bool bBlanco)
{
    // The name comes from Funcion characters 1 to 30.
    cargaComboTipoDoc(combo, columna, bBlanco, 1, 30);
}

void pCargaComboTipoDocCorto(controls::Combo *combo, int columna, bool bBlanco)
{
    // The name comes from Funcion characters 32 to 42.
    cargaComboTipoDoc(combo, columna, bBlanco, 32, 11);
}

void pCargaComboParam(controls::Combo *combo, std::string_view sNumero, const std::string &sPatron,
                      int longitud, int inicio, bool bBlanco, int orden,
                      const std::optional<CondicionFuncion> &condicion)
{
    combo->Clear();
    if (bBlanco)
        combo->AddItem(QString(75, QLatin1Char(' ')));

    // Only the part of Funcion starting at inicio, longitud characters long, is selected.
    std::string sql = "SELECT Argumento, substr(Funcion,?,?) AS Func FROM PARAM "
                      "WHERE Numero=? AND Argumento LIKE ? ESCAPE '\\'";
    dao::Params params{dao::Value(inicio), dao::Value(longitud), dao::Value(sNumero),
                       dao::Value(likePattern(sPatron))};
    if (condicion) {
        sql += " AND substr(Funcion,?,?)=?";
        params.push_back(dao::Value(condicion->posicion));
        // Compares as many characters as valor holds, counted in QString units, starting at
        // condicion->posicion.
        params.push_back(
            dao::Value(static_cast<int>(QString::fromStdString(condicion->valor).size())));
        params.push_back(dao::Value(condicion->valor));
    }
    // orden 2 sorts by the extracted part; any other value sorts by Argumento.
    sql += orden == 2 ? " ORDER BY Func" : " ORDER BY Argumento";

    auto rs = baseDatos().OpenRecordset(sql, params);
    const Utilitarios &util = app_state().gUtilitarios;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString func = QString::fromStdString(rs->field(1).toString());
        QString item = QString::fromStdString(util.RellenaDerecha(rs->field(0).toString(), 12))
                       + QString(5, QLatin1Char(' '));
        // The extract is shown only when its first 15 characters are not all blank.
        if (!func.left(15).trimmed().isEmpty())
            item += func;
        combo->AddItem(item);
    }
}

void pSeleccionaCombo(controls::Combo *combo, const QString &valor, int ancho)
{
    const QString buscado = valor.trimmed();
    // Each index is selected in turn, so Click fires for every entry up to the match. With no
    // match, the last entry stays selected after Click has fired for all of them.
    for (int i = 0; i < combo->ListCount(); ++i) {
        combo->setListIndex(i); // raises Click, as the user's choice would
        // Compares the first ancho characters of the entry, trimmed, with valor, trimmed.
        if (combo->List(i).left(ancho).trimmed() == buscado)
            return;
    }
}
