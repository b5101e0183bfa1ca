/*
 * Reads and rewrites one annex's run of consecutive boxes, m_primera to m_primera + m_items - 1,
 * for one return. Cargar reads HDET for a sent return and TMPDET otherwise, and returns the values
 * keyed by item index. Grabar works only on TMPDET: inside one transaction it deletes the whole
 * range and then writes it again.
 */
#include "assistants/anexo_items_engine.h"

#include "platform/format/numfmt.h"
#include "db/sql_text.h"

#include <stdexcept>

namespace asistentes {

AnexoItemsEngine::AnexoItemsEngine(dao::Database &db, ContextoAnexo ctx, int primera, int items)
    : m_db(db)
    , m_ctx(std::move(ctx))
    , m_primera(primera)
    , m_items(items)
{}

AnexoItemsEngine AnexoItemsEngine::Anexo103(dao::Database &db, ContextoAnexo ctx)
{
    return AnexoItemsEngine(db, std::move(ctx), 520, 26);
}

AnexoItemsEngine AnexoItemsEngine::Anexo105(dao::Database &db, ContextoAnexo ctx)
{
    return AnexoItemsEngine(db, std::move(ctx), 546, 7);
}

std::map<int, std::string> AnexoItemsEngine::Cargar() const
{
    // The upper bound is inclusive: Anexo103 gives 520 + 26 - 1 = 545 and Anexo105 gives 546 + 7 -
    // 1 = 552.
    const int ultima = m_primera + m_items - 1;
    std::unique_ptr<dao::Recordset> rs;
    if (m_ctx.bHistorico) {
        rs = m_db.OpenRecordset("SELECT * FROM HDET WHERE DOC_ID_D=? AND TIP_DOC_D=6"
                                " AND PERIODO=? AND FORMULARIO=? AND CORREL=?"
                                " AND VAL(CASILLA) >= ? AND VAL(CASILLA) <= ?",
                                {dao::Value(m_ctx.ruc()), dao::Value(m_ctx.gsPeriodo),
                                 dao::Value(m_ctx.gsFormulario), dao::Value(m_ctx.sCorrel),
                                 dao::Value(m_primera), dao::Value(ultima)});
    } else {
        // This query is built once, on first use, and reused. Unlike the sent-return query, it has
        // no CORREL condition, so it takes one parameter fewer.
        static const std::string kCasillas
            = db::sqlText("SELECT * FROM ", db::table::TMPDET,
                          " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=?"
                          " AND VAL(CASILLA) >= ? AND VAL(CASILLA) <= ?");
        rs = m_db.OpenRecordset(kCasillas, {dao::Value(m_ctx.ruc()), dao::Value(m_ctx.gsPeriodo),
                                            dao::Value(m_ctx.gsFormulario), dao::Value(m_primera),
                                            dao::Value(ultima)});
    }
    std::map<int, std::string> valores;
    for (; !rs->EOF_(); rs->MoveNext()) {
        // VAL in the query and numfmt::Val here treat the box as a number, not as text. Box 523 of
        // Anexo103 lands at index 3. If a box appears twice, the last row read wins.
        const int casilla = static_cast<int>(numfmt::Val(rs->field("casilla").toString()));
        valores[casilla - m_primera] = rs->field("i_valor").toString();
    }
    rs->Close();
    return valores;
}

void AnexoItemsEngine::Grabar(const std::vector<std::string> &montos) const
{
    // The throw comes before the transaction opens, so a sent return's rows are never touched.
    if (m_ctx.bHistorico)
        throw std::logic_error("a sent return is never changed");
    dao::Transaction transaction(m_db);
    pBorraCasillas(m_db, m_ctx, m_primera, m_primera + m_items - 1);
    // The loop stops at the shorter of m_items and montos. Extra amounts are ignored, and boxes
    // beyond a short vector stay deleted after pBorraCasillas.
    for (int i = 0; i < m_items && i < static_cast<int>(montos.size()); ++i)
        GrabarCasilla(m_db, m_ctx, m_primera + i, montos[static_cast<size_t>(i)]);
    transaction.commit();
}

} // namespace asistentes
