/*
 * Declares one inline constexpr string per control name, each equal to its own identifier, so a
 * single definition is shared by every translation unit. The names serve as keys into the model's
 * control map together with an integer index. Tab controls use the page number, option pairs use
 * indices 0 and 1, and TxtTotalPatGen is written at index -1. Adding a control means adding a
 * constant here before any engine can name it.
 */
#pragma once
// Names of the return form's controls that its engines read or write on the model, so that a
// misspelling fails to compile: the box model, the rules, the opening and the save name them
// from here.

namespace boxcalc::ctl {
inline constexpr const char *TxtValor = "TxtValor"; // focus target of a box
// Pages are addressed by index through setTab and setTabVisible; e.g. reglaPerdidas shows or hides
// page 2 of SSTab4 from box 108, and the RUC checks switch SSTab1 to page 5.
inline constexpr const char *SSTab1 = "SSTab1";
inline constexpr const char *SSTab2 = "SSTab2";
inline constexpr const char *SSTab3 = "SSTab3";
inline constexpr const char *SSTab4 = "SSTab4";
inline constexpr const char *SSTab5 = "SSTab5";
// RucDeclaracion reads CmbRuc when iAccion is 0 and TxtNumRuc otherwise, keeping the first 11
// characters, trimmed.
inline constexpr const char *CmbRuc = "CmbRuc";
inline constexpr const char *TxtNumRuc = "TxtNumRuc";
// pTotalPatrimonial writes the sum of boxes 840 to 852 here, at index -1, with an 18-digit
// picture.
inline constexpr const char *TxtTotalPatGen = "TxtTotalPatGen";
// validaRucCasilla226 checks box 226 only when this control's text begins with "06".
inline constexpr const char *cboTipDocRepLegal = "cboTipDocRepLegal";
// For the Opt names, selectOption creates indices 0 and 1 and clears every other selected index,
// so at most one element of a pair stays selected.
inline constexpr const char *OptRectifica = "OptRectifica";
inline constexpr const char *OptAgraria = "OptAgraria";
inline constexpr const char *OptTipoCont = "OptTipoCont";
inline constexpr const char *OptConvEstab = "OptConvEstab";
inline constexpr const char *OptDomiciliado = "OptDomiciliado";
inline constexpr const char *OptLeyAmazonia = "OptLeyAmazonia";
inline constexpr const char *OptUbicAmazonia = "OptUbicAmazonia";
inline constexpr const char *OptDomFiscal = "OptDomFiscal";
inline constexpr const char *OptZona = "OptZona";
inline constexpr const char *TxtRazon = "TxtRazon";
inline constexpr const char *TxtTelefono = "TxtTelefono";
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
inline constexpr const char *CmdValidar = "CmdValidar";
inline constexpr const char *CmdGrabar = "CmdGrabar";
inline constexpr const char *CmdCancelar = "CmdCancelar";
inline constexpr const char *CmdZona1 = "CmdZona1";
inline constexpr const char *Label1 = "Label1";
inline constexpr const char *frame1 = "frame1";
inline constexpr const char *Frame19 = "Frame19";
inline constexpr const char *Frame21 = "Frame21";

// The empty date mask of MkePeriodo.
inline constexpr const char *kMascaraVacia = "__/__/____";

} // namespace boxcalc::ctl
