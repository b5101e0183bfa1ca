#pragma once
// How one box value is stored as a DET row and shown again: the blank rule, the text that
// i_valor receives, idcasilla, and the display text of a stored amount. Pure functions, so
// that the writer and the reader of the return form share one definition.

#include <string>
#include <string_view>

namespace loadsave {

// A value that stores nothing: empty or blanks, exactly one TAB, LF or CR, or the untouched
// date mask "________".
bool EsValorBlanco(std::string_view valor);

// i_valor of the row of `casilla` (three digits): the value unchanged for the texts kept
// as typed (200, 209, 211, 212, 220, 224, 225, 226, 015, 721, 812); "0" for box 140 holding
// a minus sign (its signed value travels as box 142); otherwise "###########0".
std::string ValorAlmacenado(std::string_view casilla, std::string_view valor);

// "05" for box 180 (the amount paid), "01" for every other box.
std::string IdCasilla(std::string_view casilla);

// How the reader shows a stored value in a box of the box list.
enum class Presentacion {
    Deduccion, // absolute value, "(###,###,###,##0)"
    ConSigno,  // "###,###,###,##0;(###,###,###,##0)"
    Documento, // absolute value, "########" (0 shows empty)
    Literal,   // as stored
    Importe,   // "###,###,###,##0"
};
Presentacion PresentacionCasilla(int casilla);

// The box text for a stored value. An empty value shows empty in every group.
std::string TextoCasilla(int casilla, std::string_view valor);

// Characters (not bytes) of a UTF-8 text, as the platform's Left, Mid and Len count them.
std::string Izquierda(std::string_view texto, int n);
std::string Medio(std::string_view texto, int inicio, int n); // inicio from 1
std::string Derecha(std::string_view texto, int n);
int Largo(std::string_view texto);
// Blanks only, as the platform's Trim.
std::string Recorta(std::string_view texto);

} // namespace loadsave
