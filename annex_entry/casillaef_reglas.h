#pragma once
// The detail lines of the financial-statement boxes 301, 304, 335 and 337 (TMPF863CASEF):
// the checks and the store of one line (frmAsisCasillasEFIng) and the box total
// (frmAsisCasillasEF), without widgets.

#include "annex_entry/anexo_reglas.h"

namespace anexo {

inline constexpr const char *kConsolidado = "CONSOLIDADO SALDOS MENORES A 3 UIT";
inline constexpr const char *kNumeroConsolidado = "000000000000";

struct DatosDetalle {
    std::string sEntrada; // chosen document type entry
    std::string sNumDoc;
    Persona persona;
    std::string sSaldo;
};

// The UIT of the latest year up to the tax year (PARAM 404) as a plain number; "" without
// rows.
std::string fUITAnual();
Resultado fValidaDetalle(const DatosDetalle &d, const std::string &sUIT);
bool ExisteDetalle(const std::string &sRuc, const std::string &sCasilla, const DatosDetalle &d);
void GrabarDetalle(const std::string &sRuc, const std::string &sCasilla, const DatosDetalle &d);

// The lines of the box: the record source of the list, and their total as the list and the
// box show it ("" when the box has no lines).
Seleccion fLineasCasilla(const std::string &sRuc, const std::string &sCasilla);
std::string fTotalCasilla(const std::string &sRuc, const std::string &sCasilla);
// Removes one line; the type is the stored number.
void EliminarDetalle(const std::string &sRuc, const std::string &sCasilla,
                     const std::string &sTipoDoc, const std::string &sNumDoc);

} // namespace anexo
