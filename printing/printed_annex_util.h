#pragma once
// Small helpers the annex pages of the printout share.

#include "printing/imprep.h"
#include "printing/report_markup.h"

#include "platform/format/text.h"
#include "platform/dao/dao.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

#include <string>
#include <string_view>

namespace printing::annex {

inline dao::Database &baseDatos()
{
    if (!app_state().gdbBase)
        throw dao::DaoError(dao::errCouldNotOpen, "No hay una base de datos abierta.");
    return *app_state().gdbBase;
}

// Right-justified (RellenaIzquierda) and left-justified (RellenaDerecha) to `ancho`.
inline std::string izquierda(std::string_view texto, int ancho)
{
    return app_state().gUtilitarios.RellenaIzquierda(texto, ancho);
}

inline std::string derecha(std::string_view texto, int ancho)
{
    return app_state().gUtilitarios.RellenaDerecha(texto, ancho);
}

inline std::string textOf(const dao::Value &value)
{
    return value.isNull() ? std::string() : value.toString();
}

// A column the page prints as text: a Null there stops the printout as the platform did,
// through the report driver's error box.
inline std::string requiredText(const dao::Value &value)
{
    if (value.isNull())
        throw markup::ReportError(94, "Uso no válido de Null");
    return value.toString();
}

// A stored date ("yyyy-mm-dd hh:mm:ss") as "dd/mm/yyyy"; anything else unchanged.
inline std::string fechaDMA(const std::string &fecha)
{
    if (fecha.size() < 10 || fecha[4] != '-' || fecha[7] != '-')
        return fecha;
    return fecha.substr(8, 2) + "/" + fecha.substr(5, 2) + "/" + fecha.substr(0, 4);
}

// The return filter of ImpRep with the RUC trimmed, as the pages that trim it need.
inline dao::Params filtroParamsRucRecortado(const ImpRep &r)
{
    dao::Params params{dao::Value(text::trim(r.gsRuc)), dao::Value(r.gsPeriodo),
                       dao::Value(r.gsFormulario)};
    if (r.gbHistorico)
        params.emplace_back(r.gsCorrel);
    return params;
}

} // namespace printing::annex
