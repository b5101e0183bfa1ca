#pragma once
// The storing logic of the payment assistants: the months of the additional advance payments
// (box 126, TMPACTA kind "7", May 2003 to April 2004) and of the payments on account (box 128,
// kind "4", January 2003 to March 2004), each with its price-index factor.

#include "assistants/anexo_base.h"

#include <map>
#include <optional>
#include <string>

namespace asistentes {

// The four amount texts of one month as the cells show them (126 uses only saluti).
struct FilaPago {
    std::string saluti;
    std::string compen;
    std::string otrcre;
    std::string pago_r;
};

// The month key of a row index ("200305" for 5 in 2003, "200401" for 13) and its label
// ("05 - 2003").
std::string fPerPagMes(int index, const std::string &gsPeriodo);
std::string fEtiquetaMes(int index, const std::string &gsPeriodo);

class AnexoPagosEngine {
public:
    static AnexoPagosEngine Anexo126(dao::Database &db, ContextoAnexo ctx);
    static AnexoPagosEngine Anexo128(dao::Database &db, ContextoAnexo ctx);

    // Row indexes of the screen: 5 to 16 (126) or 1 to 15 (128). Index i up to 12 is month i
    // of the tax year, from 13 on month i - 12 of the next year.
    int primerIndice() const { return m_primero; }
    int ultimoIndice() const { return m_ultimo; }
    const std::string &tipoAsist() const { return m_tipo; }
    std::string fPerPag(int index) const { return fPerPagMes(index, m_ctx.gsPeriodo); }

    // The factor of every row: all 1 unless box 481 reads above 0 or box 483 other than 0;
    // then December's index over the month's, three decimals, 0 for a month of the tax year
    // without its index, and 1 for the months of the next year.
    std::map<int, double> Factores(const std::string &sCasilla481, const std::string &sCasilla483,
                                   const std::string &gsFactorDic) const;

    // The TMPACTA row of the month and kind, its amounts formatted "#,###,###,##0".
    std::optional<FilaPago> CargarMes(int index) const;

    // Replaces every TMPACTA row of the kind (also of months outside the screen) by the
    // screen's months, after the header step; all or nothing. 126 writes only months with a
    // payment; 128 writes all fifteen, a blank amount as " ". Raises what failed.
    void Grabar(const std::map<int, FilaPago> &filas, const std::map<int, double> &factores) const;

private:
    AnexoPagosEngine(dao::Database &db, ContextoAnexo ctx, std::string tipo, int primero,
                     int ultimo);

    dao::Database &m_db;
    ContextoAnexo m_ctx;
    std::string m_tipo;
    int m_primero;
    int m_ultimo;
};

} // namespace asistentes
