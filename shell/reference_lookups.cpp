// Reference look-ups on PARAM, the combo fillers and the document number check.
// Funcion is read by fixed character positions, counted from 1.

#include "shell/shared_helpers.h"

#include "platform/format/text.h"
#include "platform/controls/combo.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

#include <QString>

#include <algorithm>

namespace {

dao::Database &database()
{
    if (!app_state().gdbBase)
        throw dao::DaoError(91, "Variable de objeto o bloque With no establecido");
    return *app_state().gdbBase;
}

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Characters start..start+length-1 of the text (1-based), as the engine's Mid reads them.
QString mid(const QString &text, int start, int length)
{
    if (start < 1 || length <= 0)
        return {};
    return text.mid(start - 1, length);
}

std::string midText(const std::string &text, int start, int length)
{
    return mid(qs(text), start, length).toStdString();
}

// Blanks only, as the engine's Trim.
std::optional<std::string> funcionRow(const std::string &numero, const std::string &argumento)
{
    auto rs = database().OpenRecordset("SELECT Funcion FROM PARAM WHERE Numero=? AND Argumento=?",
                                       {dao::Value(numero), dao::Value(argumento)});
    if (rs->EOF_())
        return std::nullopt;
    return rs->field(0).toString();
}

std::string funcionOf(const std::string &numero, const std::string &argumento)
{
    return funcionRow(numero, argumento).value_or(std::string());
}

std::string nombre(const char *numero, const std::string &argumento, int longitud)
{
    return text::trim(midText(funcionOf(numero, argumento), 1, longitud));
}

// The engine's Like wildcards ("*" any text, "?" one character) for SQL LIKE, whose own
// wildcards in the pattern are taken literally.
std::string likePattern(const std::string &pattern)
{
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
    if (bBlanco)
        combo->AddItem(QString(75, QLatin1Char(' ')));
    auto rs = database().OpenRecordset(
        "SELECT Argumento, Funcion FROM PARAM WHERE Numero='044' AND substr(Funcion,?,1)='1' "
        "ORDER BY substr(Funcion,56,2)",
        {dao::Value(columna)});
    const Utilitarios &util = app_state().gUtilitarios;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const std::string argumento = text::trim(rs->field(0).toString());
        const QString funcion = qs(rs->field(1).toString());
        const std::string codigo = numfmt::Format(std::string_view(argumento), "00");
        const std::string tipoDoc = mid(funcion, inicioNombre, largoNombre).toStdString();
        const QString item = qs(codigo) + QStringLiteral("  -  ")
                             + qs(util.RellenaDerecha(tipoDoc, 60))
                             + mid(funcion, 46, 2).trimmed() + QLatin1Char(' ')
                             + mid(funcion, 128, 1).trimmed() + QLatin1Char(' ')
                             + mid(funcion, 130, 1).trimmed();
        combo->AddItem(item);
    }
}

} // namespace

std::string fNombreDepartamento(const std::string &sUbigeo)
{
    return nombre("030", midText(sUbigeo, 1, 2), 25);
}

std::string fNombreProvincia(const std::string &sUbigeo)
{
    return nombre("031", midText(sUbigeo, 1, 4), 30);
}

std::string fNombreDistrito(const std::string &sUbigeo)
{
    return nombre("001", sUbigeo, 30);
}

std::string fParametro(const std::string &sNumero, const std::string &sArgumento, int longitud,
                       int inicio)
{
    return midText(funcionOf(sNumero, sArgumento), inicio, longitud);
}

namespace {

// Characters start..start+length-1 of Funcion (1-based), as the engine's Mid reads them.
std::u32string midChars(const std::u32string &funcion, int start, int length)
{
    if (start < 1 || length <= 0 || static_cast<size_t>(start - 1) >= funcion.size())
        return {};
    return funcion.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

bool tipoUsable(const std::u32string *funcion, int columna)
{
    return funcion && (columna <= 0 || midChars(*funcion, columna, 1) == U"1");
}

// "06" and "6" both name the RUC; "" when type or number is blank.
std::string argumentoDocumento(const std::string &sTipoDoc, const std::string &sNumDoc)
{
    const std::string tipo = text::trim(sTipoDoc);
    if (tipo.empty() || text::trim(sNumDoc).empty())
        return {};
    return numfmt::NumberText(numfmt::Val(tipo));
}

} // namespace

TiposDocumento::Regla TiposDocumento::reglaDe(const std::u32string &funcion)
{
    auto valor = [&](int inicio, int largo) {
        return numfmt::Val(QString::fromStdU32String(midChars(funcion, inicio, largo))
                               .toStdString());
    };
    Regla r;
    r.funcion = funcion;
    r.largo = static_cast<int>(valor(46, 2));
    r.largoExacto = valor(130, 1) != 0;
    r.soloDigitos = valor(128, 1) != 0;
    return r;
}

namespace {

bool documentoValido(const TiposDocumento::Regla *regla, const std::string &sNumDoc)
{
    if (!regla)
        return false;
    const std::string numero = text::trim(sNumDoc);
    // Characters, not bytes.
    const auto caracteres = static_cast<int>(std::count_if(
        numero.begin(), numero.end(),
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    const bool largoBien = regla->largoExacto ? caracteres == regla->largo
                                              : caracteres <= regla->largo;

    const Utilitarios &util = app_state().gUtilitarios;
    const bool caracteresBien = regla->soloDigitos ? util.EsNumerico(sNumDoc, 0, 0, 0)
                                                   : util.EsAlfanumerico(sNumDoc, 0, 0);
    return largoBien && caracteresBien;
}

std::string claveArgumento(std::string argumento)
{
    for (char &c : argumento) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return argumento;
}

} // namespace

bool fExisteTipoDoc(const std::string &sTipoDoc, int columna)
{
    const std::optional<std::string> funcion = funcionRow("044", text::trim(sTipoDoc));
    const std::u32string leida = funcion ? qs(*funcion).toStdU32String() : std::u32string();
    return tipoUsable(funcion ? &leida : nullptr, columna);
}

bool fValidaDocumento(const std::string &sTipoDoc, const std::string &sNumDoc)
{
    const std::string argumento = argumentoDocumento(sTipoDoc, sNumDoc);
    if (argumento.empty())
        return false;
    const std::optional<std::string> funcion = funcionRow("044", argumento);
    if (!funcion)
        return false;
    const TiposDocumento::Regla regla = TiposDocumento::reglaDe(qs(*funcion).toStdU32String());
    return documentoValido(&regla, sNumDoc);
}

TiposDocumento TiposDocumento::leer()
{
    TiposDocumento tipos;
    auto rs = database().OpenRecordset("SELECT Argumento, Funcion FROM PARAM WHERE Numero='044'");
    for (; !rs->EOF_(); rs->MoveNext())
        tipos.m_regla.emplace(claveArgumento(rs->field(0).toString()),
                              reglaDe(qs(rs->field(1).toString()).toStdU32String()));
    return tipos;
}

const TiposDocumento::Regla *TiposDocumento::regla(const std::string &argumento) const
{
    const auto it = m_regla.find(claveArgumento(argumento));
    return it == m_regla.end() ? nullptr : &it->second;
}

bool TiposDocumento::fExisteTipoDoc(const std::string &sTipoDoc, int columna) const
{
    const Regla *r = regla(text::trim(sTipoDoc));
    return tipoUsable(r ? &r->funcion : nullptr, columna);
}

bool TiposDocumento::fValidaDocumento(const std::string &sTipoDoc,
                                      const std::string &sNumDoc) const
{
    const std::string argumento = argumentoDocumento(sTipoDoc, sNumDoc);
    return !argumento.empty() && documentoValido(regla(argumento), sNumDoc);
}

void pCargaComboTipoDoc(controls::Combo *combo, int columna, bool bBlanco)
{
    cargaComboTipoDoc(combo, columna, bBlanco, 1, 30);
}

void pCargaComboTipoDocCorto(controls::Combo *combo, int columna, bool bBlanco)
{
    cargaComboTipoDoc(combo, columna, bBlanco, 32, 11);
}

void pCargaComboParam(controls::Combo *combo, const std::string &sNumero,
                      const std::string &sPatron, int longitud, int inicio, bool bBlanco,
                      int orden, const std::optional<CondicionFuncion> &condicion)
{
    combo->Clear();
    if (bBlanco)
        combo->AddItem(QString(75, QLatin1Char(' ')));

    std::string sql = "SELECT Argumento, substr(Funcion,?,?) AS Func FROM PARAM "
                      "WHERE Numero=? AND Argumento LIKE ? ESCAPE '\\'";
    dao::Params params{dao::Value(inicio), dao::Value(longitud), dao::Value(sNumero),
                       dao::Value(likePattern(sPatron))};
    if (condicion) {
        sql += " AND substr(Funcion,?,?)=?";
        params.push_back(dao::Value(condicion->posicion));
        params.push_back(dao::Value(static_cast<int>(qs(condicion->valor).size())));
        params.push_back(dao::Value(condicion->valor));
    }
    sql += orden == 2 ? " ORDER BY Func" : " ORDER BY Argumento";

    auto rs = database().OpenRecordset(sql, params);
    const Utilitarios &util = app_state().gUtilitarios;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString func = qs(rs->field(1).toString());
        QString item = qs(util.RellenaDerecha(rs->field(0).toString(), 12))
                       + QString(5, QLatin1Char(' '));
        if (!func.left(15).trimmed().isEmpty())
            item += func;
        combo->AddItem(item);
    }
}

void pSeleccionaCombo(controls::Combo *combo, const QString &valor, int ancho)
{
    const QString buscado = valor.trimmed();
    for (int i = 0; i < combo->ListCount(); ++i) {
        combo->setListIndex(i); // raises Click, as the user's choice would
        if (combo->List(i).left(ancho).trimmed() == buscado)
            return;
    }
}
