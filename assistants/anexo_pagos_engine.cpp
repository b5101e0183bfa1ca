/*
 * Maps the payment screens' row indexes to month keys and moves each month's amounts between a
 * screen and TMPACTA. A TMPACTA row holds per_pag, the four amounts, the assistant kind and a
 * factor. Factores builds one factor per screen row, CargarMes reads one month into display text,
 * and Grabar replaces every row of the kind in one transaction, taking each factor from the map
 * Factores built. Amounts are stored as whole numbers without separators and read back with
 * thousands separators.
 */
#include "assistants/anexo_pagos_engine.h"

#include "platform/format/numfmt.h"
#include "return_form/box_calc/payment_factors.h"
#include "db/sql_text.h"

#include <stdexcept>

namespace asistentes {

namespace {

bool blank(const std::string &text)
{
    // Only spaces count as blank, so an empty string is blank but a tab is not.
    return text.find_first_not_of(' ') == std::string::npos;
}

// A cell's amount as stored: " " when blank, else the whole number without separators.
std::string montoGrabado(const std::string &text)
{
    if (blank(text))
        return " ";
    // Example: the cell text "1,234" is stored as "1234".
    return numfmt::Format(numfmt::BoxAmount(text), "#########0");
}

std::string montoMostrado(const dao::Value &value)
{
    return numfmt::Format(std::string_view(value.toString()), "#,###,###,##0");
}

} // namespace

std::string fPerPagMes(int index, const std::string &gsPeriodo)
{
    // With gsPeriodo "2003", index 16 gives year 2004 and month 4, so "200404", while index 12
    // stays "200312".
    const int anio = static_cast<int>(numfmt::Val(gsPeriodo)) + (index > 12 ? 1 : 0);
    const int mes = index > 12 ? index - 12 : index;
    return numfmt::ZeroPad(anio, 4) + numfmt::ZeroPad(mes, 2);
}

std::string fEtiquetaMes(int index, const std::string &gsPeriodo)
{
    const std::string perPag = fPerPagMes(index, gsPeriodo);
    // This reorders the month key: "200404" becomes "04 - 2004".
    return perPag.substr(4, 2) + " - " + perPag.substr(0, 4);
}

AnexoPagosEngine::AnexoPagosEngine(dao::Database &db, ContextoAnexo ctx, std::string tipo,
                                   int primero, int ultimo)
    : m_db(db)
    , m_ctx(std::move(ctx))
    , m_tipo(std::move(tipo))
    , m_primero(primero)
    , m_ultimo(ultimo)
{}

AnexoPagosEngine AnexoPagosEngine::Anexo126(dao::Database &db, ContextoAnexo ctx)
{
    // Kind "7" over indexes 5 to 16 gives twelve rows; Anexo128 gives fifteen, 1 to 15.
    return AnexoPagosEngine(db, std::move(ctx), "7", 5, 16);
}

AnexoPagosEngine AnexoPagosEngine::Anexo128(dao::Database &db, ContextoAnexo ctx)
{
    return AnexoPagosEngine(db, std::move(ctx), "4", 1, 15);
}

std::map<int, double> AnexoPagosEngine::Factores(const std::string &sCasilla481,
                                                 const std::string &sCasilla483,
                                                 const std::string &gsFactorDic) const
{
    std::map<int, double> factores;
    const bool ajuste = boxcalc::AjusteInflacion(sCasilla481, sCasilla483);
    // There is one entry for each screen index, with both bounds inclusive.
    for (int i = m_primero; i <= m_ultimo; ++i) {
        if (!ajuste || i > 12) {
            factores[i] = 1;
            continue;
        }
        const auto funcion = boxcalc::IndiceMes(m_db, fPerPag(i));
        // IndiceMes returns nothing when the month has no index, and that row's factor then
        // becomes 0.
        factores[i] = funcion ? boxcalc::FactorIndice(gsFactorDic, *funcion) : 0;
    }
    return factores;
}

std::optional<FilaPago> AnexoPagosEngine::CargarMes(int index) const
{
    static const std::string kMes = db::sqlText("SELECT * FROM ", db::table::TMPACTA,
                                                " WHERE PER_PAG=? AND TIPO_ASIST=?");
    // Only the first matching row is read; any other rows with the same month and kind are not
    // looked at.
    auto rs = m_db.OpenRecordset(kMes, {dao::Value(fPerPag(index)), dao::Value(m_tipo)});
    if (rs->EOF_())
        return std::nullopt;
    FilaPago fila;
    fila.saluti = montoMostrado(rs->field("saluti"));
    fila.compen = montoMostrado(rs->field("compen"));
    fila.otrcre = montoMostrado(rs->field("otrcre"));
    fila.pago_r = montoMostrado(rs->field("pago_r"));
    rs->Close();
    return fila;
}

void AnexoPagosEngine::Grabar(const std::map<int, FilaPago> &filas,
                              const std::map<int, double> &factores) const
{
    if (m_ctx.bHistorico)
        throw std::logic_error("a sent return is never changed");
    dao::Transaction transaction(m_db);
    static const std::string kBorra = db::sqlText("DELETE FROM ", db::table::TMPACTA,
                                                  " WHERE TIPO_ASIST=?");
    // The delete filters on kind alone, not on the period, so every stored month of this kind is
    // removed before the inserts.
    m_db.Execute(kBorra, {dao::Value(m_tipo)});
    const bool soloSaluti = m_tipo == "7";
    for (int i = m_primero; i <= m_ultimo; ++i) {
        const auto fila = filas.find(i);
        // A month missing from filas falls back to blank amounts: box 126 then skips it, and box
        // 128 stores it with " " amounts.
        const FilaPago vacia;
        const FilaPago &f = fila == filas.end() ? vacia : fila->second;
        if (soloSaluti && blank(f.saluti))
            continue;
        const auto factor = factores.find(i);
        // The parameters follow the column list: per_pag and saluti first, the three other amounts
        // only for kind "4", then tipo_asist and factor last.
        dao::Params values{dao::Value(fPerPag(i)), dao::Value(montoGrabado(f.saluti))};
        std::string sql;
        if (soloSaluti) {
            sql = db::sqlText("INSERT INTO ", db::table::TMPACTA,
                              " (per_pag, saluti, tipo_asist, factor) VALUES (?, ?, ?, ?)");
        } else {
            sql = db::sqlText("INSERT INTO ", db::table::TMPACTA,
                              " (per_pag, saluti, compen, otrcre, pago_r, tipo_asist, factor)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?)");
            values.emplace_back(montoGrabado(f.compen));
            values.emplace_back(montoGrabado(f.otrcre));
            values.emplace_back(montoGrabado(f.pago_r));
        }
        values.emplace_back(m_tipo);
        // A month with no entry in factores is stored with factor 0.
        values.emplace_back(factor == factores.end() ? 0.0 : factor->second);
        m_db.Execute(sql, values);
    }
    // Commit is reached only after every insert has run; an exception from Execute leaves it
    // uncalled.
    transaction.commit();
}

} // namespace asistentes
