/*
 * Decides how a box value is stored in a DET row and how a stored value is shown again, on top of
 * character-counting text helpers that wrap the platform's text functions. The writer uses
 * EsValorBlanco, ValorAlmacenado and IdCasilla. The reader uses TextoCasilla, which picks its
 * format through PresentacionCasilla.
 */
#include "return_form/load_save/boxes.h"

#include "return_form/box_calc/frm863_model.h"

#include "platform/format/numfmt.h"
#include "platform/format/text.h"

#include <cmath>
#include <initializer_list>

namespace loadsave {

namespace {

bool in(int n, std::initializer_list<int> list)
{
    for (int v : list) {
        if (v == n)
            return true;
    }
    return false;
}

} // namespace

std::string Recorta(std::string_view texto)
{
    // Only spaces are removed, and a text made only of blanks gives an empty string.
    const auto first = texto.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = texto.find_last_not_of(' ');
    return std::string(texto.substr(first, last - first + 1));
}

int Largo(std::string_view texto)
{
    return static_cast<int>(text::length(texto));
}

std::string Izquierda(std::string_view texto, int n)
{
    return text::left(texto, n);
}

std::string Medio(std::string_view texto, int inicio, int n)
{
    return text::mid(texto, inicio, n);
}

std::string Derecha(std::string_view texto, int n)
{
    const int largo = Largo(texto);
    // Positions count from 1: for "abcdef" with n 2, largo is 6 and Medio starts at 5, giving
    // "ef". An n equal to the length or greater returns the text unchanged.
    if (n >= largo)
        return std::string(texto);
    return Medio(texto, largo - n + 1, n);
}

bool EsValorBlanco(std::string_view valor)
{
    // A control character counts as blank only when it is the whole value; "\t\t" is not trimmed
    // by Recorta and so stores as a value.
    if (valor == "\t" || valor == "\n" || valor == "\r")
        return true;
    const std::string t = Recorta(valor);
    return t.empty() || t == "________";
}

std::string ValorAlmacenado(std::string_view casilla, std::string_view valor)
{
    static const std::string_view literales[] = {"200", "209", "211", "212", "220", "224",
                                                 "225", "226", "015", "721", "812"};
    // The literal boxes are checked first, so any minus sign in them is kept. Box 140 with a minus
    // stores "0", and every other box goes through the integer mask, which has no thousands
    // separators.
    for (std::string_view l : literales) {
        if (casilla == l)
            return std::string(valor);
    }
    if (casilla == "140" && valor.find('-') != std::string_view::npos)
        return "0";
    return numfmt::Format(valor, "###########0");
}

std::string IdCasilla(std::string_view casilla)
{
    // The number is compared rather than the text, so any spelling that Val reads as 180 gives
    // "05".
    return numfmt::Val(casilla) == 180 ? "05" : "01";
}

Presentacion PresentacionCasilla(int c)
{
    // A stored amount shows again as the calculation and the box input showed it.
    if (boxcalc::Frm863Model::isDeduction(c))
        return Presentacion::Deduccion;
    // Reached only when the box is not a deduction, so a box that belongs to both groups shows as
    // a deduction.
    if (boxcalc::Frm863Model::isSigned(c))
        return Presentacion::ConSigno;
    if (in(c, {208, 231, 232}))
        return Presentacion::Documento;
    if (in(c, {209, 211, 212, 225, 226}))
        return Presentacion::Literal;
    return Presentacion::Importe;
}

std::string TextoCasilla(int casilla, std::string_view valor)
{
    const Presentacion p = PresentacionCasilla(casilla);
    // Literal boxes return before the blank test, so stored blanks in them are kept as they are.
    if (p == Presentacion::Literal)
        return std::string(valor);
    if (Recorta(valor).empty())
        return {};
    // A stored text that is no number has nothing to format; it shows as it is.
    const auto numero = numfmt::CDbl(valor);
    if (!numero)
        return std::string(valor);
    switch (p) {
    case Presentacion::Deduccion:
        // No balance in the taxpayer's favour: its calculation writes a plain 0.
        if (casilla == 138 && *numero == 0)
            return "0";
        // The sign is dropped before the parentheses are added, so 1500 and -1500 both show as
        // (1,500).
        return numfmt::Format(std::fabs(*numero), "(###,###,###,##0)");
    case Presentacion::ConSigno:
        return numfmt::Format(*numero, "###,###,###,##0;(###,###,###,##0)");
    case Presentacion::Documento: return numfmt::Format(std::fabs(*numero), "########");
    default: return numfmt::Format(*numero, "###,###,###,##0");
    }
}

} // namespace loadsave
