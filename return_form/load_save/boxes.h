#pragma once
// How one box value is stored as a DET row and shown again: the blank rule, the text that
// i_valor receives, idcasilla, and the display text of a stored amount. Pure functions, so
// that the writer and the reader of the return form share one definition.

#include "return_form/box_calc/control_names.h"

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

// The answers stored as coded boxes, "1" for Si and "0" for No, in the order in which an
// opening selects them again: each is read when its turn comes, as an earlier answer's
// handling may change it. `amazonia`: an answer of the Amazon-region page, stored only while
// the page shows.
struct RespuestaCodificada {
    const char *opcion;
    int casilla;
    bool amazonia;
};
inline constexpr RespuestaCodificada kRespuestasCodificadas[] = {
    {boxcalc::ctl::OptTipoCont, 803, false},    {boxcalc::ctl::OptIngAnual, 808, false},
    {boxcalc::ctl::OptConvEstab, 804, false},   {boxcalc::ctl::OptAgraria, 802, false},
    {boxcalc::ctl::OptDomiciliado, 807, false}, {boxcalc::ctl::OptLeyAmazonia, 810, true},
    {boxcalc::ctl::OptUbicAmazonia, 809, true}, {boxcalc::ctl::OptDomFiscal, 860, true},
    {boxcalc::ctl::OptZona, 811, true},         {boxcalc::ctl::OptRectifica, 805, false},
};

// The text fields stored as coded boxes, which a new taxpayer's return starts empty.
// `amazonia` as above; `largo`: the characters stored as typed, where 0 stores the whole text
// without its blanks.
struct CampoCodificado {
    const char *campo;
    int casilla;
    bool amazonia = false;
    int largo = 0;
};
inline constexpr CampoCodificado kCamposCodificados[] = {
    {boxcalc::ctl::TxtTelefono, 28},
    {boxcalc::ctl::TxtBaseLegal, 210},
    {boxcalc::ctl::TxtNumOrdenF2119, 220},
    {boxcalc::ctl::TxtNumOrdenF2305, 224},
    {boxcalc::ctl::TxtUbigeo, 812, true},
    {boxcalc::ctl::TxtOfReg, 280, true},
    {boxcalc::ctl::TxtFicha, 281, true},
    {boxcalc::ctl::TxtFolio, 282, true},
    {boxcalc::ctl::TxtAsiento, 283, true},
    {boxcalc::ctl::TxtActFijAmazonia, 223, true},
    {boxcalc::ctl::TxtNombreA, 815, false, 15},
    {boxcalc::ctl::TxtNombreN, 814, false, 15},
    {boxcalc::ctl::txtApellidoRL, 817, false, 15},
    {boxcalc::ctl::txtNombreRL, 818, false, 15},
};

// Characters (not bytes) of a UTF-8 text, as the platform's Left, Mid and Len count them.
std::string Izquierda(std::string_view texto, int n);
std::string Medio(std::string_view texto, int inicio, int n); // inicio from 1
std::string Derecha(std::string_view texto, int n);
int Largo(std::string_view texto);
// Blanks only, as the platform's Trim.
std::string Recorta(std::string_view texto);

} // namespace loadsave
