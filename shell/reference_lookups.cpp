// Reference look-ups on PARAM and the document number check.
// Funcion is read by fixed character positions, counted from 1.

#include "shell/data_helpers.h"

#include "db/names.h"
#include "platform/format/text.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

#include <QString>

#include <algorithm>

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Characters start..start+length-1 of the text (1-based), as the engine's Mid reads them.
QString mid(const QString &text, int start, int length)
{
    // A start below 1 or a non-positive length gives an empty result. QString::mid cuts a length
    // that runs past the end.
    if (start < 1 || length <= 0)
        return {};
    return text.mid(start - 1, length);
}

std::string midText(const std::string &text, int start, int length)
{
    // Goes through QString, so positions count characters rather than UTF-8 bytes.
    return mid(qs(text), start, length).toStdString();
}

// Blanks only, as the engine's Trim.
std::optional<std::string> funcionRow(std::string_view numero, const std::string &argumento)
{
    // Only the first matching row is read; the result is nullopt when there is none.
    auto rs = baseDatos().OpenRecordset("SELECT Funcion FROM PARAM WHERE Numero=? AND Argumento=?",
                                        {dao::Value(numero), dao::Value(argumento)});
    if (rs->EOF_())
        return std::nullopt;
    return rs->field(0).toString();
}

std::string funcionOf(std::string_view numero, const std::string &argumento)
{
    // A missing row reads as an empty Funcion, so the name functions below return an empty string.
    return funcionRow(numero, argumento).value_or(std::string());
}

std::string nombre(std::string_view numero, const std::string &argumento, int longitud)
{
    // The first longitud characters of Funcion, with blanks trimmed.
    return text::trim(midText(funcionOf(numero, argumento), 1, longitud));
}

} // namespace

std::string fNombreDepartamento(const std::string &sUbigeo)
{
    // For ubigeo "150101", this looks up department "15"; the province uses "1501" and the
    // district the whole code.
    return nombre(db::param::departamentos, midText(sUbigeo, 1, 2), 25);
}

std::string fNombreProvincia(const std::string &sUbigeo)
{
    return nombre(db::param::provincias, midText(sUbigeo, 1, 4), 30);
}

std::string fNombreDistrito(const std::string &sUbigeo)
{
    return nombre(db::param::distritos, sUbigeo, 30);
}

std::string fParametro(std::string_view sNumero, const std::string &sArgumento, int longitud,
                       int inicio)
{
    // Unlike the name functions, the extract is returned untrimmed. An absent row gives an empty
    // string.
    return midText(funcionOf(sNumero, sArgumento), inicio, longitud);
}

namespace {

// Characters start..start+length-1 of Funcion (1-based), as the engine's Mid reads them.
std::u32string midChars(const std::u32string &funcion, int start, int length)
{
    // Counts code points. A start past the end gives an empty result, and substr cuts a length
    // that overruns.
    if (start < 1 || length <= 0 || static_cast<size_t>(start - 1) >= funcion.size())
        return {};
    return funcion.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

bool tipoUsable(const std::u32string *funcion, int columna)
{
    // No type gives false. A columna of 0 or less accepts any type that was found; otherwise
    // Funcion must hold '1' at that position.
    return funcion && (columna <= 0 || midChars(*funcion, columna, 1) == U"1");
}

// "06" and "6" both name the RUC; "" when type or number is blank.
std::string argumentoDocumento(const std::string &sTipoDoc, const std::string &sNumDoc)
{
    const std::string tipo = text::trim(sTipoDoc);
    if (tipo.empty() || text::trimView(sNumDoc).empty())
        return {};
    // Plain digits, the usual case, read as their number without a conversion.
    if (tipo.size() <= 15
        && std::all_of(tipo.begin(), tipo.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Leading zeros are dropped: "06" gives "6" and "000" gives "0".
        const size_t cifra = tipo.find_first_not_of('0');
        return cifra == std::string::npos ? std::string("0") : tipo.substr(cifra);
    }
    // Types containing other characters, or more than 15 digits, go through Val and NumberText
    // instead.
    return numfmt::NumberText(numfmt::Val(tipo));
}

} // namespace

TiposDocumento::Regla TiposDocumento::reglaDe(const std::u32string &funcion)
{
    auto valor = [&](int inicio, int largo) {
        return numfmt::Val(
            QString::fromStdU32String(midChars(funcion, inicio, largo)).toStdString());
    };
    Regla r;
    r.funcion = funcion;
    // Characters 46 and 47 give the length, 128 whether only digits are allowed, and 130 whether
    // the length must be exact.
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
    const auto caracteres = static_cast<int>(text::length(numero));
    // With largo 8, an exact rule accepts only 8 characters; otherwise 0 to 8 are accepted.
    const bool largoBien = regla->largoExacto ? caracteres == regla->largo
                                              : caracteres <= regla->largo;

    const Utilitarios &util = app_state().gUtilitarios;
    const bool caracteresBien = regla->soloDigitos ? util.EsNumerico(sNumDoc, 0, 0, 0)
                                                   : util.EsAlfanumerico(sNumDoc, 0, 0);
    return largoBien && caracteresBien;
}

std::string claveArgumento(std::string argumento)
{
    // Only ASCII letters are upper-cased, so keys built and looked up through this function match
    // regardless of their case.
    for (char &c : argumento) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return argumento;
}

} // namespace

bool fExisteTipoDoc(const std::string &sTipoDoc, int columna)
{
    // Looks the type up as typed, trimmed only. Unlike fValidaDocumento, leading zeros are not
    // dropped here.
    const std::optional<std::string> funcion = funcionRow(db::param::tiposDocumento,
                                                          text::trim(sTipoDoc));
    const std::u32string leida = funcion ? qs(*funcion).toStdU32String() : std::u32string();
    return tipoUsable(funcion ? &leida : nullptr, columna);
}

bool fValidaDocumento(const std::string &sTipoDoc, const std::string &sNumDoc)
{
    const std::string argumento = argumentoDocumento(sTipoDoc, sNumDoc);
    // A blank type or number fails before any query is made.
    if (argumento.empty())
        return false;
    const std::optional<std::string> funcion = funcionRow(db::param::tiposDocumento, argumento);
    if (!funcion)
        return false;
    const TiposDocumento::Regla regla = TiposDocumento::reglaDe(qs(*funcion).toStdU32String());
    return documentoValido(&regla, sNumDoc);
}

TiposDocumento TiposDocumento::leer()
{
    TiposDocumento tipos;
    // One query loads every document type, so the member checks below need no database.
    auto rs = baseDatos().OpenRecordset("SELECT Argumento, Funcion FROM PARAM WHERE Numero=?",
                                        {dao::Value(db::param::tiposDocumento)});
    for (; !rs->EOF_(); rs->MoveNext())
        tipos.m_regla.emplace(claveArgumento(rs->field(0).toString()),
                              reglaDe(qs(rs->field(1).toString()).toStdU32String()));
    return tipos;
}

const TiposDocumento::Regla *TiposDocumento::regla(const std::string &argumento) const
{
    const auto it = m_regla.find(claveArgumento(argumento));
    // Returns nullptr for an unknown type; tipoUsable and documentoValido then return false.
    return it == m_regla.end() ? nullptr : &it->second;
}

bool TiposDocumento::fExisteTipoDoc(const std::string &sTipoDoc, int columna) const
{
    // The same test as the free fExisteTipoDoc, but run on the loaded rules, with the key
    // upper-cased by regla.
    const Regla *r = regla(text::trim(sTipoDoc));
    return tipoUsable(r ? &r->funcion : nullptr, columna);
}

bool TiposDocumento::fValidaDocumento(const std::string &sTipoDoc,
                                      const std::string &sNumDoc) const
{
    const std::string argumento = argumentoDocumento(sTipoDoc, sNumDoc);
    // Normalises the type the same way as the free version. An unknown type fails through the null
    // rule.
    return !argumento.empty() && documentoValido(regla(argumento), sNumDoc);
}
