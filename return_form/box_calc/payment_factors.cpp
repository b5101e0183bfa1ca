/*
 * Turns the monthly price indexes stored as PARAM rows into the factors that adjust payments:
 * AjusteInflacion decides from the texts of boxes 481 and 483 whether any adjustment applies,
 * IndiceMes reads one month's index and IndicesAnio a whole year's, FactorIndice divides
 * December's index by a month's, and FactorPago chains these for a single month.
 */
#include "return_form/box_calc/payment_factors.h"

#include "db/names.h"
#include "platform/dao/dao.h"
#include "platform/format/numfmt.h"

#include <cmath>

namespace boxcalc {

bool AjusteInflacion(std::string_view text481, std::string_view text483)
{
    return numfmt::BoxAmount(text481) > 0 || std::fabs(numfmt::BoxAmount(text483)) > 0;
}

double FactorIndice(std::string_view gsFactorDic, std::string_view funcionMes)
{
    const double mes = numfmt::Val(funcionMes);
    // A month whose index reads 0 yields factor 0 instead of a division.
    if (mes == 0)
        return 0;
    // Example: gsFactorDic 1.2345 over a month index of 1.1 gives 1.12227..., rounded to 1.122.
    return numfmt::RoundDecimal(numfmt::Val(gsFactorDic) / mes, 3);
}

std::optional<std::string> IndiceMes(dao::Database &db, std::string_view perPag)
{
    auto rs
        = db.OpenRecordset("SELECT argumento, funcion FROM PARAM WHERE numero=? AND ARGUMENTO=?",
                           {dao::Value(db::param::indicePrecios), dao::Value(perPag)});
    if (rs->EOF_())
        return std::nullopt;
    return rs->field(1).toString();
}

std::map<std::string, std::string> IndicesAnio(dao::Database &db, std::string_view anio)
{
    std::map<std::string, std::string> indices;
    auto rs = db.OpenRecordset(
        "SELECT argumento, funcion FROM PARAM WHERE numero=? AND ARGUMENTO>=?"
        " AND ARGUMENTO<=?",
        {dao::Value(db::param::indicePrecios), dao::Value(std::string(anio) + "01"),
         dao::Value(std::string(anio) + "12")});
    for (; !rs->EOF_(); rs->MoveNext()) {
        // The first row of a month is the one that counts.
        indices.emplace(rs->field(0).toString(), rs->field(1).toString());
    }
    return indices;
}

double FactorPago(dao::Database &db, bool ajustado, std::string_view gsFactorDic,
                  std::string_view anio, std::string_view perPag)
{
    // Example: with anio 2003, perPag 200401 has prefix 2004 and gets factor 1.
    if (!ajustado || perPag.substr(0, 4) != anio)
        return 1;
    const auto funcion = IndiceMes(db, perPag);
    return funcion ? FactorIndice(gsFactorDic, *funcion) : 0;
}

} // namespace boxcalc
