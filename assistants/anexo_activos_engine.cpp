/*
 * Loads and stores the asset-class rows of boxes 317/417 (movements) and 328/428 (depreciation).
 * The two factories pick the table, the value columns and the nine class boxes, raised by 100 for
 * the 4xx box. Cargar reads the TMP working copy, or the H table for a sent return. Grabar, in one
 * transaction, first rewrites the return's class boxes in TMPDET, then deletes and re-adds the
 * nine class rows, each cell formatted by fTextoGrabado.
 */
#include "assistants/anexo_activos_engine.h"

#include "db/control_number.h"
#include "platform/format/numfmt.h"

#include <cmath>
#include <stdexcept>

namespace asistentes {

namespace {

bool blank(const std::string &text)
{
    // Empty or all-space text counts as blank.
    return text.find_first_not_of(' ') == std::string::npos;
}

bool esRetiro(const std::string &columna)
{
    // These retirement columns are stored as negative amounts by fTextoGrabado.
    return columna == "RetVentas" || columna == "RetOtros";
}

std::vector<int> shifted(std::vector<int> boxes, int by)
{
    // Returns a copy with each box raised by `by`; for example, 318 becomes 418.
    for (int &b : boxes)
        b += by;
    return boxes;
}

// Class n uses element n-1. The jumps (319 to 321, 324 to 395; 559 to 594) split each list into
// runs that Grabar deletes one range at a time.
const std::vector<int> kClases317{318, 319, 321, 322, 323, 324, 395, 396, 397};
const std::vector<int> kClases328{555, 556, 557, 558, 559, 594, 595, 596, 597};

} // namespace

AnexoActivosEngine::AnexoActivosEngine(dao::Database &db, ContextoAnexo ctx, std::string tabla,
                                       std::string casilla, std::vector<std::string> columnas,
                                       std::vector<int> casillasClase)
    : m_db(db)
    , m_ctx(std::move(ctx))
    , m_tabla(std::move(tabla))
    , m_casilla(std::move(casilla))
    , m_columnas(std::move(columnas))
    , m_casillasClase(std::move(casillasClase))
{}

AnexoActivosEngine AnexoActivosEngine::Anexo317A(dao::Database &db, ContextoAnexo ctx,
                                                 const std::string &sCasilla)
{
    // Any other box is refused with invalid_argument before an engine exists.
    if (sCasilla != "317" && sCasilla != "417")
        throw std::invalid_argument("box " + sCasilla + " has no movement assistant");
    return AnexoActivosEngine(db, std::move(ctx), "F863MOV_IME", sCasilla,
                              {"SaldoIni", "AdiCompMej", "AdiAportes", "AdiCosto",
                               "AdiIncMayorVal", "AdiIncRevVol", "AdiOtras", "RetVentas",
                               "RetOtros", "SaldoFin"},
                              shifted(kClases317, sCasilla == "417" ? 100 : 0));
}

AnexoActivosEngine AnexoActivosEngine::Anexo328B(dao::Database &db, ContextoAnexo ctx,
                                                 const std::string &sCasilla)
{
    if (sCasilla != "328" && sCasilla != "428")
        throw std::invalid_argument("box " + sCasilla + " has no depreciation assistant");
    return AnexoActivosEngine(db, std::move(ctx), "F863MOVDA_IME", sCasilla,
                              {"SaldoIni", "Deprec", "CarDPSaldoIni", "CarDPCompMej", "CarDPCosto",
                               "CarDPIncMayorVal", "CarDPIncRevVol", "CarDPOtras",
                               "CarDPTotCarPer", "RetVentas", "SaldoFin"},
                              shifted(kClases328, sCasilla == "428" ? 100 : 0));
}

int AnexoActivosEngine::fCasillaClase(int clase) const
{
    // at() throws out_of_range for a class outside 1 to 9. For 0, the index -1 wraps to a huge
    // size_t.
    return m_casillasClase.at(static_cast<size_t>(clase - 1));
}

std::map<int, FilaClase> AnexoActivosEngine::Cargar() const
{
    std::unique_ptr<dao::Recordset> rs;
    // A sent return is read from the H table and also filtered by its correlative; a return being
    // prepared reads the TMP copy.
    if (m_ctx.bHistorico) {
        rs = m_db.OpenRecordset("SELECT * FROM H" + m_tabla
                                    + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=?"
                                      " AND FORMULARIO=? AND CORREL=? AND CASILLA=?",
                                {dao::Value(m_ctx.ruc()), dao::Value(m_ctx.gsPeriodo),
                                 dao::Value(m_ctx.gsFormulario), dao::Value(m_ctx.sCorrel),
                                 dao::Value(m_casilla)});
    } else {
        rs = m_db.OpenRecordset("SELECT * FROM " + copia()
                                    + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=?"
                                      " AND FORMULARIO=? AND CASILLA=?",
                                {dao::Value(m_ctx.ruc()), dao::Value(m_ctx.gsPeriodo),
                                 dao::Value(m_ctx.gsFormulario), dao::Value(m_casilla)});
    }
    std::map<int, FilaClase> filas;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const double clase = numfmt::Val(rs->field("ClaseAct").toString());
        // Skips class texts that are out of range or not whole, such as "0" or "2.5". A later row
        // with the same class replaces an earlier one.
        if (clase < 1 || clase > 9 || clase != std::floor(clase))
            continue;
        FilaClase fila;
        for (const std::string &columna : m_columnas)
            fila[columna] = rs->field(columna).toString();
        filas[static_cast<int>(clase)] = fila;
    }
    rs->Close();
    return filas;
}

dao::Value AnexoActivosEngine::fTextoGrabado(const std::string &columna,
                                             const std::string &celda) const
{
    // The movement tables refuse the empty text: a blank cell is stored without a value,
    // which every reader takes as an empty cell.
    if (blank(celda))
        return dao::Value();
    // The depreciation percentage keeps two decimals.
    if (columna == "Deprec")
        return numfmt::Format(std::string_view(celda), "##0.#0");
    // The typed sign is ignored: the absolute amount is negated before formatting.
    if (esRetiro(columna))
        return numfmt::Format(-std::fabs(numfmt::BoxAmount(celda)), "##########0");
    return numfmt::Format(std::string_view(celda), "##########0");
}

void AnexoActivosEngine::Grabar(const std::map<int, FilaClase> &filas,
                                const std::map<int, std::string> &saldosFinales) const
{
    // Throws before the transaction opens, so nothing is touched.
    if (m_ctx.bHistorico)
        throw std::logic_error("a sent return is never changed");
    // The commit comes only at the end, so an exception thrown before it skips the commit.
    dao::Transaction transaction(m_db);

    // The class boxes lie in runs of consecutive numbers.
    size_t inicio = 0;
    // Closes a run wherever the next box is not one more than the last. For 317 the runs are
    // 318–319, 321–324 and 395–397; for 328 they are 555–559 and 594–597.
    for (size_t i = 1; i <= m_casillasClase.size(); ++i) {
        if (i == m_casillasClase.size() || m_casillasClase[i] != m_casillasClase[i - 1] + 1) {
            pBorraCasillas(m_db, m_ctx, m_casillasClase[inicio], m_casillasClase[i - 1]);
            inicio = i;
        }
    }
    for (int clase = 1; clase <= 9; ++clase) {
        const auto saldo = saldosFinales.find(clase);
        // Only classes with an entry get a box row, and GrabarCasilla also writes nothing for a
        // blank amount.
        if (saldo != saldosFinales.end())
            GrabarCasilla(m_db, m_ctx, fCasillaClase(clase), saldo->second);
    }

    // The box's class rows are deleted first so that each class from 1 to 9 is then written as one
    // fresh row.
    m_db.Execute("DELETE FROM " + copia()
                     + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?"
                       " AND CASILLA=?",
                 {dao::Value(m_ctx.ruc()), dao::Value(m_ctx.gsPeriodo),
                  dao::Value(m_ctx.gsFormulario), dao::Value(m_casilla)});
    for (int clase = 1; clase <= 9; ++clase) {
        const std::string sClase = std::to_string(clase);
        auto rs = m_db.OpenRecordset("SELECT * FROM " + copia()
                                         + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=?"
                                           " AND FORMULARIO=? AND CASILLA=? AND CLASEACT=?",
                                     {dao::Value(m_ctx.ruc()), dao::Value(m_ctx.gsPeriodo),
                                      dao::Value(m_ctx.gsFormulario), dao::Value(m_casilla),
                                      dao::Value(sClase)},
                                     dao::RecordsetType::Dynaset);
        if (rs->EOF_()) {
            rs->AddNew();
            rs->setField("TIP_DOC_D", dao::Value(6));
            rs->setField("Doc_id_d", dao::Value(m_ctx.ruc()));
            rs->setField("periodo", dao::Value(m_ctx.gsPeriodo));
            rs->setField("Semana", dao::Value(0));
            rs->setField("Formulario", dao::Value(m_ctx.gsFormulario));
            rs->setField("Casilla", dao::Value(m_casilla));
            rs->setField("ClaseAct", dao::Value(sClase));
        } else {
            rs->Edit();
        }
        const auto fila = filas.find(clase);
        for (const std::string &columna : m_columnas) {
            // The adjusted boxes keep only the final balance.
            std::string celda;
            // An adjusted box keeps only SaldoFin. Every other column, and every column of a class
            // missing from `filas`, is written blank, which means without a value.
            if (fila != filas.end() && (!ajustado() || columna == "SaldoFin")) {
                const auto it = fila->second.find(columna);
                if (it != fila->second.end())
                    celda = it->second;
            }
            rs->setField(columna, fTextoGrabado(columna, celda));
        }
        // Set after every value column and before Update, with the row as filled passed in.
        rs->setField("cNumero", dao::Value(db::fNumeroControl(*rs, 7)));
        rs->Update();
        rs->Close();
    }
    // The box rows and the class rows become visible together here.
    transaction.commit();
}

} // namespace asistentes
