// Boxes whose amount is the total of their stored detail rows, and the payment factors.
#include "return_form/box_calc/frm863_model.h"
#include "platform/format/text.h"
#include "return_form/box_calc/payment_factors.h"

#include "platform/dao/dao.h"
#include "platform/format/numfmt.h"
#include "platform/log/log.h"
#include "db/sql_text.h"

#include <array>
#include <map>
#include <string>

namespace boxcalc {

namespace {

// Computes boxes from rows stored in the database rather than from other boxes. Monthly payments
// come from TMPACTA, boxes 520-545 and 546-552 are summed into 103 and 105, and per-class balances
// go into 317/417 and 328/428. Each Calcular wrapper calls a totalling helper that queries through
// m_db. On dao::DaoError it reports the error and leaves the box as it was; otherwise it writes
// the result with setText, which starts the model's change chain. Historic returns (bHistorico)
// read the H tables filtered by sCorrel, and others read the TMP working copies; rows are matched
// on rucDelDetalle, gsPeriodo and gsFormulario.
const char *const kAmountPicture = "###,###,###,##0";
// Every amount in this picture is wrapped in parentheses, whatever its sign.
const char *const kDeductionPicture = "(###,###,###,##0)";

std::string twoDigits(int n)
{
    return numfmt::ZeroPad(n, 2);
}

// A stored whole-number text; empty counts 0.
double importe(const dao::Value &v)
{
    // The text is trimmed before BoxAmount parses it.
    return numfmt::BoxAmount(text::trim(v.toString()));
}

} // namespace

// Returns 0 without a database or when IndiceMes finds no index for perPag; otherwise returns
// FactorIndice of gsFactorDic and that index.
double Frm863Model::FactorMes(std::string_view perPag) const
{
    if (!m_db)
        return 0;
    const auto funcion = IndiceMes(*m_db, perPag);
    return funcion ? FactorIndice(gsFactorDic, *funcion) : 0;
}

// Sums payments of type tipoAsist for the months primera to ultima, where a month above 12 falls
// in the next year: p = 13 is month 01 of anio + 1. When the return is adjusted (boxes 481/483
// through AjusteInflacion), each first-year month is multiplied by the factor of the 2003 index of
// that month, while next-year months keep factor 1.
double Frm863Model::totalPagos(std::string_view tipoAsist, int primera, int ultima,
                               bool soloSaluti)
{
    if (!m_db)
        return 0;
    const bool ajustado = AjusteInflacion(text(481), text(483));
    // If gsPeriodo is not a whole number, the year defaults to 2003.
    const int anio = numfmt::CInt(gsPeriodo).value_or(2003);
    const std::string anioTexto = std::to_string(anio);

    // One read of the month's rows and indexes instead of one query per month.
    std::map<std::string, std::array<dao::Value, 4>> pagos;
    static const std::string kPagos
        = db::sqlText("SELECT per_pag, saluti, compen, otrcre, pago_r FROM ", db::table::TMPACTA,
                      " WHERE TIPO_ASIST=?");
    auto rs = m_db->OpenRecordset(kPagos, {dao::Value(tipoAsist)});
    for (; !rs->EOF_(); rs->MoveNext()) {
        // emplace keeps the first row read for a per_pag and ignores later rows of the same month.
        pagos.emplace(rs->field(0).toString(),
                      std::array<dao::Value, 4>{rs->field(1), rs->field(2), rs->field(3),
                                                rs->field(4)});
    }
    rs->Close();
    std::map<std::string, std::string> indices;
    if (ajustado)
        indices = IndicesAnio(*m_db, "2003");

    double total = 0;
    for (int p = primera; p <= ultima; ++p) {
        const bool anioSiguiente = p > 12;
        const std::string mes = twoDigits(anioSiguiente ? p - 12 : p);
        double factor = 1;
        if (ajustado && !anioSiguiente) {
            const auto it = indices.find("2003" + mes);
            if (it == indices.end()) {
                // A month without an index gets factor 0, so its payments add nothing; nota keeps
                // one copy of the message however often it is raised.
                factor = 0;
                rlog::note("box engine", "no price index (PARAM 975) for month 2003" + mes);
                nota("Sin índice de precios (PARAM 975) para el mes 2003" + mes
                     + ": sus pagos no cuentan.");
            } else {
                factor = FactorIndice(gsFactorDic, it->second);
                // The index is used even when it is 0, and in that case a note is recorded as
                // well.
                if (numfmt::Val(it->second) == 0) {
                    rlog::note("box engine", "price index 0 for month 2003" + mes);
                    nota("El índice de precios del mes 2003" + mes
                         + " es 0: sus pagos no cuentan.");
                }
            }
        }
        const std::string perPag = (anioSiguiente ? std::to_string(anio + 1) : anioTexto) + mes;
        const auto row = pagos.find(perPag);
        if (row == pagos.end())
            continue;
        const auto &v = row->second;
        // With soloSaluti only the saluti column counts; otherwise saluti, compen, otrcre and
        // pago_r are all added.
        const double suma = soloSaluti
                                ? importe(v[0])
                                : importe(v[0]) + importe(v[1]) + importe(v[2]) + importe(v[3]);
        // Each month is rounded to a whole amount before the sum.
        total += numfmt::MultiplyRounded(suma, factor, 0);
    }
    // A negative total is shown as 0.
    return total < 0 ? 0 : total;
}

void Frm863Model::Calcular128_131(BoxNo box)
{
    double total = 0;
    try {
        // Type "4" over months 1 to 15, i.e. January to March of the following year, summing all
        // four columns.
        total = totalPagos("4", 1, 15, false);
    } catch (const dao::DaoError &e) {
        reportaError(e.description());
        return;
    }
    setText(box, numfmt::Format(total + 0.0, kDeductionPicture));
}

void Frm863Model::Calcular126_131(BoxNo box)
{
    double total = 0;
    try {
        // Type "7" over months 5 to 16, i.e. May to April of the following year, counting saluti
        // only.
        total = totalPagos("7", 5, 16, true);
    } catch (const dao::DaoError &e) {
        reportaError(e.description());
        return;
    }
    setText(box, numfmt::Format(total + 0.0, kDeductionPicture));
}

std::string Frm863Model::rucDelDetalle() const
{
    // The trimmed sRuc, or sRucDueno when sRuc is blank.
    const std::string ruc = text::trim(sRuc);
    return ruc.empty() ? sRucDueno : ruc;
}

double Frm863Model::totalCasillas(int desde, int hasta)
{
    if (!m_db)
        return 0;
    // A return being prepared reads the working copy its assistants write.
    std::string sql = db::sqlText("SELECT casilla, i_valor FROM ",
                                  bHistorico ? db::table::HDET : db::table::TMPDET);
    sql += " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=?";
    dao::Params params{dao::Value(rucDelDetalle()), dao::Value(gsPeriodo),
                       dao::Value(gsFormulario)};
    if (bHistorico) {
        sql += " AND Correl=?";
        params.emplace_back(sCorrel);
    }
    // A box number is stored as at most three characters, so the boxes desde..hasta are the
    // texts "desde".."hasta": the key finds them, and the number test keeps out the other
    // texts of that range ("53", "52A").
    sql += " AND CASILLA >= ? AND CASILLA <= ?"
           " AND CAST(CASILLA AS INTEGER) >= ? AND CAST(CASILLA AS INTEGER) <= ?";
    // The text bounds go first so the CASILLA key narrows the rows before the integer casts are
    // tested.
    params.emplace_back(std::to_string(desde));
    params.emplace_back(std::to_string(hasta));
    params.emplace_back(desde);
    params.emplace_back(hasta);
    // Box number -> value; a second row of a box replaces the first.
    std::map<int, double> valores;
    auto rs = m_db->OpenRecordset(sql, params);
    for (; !rs->EOF_(); rs->MoveNext()) {
        // The stored box text is parsed with Val, so the map key is the box number as a number.
        const int n = static_cast<int>(numfmt::Val(rs->field(0).toString()));
        valores[n] = importe(rs->field(1));
    }
    double total = 0;
    for (const auto &[n, v] : valores) {
        // Repeats the range test on the parsed number, so a row Val reads outside desde..hasta
        // adds nothing.
        if (n >= desde && n <= hasta)
            total += v;
    }
    return total;
}

// Only "103" (boxes 520-545, unsigned picture) and "105" (546-552, deduction picture) do anything;
// any other value returns at once.
void Frm863Model::Calcular103105(std::string_view casilla)
{
    int desde = 0;
    int hasta = 0;
    if (casilla == "103") {
        desde = 520;
        hasta = 545;
    } else if (casilla == "105") {
        desde = 546;
        hasta = 552;
    } else {
        return;
    }
    // A chain passes boxes 100 to 105 several times; it reads their stored rows once.
    const std::string clave = (bHistorico ? "H|" : "T|") + rucDelDetalle() + "|" + gsPeriodo + "|"
                              + gsFormulario + "|" + sCorrel;
    // Slot 0 caches 103 and slot 1 caches 105.
    auto &leido = m_detalleLeido[casilla == "103" ? 0 : 1];
    double total = 0;
    // The cache is read and written only inside a setText chain (m_cadena > 0), and setText
    // empties it when an outermost chain starts, so each user change reads the table once at most.
    if (m_cadena > 0 && leido && leido->first == clave) {
        total = leido->second;
    } else {
        try {
            total = totalCasillas(desde, hasta);
        } catch (const dao::DaoError &e) {
            reportaError(e.description());
            return;
        }
        if (m_cadena > 0)
            leido = std::make_pair(clave, total);
    }
    if (casilla == "103")
        setText(103, numfmt::Format(total + 0.0, kAmountPicture));
    else
        setText(105, numfmt::Format(total + 0.0, kDeductionPicture));
}

// Returns the stored-detail total without writing a box. Unlike the Calcular wrappers, it does not
// catch dao::DaoError, so a failing query reaches the caller. Any box not listed gives 0.
double Frm863Model::TotalDelDetalle(BoxNo box)
{
    switch (box.value) {
    case 103: return totalCasillas(520, 545);
    case 105: return totalCasillas(546, 552);
    case 317:
    case 417: return totalDetalle("F863MOV_IME", std::to_string(box.value));
    case 328:
    case 428: return totalDetalle("F863MOVDA_IME", std::to_string(box.value));
    default: return 0;
    }
}

// Reads table "H" or "TMP" plus tabla, keeping one balance per asset class 1 to 9. A later row of
// the same class replaces the earlier one. Without a database the total is 0.
double Frm863Model::totalDetalle(std::string_view tabla, std::string_view casilla)
{
    std::array<double, 10> clases{};
    if (m_db) {
        std::string sql = "SELECT ClaseAct, SaldoFin FROM ";
        sql += bHistorico ? "H" : "TMP";
        sql += tabla;
        sql += " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?";
        dao::Params params{dao::Value(rucDelDetalle()), dao::Value(gsPeriodo),
                           dao::Value(gsFormulario)};
        if (bHistorico) {
            sql += " AND CORREL=?";
            params.emplace_back(sCorrel);
        }
        sql += " AND CASILLA=?";
        params.emplace_back(casilla);
        auto rs = m_db->OpenRecordset(sql, params);
        for (; !rs->EOF_(); rs->MoveNext()) {
            const std::string clase = text::trim(rs->field(0).toString());
            const auto n = numfmt::CInt(clase);
            // Rejects a class that is not all digits or lies outside 1 to 9, e.g. "10" or "0", and
            // adds a note naming the class.
            if (!n || *n < 1 || *n > 9 || clase.find_first_not_of("0123456789") != clase.npos) {
                rlog::note("box engine", "a row of " + std::string(tabla)
                                             + " with an asset class outside 1 to 9 is left out");
                nota("Fila de " + std::string(tabla) + " de la casilla " + std::string(casilla)
                     + " con clase de activo '" + clase + "' fuera de 1 a 9: no se suma.");
                continue;
            }
            // The array has 10 slots indexed by class, so slot 0 is never used.
            clases[static_cast<std::size_t>(*n)] = importe(rs->field(1));
        }
    }
    double total = 0;
    for (std::size_t c = 1; c <= 9; ++c)
        total += clases[c];
    return total;
}

void Frm863Model::Calcular317417(std::string_view casilla)
{
    // Only the two boxes of this detail table are computed; other values return at once.
    if (casilla != "317" && casilla != "417")
        return;
    double total = 0;
    try {
        total = totalDetalle("F863MOV_IME", casilla);
    } catch (const dao::DaoError &e) {
        reportaError(e.description());
        return;
    }
    setText(casilla == "317" ? 317 : 417, numfmt::Format(total + 0.0, kAmountPicture));
}

void Frm863Model::Calcular328428(std::string_view casilla)
{
    if (casilla != "328" && casilla != "428")
        return;
    double total = 0;
    try {
        total = totalDetalle("F863MOVDA_IME", casilla);
    } catch (const dao::DaoError &e) {
        reportaError(e.description());
        return;
    }
    // 328 and 428 are deductions, so their total is shown in parentheses.
    setText(casilla == "328" ? 328 : 428, numfmt::Format(total + 0.0, kDeductionPicture));
}

} // namespace boxcalc
