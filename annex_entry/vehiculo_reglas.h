#pragma once
// The vehicles of categories A2, A3 and A4 (TMPF863VEHIC): checks and store of one vehicle.

#include "annex_entry/anexo_reglas.h"

namespace anexo {

struct DatosVehiculo {
    int iCategoria = -1; // option 0 "A2", 1 "A3", 2 "A4"; -1 none
    std::string sPlaca;
    std::string sMarca;
    std::string sAnho; // masked box text, "____" when untouched
    std::string sPorcentaje;
};

std::string fCategoria(int iCategoria);
Resultado fValidaVehiculo(const DatosVehiculo &d);
bool ExisteVehiculo(const std::string &sRuc, const DatosVehiculo &d);
void GrabarVehiculo(const std::string &sRuc, const DatosVehiculo &d);

} // namespace anexo
