#pragma once
// The storing logic of the asset assistants: one row per asset class (1 to 9) of the box in
// the working copy of F863MOV_IME (boxes 317 and 417) or F863MOVDA_IME (boxes 328 and 428),
// and one TMPDET row of the class box for each class with a final balance. The return's save
// stores both.

#include "assistants/anexo_base.h"

#include <map>
#include <string>
#include <vector>

namespace asistentes {

// One class: its stored value texts by column name ("" for an empty or Null column).
using FilaClase = std::map<std::string, std::string>;

class AnexoActivosEngine {
public:
    // sCasilla "317" or "417".
    static AnexoActivosEngine Anexo317A(dao::Database &db, ContextoAnexo ctx,
                                        const std::string &sCasilla);
    // sCasilla "328" or "428".
    static AnexoActivosEngine Anexo328B(dao::Database &db, ContextoAnexo ctx,
                                        const std::string &sCasilla);

    const std::string &casilla() const { return m_casilla; }
    // 417 and 428: only the final balance of each class is entered.
    bool ajustado() const { return m_casilla[0] == '4'; }
    // The value columns in table order; SaldoFin is the last.
    const std::vector<std::string> &columnas() const { return m_columnas; }
    // The DET box of the class's final balance.
    int fCasillaClase(int clase) const;

    // The box's rows by class in the working copy (sent copy of the correlative for a sent
    // return); rows whose class is not 1 to 9 are left out. Raises dao::DaoError.
    std::map<int, FilaClase> Cargar() const;

    // Stores the box: the class boxes of the return are replaced by one row per non-blank
    // final balance (saldosFinales: the final-balance cell of each class), then the nine
    // class rows of the box by `filas` (cell texts by column; a missing or blank cell is
    // stored without a value, an amount as a whole number, a retirement negative, the
    // percentage with two decimals). All or nothing.
    void Grabar(const std::map<int, FilaClase> &filas,
                const std::map<int, std::string> &saldosFinales) const;

private:
    AnexoActivosEngine(dao::Database &db, ContextoAnexo ctx, std::string tabla,
                       std::string casilla, std::vector<std::string> columnas,
                       std::vector<int> casillasClase);
    dao::Value fTextoGrabado(const std::string &columna, const std::string &celda) const;
    std::string copia() const { return "TMP" + m_tabla; }

    dao::Database &m_db;
    ContextoAnexo m_ctx;
    std::string m_tabla;
    std::string m_casilla;
    std::vector<std::string> m_columnas;
    std::vector<int> m_casillasClase; // classes 1 to 9
};

} // namespace asistentes
