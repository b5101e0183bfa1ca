#pragma once
// The storing logic of the box-103 and box-105 assistants: one row per item that holds an
// amount, boxes 520-545 (additions) or 546-552 (deductions), in the return's working copy
// TMPDET.

#include "assistants/anexo_base.h"

#include <map>
#include <string>
#include <vector>

namespace asistentes {

class AnexoItemsEngine {
public:
    // The items of box 103 (26, from box 520) and of box 105 (7, from box 546).
    static AnexoItemsEngine Anexo103(dao::Database &db, ContextoAnexo ctx);
    static AnexoItemsEngine Anexo105(dao::Database &db, ContextoAnexo ctx);

    int primeraCasilla() const { return m_primera; }
    int items() const { return m_items; }

    // The i_valor of each item in the working copy, by item index; HDET of the correlative for
    // a sent return. Raises dao::DaoError.
    std::map<int, std::string> Cargar() const;

    // Replaces the return's item rows by one row per non-blank amount (index i is box
    // primera + i); all or nothing. Raises what failed.
    void Grabar(const std::vector<std::string> &montos) const;

private:
    AnexoItemsEngine(dao::Database &db, ContextoAnexo ctx, int primera, int items);

    dao::Database &m_db;
    ContextoAnexo m_ctx;
    int m_primera;
    int m_items;
};

} // namespace asistentes
