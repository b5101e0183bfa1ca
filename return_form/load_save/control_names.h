/*
 * Gathers the text names through which the loading and the save address controls on the model, so
 * that every lookup uses one spelling. The names are kept exactly as written, including the
 * lower-case start of txtApellidoRL and txtNombreRL.
 */
#pragma once
// Names of the form's controls that the loading and the save read or write on the model,
// beyond those the box model names.

namespace loadsave::ctl {

// The Change handler of TxtRazon loads the chosen taxpayer's stored boxes.
inline constexpr const char *TxtRazon = "TxtRazon";
inline constexpr const char *TxtTelefono = "TxtTelefono";
// MkePeriodo holds the masked filing date that the period check reads; kMascaraVacia below is its
// untouched state.
inline constexpr const char *MkePeriodo = "MkePeriodo";
inline constexpr const char *TxtBaseLegal = "TxtBaseLegal";
inline constexpr const char *TxtNumOrdenF2119 = "TxtNumOrdenF2119";
inline constexpr const char *TxtNumOrdenF2305 = "TxtNumOrdenF2305";
inline constexpr const char *TxtActFijAmazonia = "TxtActFijAmazonia";
inline constexpr const char *TxtOfReg = "TxtOfReg";
inline constexpr const char *TxtFicha = "TxtFicha";
inline constexpr const char *TxtFolio = "TxtFolio";
inline constexpr const char *TxtAsiento = "TxtAsiento";
inline constexpr const char *TxtUbigeo = "TxtUbigeo";
inline constexpr const char *TxtNombreN = "TxtNombreN";
inline constexpr const char *TxtNombreA = "TxtNombreA";
inline constexpr const char *txtApellidoRL = "txtApellidoRL";
inline constexpr const char *txtNombreRL = "txtNombreRL";
inline constexpr const char *TxtNumOrdenE = "TxtNumOrdenE";
inline constexpr const char *CmbZona = "CmbZona";
inline constexpr const char *OptIngAnual = "OptIngAnual";
inline constexpr const char *OptPatrimonial = "OptPatrimonial";
inline constexpr const char *fraNOrden = "fraNOrden";
// CmdValidar starts the consistency run, and CmdCancelar is the button that Enter presses when the
// load leaves only Salir usable.
inline constexpr const char *CmdValidar = "CmdValidar";
inline constexpr const char *CmdGrabar = "CmdGrabar";
inline constexpr const char *CmdCancelar = "CmdCancelar";
inline constexpr const char *CmdZona1 = "CmdZona1";
inline constexpr const char *Label1 = "Label1";
inline constexpr const char *frame1 = "frame1";

// The empty date mask of MkePeriodo.
inline constexpr const char *kMascaraVacia = "__/__/____";

} // namespace loadsave::ctl
