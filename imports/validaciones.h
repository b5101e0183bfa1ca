#pragma once
// The checks and the person columns that both text imports share.

#include "platform/dao/dao.h"

#include <functional>
#include <string>
#include <vector>

namespace imports {

inline constexpr char kYaExiste[] =
    "Ya existe el tipo y número de documento. Se está actualizando el existente";
inline constexpr char kTipoEnBlanco[] = "El tipo de documento está en blanco";
inline constexpr char kTipoInvalido[] = "El tipo de documento no es válido.";

// The numeric value of field 1, held where a huge number would not fit.
long long fTipo(const std::string &campo);

using Falla = std::function<void(const std::string &)>;

// Document number: empty, not fitting the type, a RUC with a bad check digit.
void pValidaNumero(const std::vector<std::string> &f, long long tipo, const Falla &falla);
// Names or company name as the type and the indicator ask for.
void pValidaNombres(const std::vector<std::string> &f, long long tipo, const Falla &falla);
// Sets tipo_des and the name columns of an accepted record (fields 3 to 7).
void pAsignaNombres(dao::Recordset &rs, const std::vector<std::string> &f, long long tipo);

} // namespace imports
