/*
 * Builds the throwaway database that the tests of detail-derived boxes read. It is a file database
 * in a fresh temporary directory holding PARAM, TMPACTA, and the working (TMP) and sent (H) copies
 * of the box-detail and movement tables. Helpers insert single rows. The constructor creates every
 * table before any add call can run, and the destructor closes the database before deleting the
 * directory. Every inserted return row carries document type 6, period '2003' and form '0863', so
 * a test varies only the RUC, box, amounts and correl.
 */
#include "detail_tables.h"

#include <random>

namespace boxcalc_test {

namespace {

// A text column of the given size that accepts empty strings, so helpers can store "" as an
// amount.
dao::FieldDef text(const std::string &name, int size)
{
    dao::FieldDef f;
    f.name = name;
    f.type = dao::FieldType::Text;
    f.size = size;
    f.allowZeroLength = true;
    return f;
}

// A numeric column whose size is left at the FieldDef default.
dao::FieldDef number(const std::string &name, dao::FieldType type)
{
    dao::FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

// The key columns every return table shares. Only the sent copies get the three-character correl
// that tells stored returns apart.
dao::TableDef returnTable(const std::string &name, bool sent)
{
    dao::TableDef t;
    t.name = name;
    t.fields = {number("tip_doc_d", dao::FieldType::Byte), text("doc_id_d", 15),
                text("periodo", 6), text("formulario", 4)};
    if (sent)
        t.fields.push_back(text("correl", 3));
    return t;
}

} // namespace

DetailDatabase::DetailDatabase()
{
    // Two random numbers in the directory name keep separate runs from sharing a database file.
    std::random_device rd;
    m_dir = std::filesystem::temp_directory_path()
            / ("boxcalc_test_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_dir);
    m_db = dao::Database::CreateDatabase((m_dir / "trivox.mdb").string());

    dao::TableDef param;
    param.name = "PARAM";
    param.fields = {text("Numero", 3), text("Argumento", 20), text("Funcion", 255),
                    text("Correl_param", 3)};
    m_db->CreateTable(param);

    dao::TableDef acta;
    acta.name = "TMPACTA";
    acta.fields = {text("per_pag", 6),
                   text("tipo_asist", 1),
                   text("saluti", 15),
                   text("compen", 15),
                   text("otrcre", 15),
                   text("pago_r", 15),
                   number("factor", dao::FieldType::Double)};
    // With (per_pag, tipo_asist) as the primary key, a second payment for the same month and kind
    // is refused.
    acta.primaryKeyName = "PK_TMPACTA";
    acta.primaryKey = {"per_pag", "tipo_asist"};
    m_db->CreateTable(acta);

    // The false pass builds TMPDET and the TMP movement tables; the true pass builds HDET and the
    // H tables, with correl.
    for (bool sent : {false, true}) {
        // A return being prepared is read from its working copies.
        dao::TableDef det = returnTable(sent ? "HDET" : "TMPDET", sent);
        det.fields.push_back(text("casilla", 3));
        det.fields.push_back(text("i_valor", 15));
        m_db->CreateTable(det);
        for (const char *name : {"F863MOV_IME", "F863MOVDA_IME"}) {
            dao::TableDef mov = returnTable(std::string(sent ? "H" : "TMP") + name, sent);
            mov.fields.push_back(number("semana", dao::FieldType::Byte));
            mov.fields.push_back(text("casilla", 3));
            mov.fields.push_back(text("ClaseAct", 2));
            mov.fields.push_back(text("SaldoFin", 15));
            m_db->CreateTable(mov);
        }
    }
}

DetailDatabase::~DetailDatabase()
{
    // Closes and releases the database before remove_all, because its file lives inside m_dir. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    m_db->Close();
    m_db.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

const char *DetailDatabase::demoIndex(int month)
{
    // Indexed by month - 1, so month must be 1 to 12. December's entry is kDemoDiciembre, so a
    // test using it as the December index gets factor 1 for December.
    static const char *const indices[] = {"154.161062", "154.548117", "155.468853",
                                          "155.739306", "155.853219", "155.690327",
                                          "155.313590", "155.409128", "156.181522",
                                          "156.604115", "157.036441", kDemoDiciembre};
    return indices[month - 1];
}

void DetailDatabase::addDemoIndex()
{
    for (int m = 1; m <= 12; ++m) {
        // Zero-pads months below 10: month 1 gives "200301" and month 12 gives "200312".
        const std::string mes = (m < 10 ? "20030" : "2003") + std::to_string(m);
        addIndex(mes, demoIndex(m));
    }
}

void DetailDatabase::addIndex(const std::string &perPag, const std::string &funcion)
{
    // Every index row gets Numero '975' and correl '001'. The month goes into Argumento and the
    // index text into Funcion.
    m_db->Execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param)"
                  " VALUES ('975', ?, ?, '001')",
                  {perPag, funcion});
}

void DetailDatabase::addPayment(const std::string &perPag, const std::string &tipoAsist,
                                const std::string &saluti, const std::string &compen,
                                const std::string &otrcre, const std::string &pagoR)
{
    // Amounts are stored as text exactly as given, and factor is always 0.
    m_db->Execute("INSERT INTO TMPACTA (per_pag, tipo_asist, saluti, compen, otrcre, pago_r,"
                  " factor) VALUES (?, ?, ?, ?, ?, ?, 0)",
                  {perPag, tipoAsist, saluti, compen, otrcre, pagoR});
}

void DetailDatabase::addDet(const std::string &ruc, const std::string &casilla,
                            const std::string &valor)
{
    // Writes the working copy only, which has no correl column.
    m_db->Execute("INSERT INTO TMPDET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor)"
                  " VALUES (6, ?, '2003', '0863', ?, ?)",
                  {ruc, casilla, valor});
}

void DetailDatabase::addHdet(const std::string &ruc, const std::string &correl,
                             const std::string &casilla, const std::string &valor)
{
    m_db->Execute("INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, correl, casilla,"
                  " i_valor) VALUES (6, ?, '2003', '0863', ?, ?, ?)",
                  {ruc, correl, casilla, valor});
}

void DetailDatabase::addMovimiento(const std::string &table, const std::string &ruc,
                                   const std::string &casilla, const std::string &clase,
                                   const std::string &saldoFin, const std::string &correl)
{
    // A name starting with 'H' is used as given and takes correl. Otherwise "TMP" is prepended, so
    // callers pass the bare name for working copies.
    if (table.front() == 'H') {
        m_db->Execute("INSERT INTO " + table
                          + " (tip_doc_d, doc_id_d, periodo, formulario, correl, semana, casilla,"
                            " ClaseAct, SaldoFin) VALUES (6, ?, '2003', '0863', ?, 0, ?, ?, ?)",
                      {ruc, correl, casilla, clase, saldoFin});
    } else {
        m_db->Execute("INSERT INTO TMP" + table
                          + " (tip_doc_d, doc_id_d, periodo, formulario, semana, casilla,"
                            " ClaseAct, SaldoFin) VALUES (6, ?, '2003', '0863', 0, ?, ?, ?)",
                      {ruc, casilla, clase, saldoFin});
    }
}

} // namespace boxcalc_test
