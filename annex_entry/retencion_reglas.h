#pragma once
// The checks, the rate, the retention and the row of the retention on profit distribution
// entry (frmRetDistribucionUtil), without widgets.

#include "annex_entry/anexo_reglas.h"

namespace anexo {

struct DatosRetencion {
    std::string sEntrada; // chosen document type entry
    std::string sNumDoc;
    Persona persona;
    std::string sFecDist; // masked box texts, "__/__/____" when empty
    std::string sFecPago;
    std::string sBase;      // taxable base as the box shows it
    std::string sRetencion; // retention as the box shows it
};

// The rate of PARAM 916 in force for the tax year, at four decimals; 0 without rows.
double fTasaRetencion();
// The retention shown for a base text: "" for an empty base.
std::string fRetencion(const std::string &sBase, double cTasaRetencion);

// The completion checks of the two date boxes: "" when the text is incomplete or passes.
std::string fFallaFechaAcuerdo(const std::string &sFecha);
std::string fFallaFechaPago(const std::string &sFecha);

Resultado fValidaRetencion(const DatosRetencion &d);
Claves fClavesRetencion(const DatosRetencion &d);
bool ExisteRetencion(const std::string &sRuc, const DatosRetencion &d);
void GrabarRetencion(const std::string &sRuc, const DatosRetencion &d);

} // namespace anexo
