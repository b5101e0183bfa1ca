#pragma once
// The monthly price-index factors of the payments on account and the additional advance
// payments. The box totals of 128 and 126 and the save compute them by the same rule.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dao {
class Database;
}

namespace boxcalc {

// The payments are adjusted when box 481 reads above 0 or box 483 reads other than 0, both
// read as box amounts.
bool AjusteInflacion(std::string_view text481, std::string_view text483);

// December's index over the month's index, taken as a decimal of 15 significant digits and
// rounded to three decimals, halves away from zero. An index that reads 0 gives 0: such a
// month is treated as one without an index, never divided by.
double FactorIndice(std::string_view gsFactorDic, std::string_view funcionMes);

// The Funcion of the first PARAM 975 row of the month ("yyyymm"); nullopt without a row.
std::optional<std::string> IndiceMes(dao::Database &db, std::string_view perPag);

// The Funcion of the first PARAM 975 row of each month of the tax year, by Argumento.
std::map<std::string, std::string> IndicesAnio(dao::Database &db, std::string_view anio);

// The factor of one month: 1 unless adjusted; 1 for a month after the tax year; otherwise
// FactorIndice of the month's row, 0 without a row.
double FactorPago(dao::Database &db, bool ajustado, std::string_view gsFactorDic,
                  std::string_view anio, std::string_view perPag);

} // namespace boxcalc
