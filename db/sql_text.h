#pragma once
// SQL text put together from literals and the names of db/names.h, so that each table is named
// once: sqlText("SELECT * FROM ", table::TMPDET, " WHERE casilla=?").

#include "db/names.h"

#include <string>
#include <string_view>

namespace db {

template<typename... Parts>
std::string sqlText(const Parts &...parts)
{
    std::string text;
    text.reserve((std::string_view(parts).size() + ...));
    (text.append(std::string_view(parts)), ...);
    return text;
}

} // namespace db
