// Reference look-ups on PARAM and the document number check.
// Funcion is read by fixed character positions, counted from 1.

#include "shell/data_helpers.h"

#include "platform/format/text.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

#include <QString>

namespace {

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
    auto rs = baseDatos().OpenRecordset("SELECT Funcion FROM PARAM WHERE Numero=? AND Argumento=?",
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

bool fExisteTipoDoc(const std::string &sTipoDoc, int columna)
{
    const std::optional<std::string> funcion = funcionRow("044", text::trim(sTipoDoc));
    if (!funcion)
        return false;
    return columna <= 0 || midText(*funcion, columna, 1) == "1";
}

bool fValidaDocumento(const std::string &sTipoDoc, const std::string &sNumDoc)
{
    const std::string tipo = text::trim(sTipoDoc);
    const std::string numero = text::trim(sNumDoc);
    if (tipo.empty() || numero.empty())
        return false;
    // "06" and "6" both name the RUC.
    const std::string argumento = numfmt::NumberText(numfmt::Val(tipo));
    const std::optional<std::string> funcion = funcionRow("044", argumento);
    if (!funcion)
        return false;

    const int largo = static_cast<int>(numfmt::Val(midText(*funcion, 46, 2)));
    const int caracteres = static_cast<int>(qs(numero).size());
    const bool largoExacto = numfmt::Val(midText(*funcion, 130, 1)) != 0;
    const bool largoBien = largoExacto ? caracteres == largo : caracteres <= largo;

    const Utilitarios &util = app_state().gUtilitarios;
    const bool soloDigitos = numfmt::Val(midText(*funcion, 128, 1)) != 0;
    const bool caracteresBien = soloDigitos ? util.EsNumerico(sNumDoc, 0, 0, 0)
                                            : util.EsAlfanumerico(sNumDoc, 0, 0);
    return largoBien && caracteresBien;
}
