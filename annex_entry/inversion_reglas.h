#pragma once
// The investments abroad (TMPF863INVEXT): checks and store of one investment.

#include "annex_entry/anexo_reglas.h"

namespace anexo {

struct DatosInversion {
    std::string sEmpresa;
    std::string sEntradaPais; // chosen list entries
    std::string sEntradaVinc;
    std::string sEntradaOper;
    bool bPorcentajeHabilitado = false;
    std::string sPorcentaje;
    std::string sSaldo;
};

Resultado fValidaInversion(const DatosInversion &d);
bool ExisteInversion(const std::string &sRuc, const DatosInversion &d);
void GrabarInversion(const std::string &sRuc, const DatosInversion &d);

} // namespace anexo
