#pragma once
// The agrarian filing date typed in the masked box "##/##/####" (day, month, year).

#include <string_view>

namespace consistency {

// The empty mask as the date box shows it.
inline constexpr std::string_view kFechaVacia = "__/__/____";

// The period test of the filing date: fully typed, yyyymmdd from "20030101" to "20033112"
// compared as text, month 1 to 12. The day is deliberately not tested (31/02/2003 passes).
bool ValidaPeriodo(std::string_view mkePeriodo);

// A real calendar date written "dd/mm/yyyy" (the system's date format).
bool EsFecha(std::string_view text);

} // namespace consistency
