#pragma once
// The checks and the person columns that both text imports share.

#include "platform/dao/dao.h"
#include "shell/shared_helpers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imports {

inline constexpr char kYaExiste[]
    = "Ya existe el tipo y número de documento. Se está actualizando el existente";
inline constexpr char kTipoEnBlanco[] = "El tipo de documento está en blanco";
inline constexpr char kTipoInvalido[] = "El tipo de documento no es válido.";

// The numeric value of field 1, held where a huge number would not fit.
long long fTipo(const std::string &campo);

using Falla = std::function<void(const std::string &)>;

// Document number: empty, not fitting the type, a RUC with a bad check digit.
void pValidaNumero(const TiposDocumento &tipos, const std::vector<std::string> &f, long long tipo,
                   const Falla &falla);
// Names or company name as the type and the indicator ask for.
void pValidaNombres(const std::vector<std::string> &f, long long tipo, const Falla &falla);

// Column values of a row, by column name. The names carry their lengths, so that the written
// columns are matched against a statement made before without measuring them again.
using Columnas = std::vector<std::pair<std::string_view, dao::Value>>;
// tipo_des and the name columns of an accepted record (fields 3 to 7), added to `columnas`.
void pAsignaNombres(Columnas &columnas, const std::vector<std::string> &f, long long tipo);
// Adds a row of the key and the other columns, or sets only the other columns of the row
// `rowid` when there is one.
void pGrabaFila(dao::Database &db, std::string_view tabla, std::optional<std::int64_t> rowid,
                Columnas clave, Columnas resto);

} // namespace imports
