/*
 * Checks and stores one vehicle in TMPF863VEHIC, keyed by RUC, category code and plate. fCategoria
 * turns the option index into the code that the key uses. fValidaVehiculo checks the typed texts,
 * and GrabarVehiculo stores untouched optional boxes as empty text.
 */
#include "annex_entry/vehiculo_reglas.h"

#include "db/names.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

namespace anexo {

namespace {

Claves fClaves(const DatosVehiculo &d)
{
    return {{"cod_categ", TipoClave::Texto, fCategoria(d.iCategoria)},
            {"des_placa", TipoClave::Texto, d.sPlaca}};
}

} // namespace

std::string fCategoria(int iCategoria)
{
    static const char *categorias[] = {"A2", "A3", "A4"};
    // Only 0, 1 and 2 map to a code; any other index, including -1 for no choice, gives "".
    return iCategoria >= 0 && iCategoria <= 2 ? categorias[iCategoria] : "";
}

Resultado fValidaVehiculo(const DatosVehiculo &d)
{
    // This failure names no box.
    if (d.iCategoria < 0)
        return Falla{"Debe Seleccionar la Categoría del Vehículo.", ""};
    if (fVacio(d.sPlaca))
        return Falla{"Debe Ingresar la placa del Vehículo", "txtPlaca"};
    if (fVacio(d.sMarca))
        return Falla{"Debe Ingresar la marca del Vehículo", "txtMarca"};
    // The year is optional: the untouched mask "____" skips the check. Any other text must be
    // numeric and from 1800 to 2003 inclusive.
    if (d.sAnho != "____") {
        const double anho = numfmt::Val(d.sAnho);
        if (!app_state().gUtilitarios.EsNumerico(d.sAnho, 0, 0, 0) || anho < 1800 || anho > 2003)
            return Falla{"El año de Adquisición no es válido.", "MkeAnho"};
    }
    if (!fVacio(d.sPorcentaje)) {
        const double porcentaje = numfmt::Val(d.sPorcentaje);
        // An empty percentage is allowed; otherwise "0" and "100.5" fail and "100" passes.
        if (porcentaje <= 0 || porcentaje > 100)
            return Falla{"El porcentaje de Depreciación debe ser mayor que 0 y menor o igual "
                         "a 100%.",
                         "txtSaldo"};
    }
    return std::nullopt;
}

bool ExisteVehiculo(const std::string &sRuc, const DatosVehiculo &d)
{
    return fExisteFila(db::table::TMPF863VEHIC, sRuc, fClaves(d));
}

void GrabarVehiculo(const std::string &sRuc, const DatosVehiculo &d)
{
    fGrabaFila(db::table::TMPF863VEHIC, sRuc, fClaves(d), [&](dao::Recordset &rs) {
        rs.setField("des_marca", dao::Value(d.sMarca));
        // Stores the untouched mask as empty text rather than "____".
        rs.setField("anho_adquisic", dao::Value(d.sAnho == "____" ? std::string() : d.sAnho));
        rs.setField("por_deprec",
                    dao::Value(fVacio(d.sPorcentaje) ? std::string() : d.sPorcentaje));
    });
}

} // namespace anexo
