#include "db/working_copies.h"

#include "db/control_number.h"
#include "famdb/famdb.h"
#include "platform/dao/field_value.h"
#include "platform/format/text.h"
#include "tests/support/demo_family.h"
#include "tests/support/plain_sqlite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const char kRuc[] = "20451789032";

class WorkingCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_family.open();
        ASSERT_EQ(m_family.createModuleTables().failures, 0);
    }

    dao::Database &db() { return m_family.db(); }

    db::ReturnKey key() const { return db::ReturnKey::current(kRuc); }

    std::vector<std::string> column(const std::string &sql, const dao::Params &params = {})
    {
        std::vector<std::string> out;
        for (auto rs = db().OpenRecordset(sql, params); !rs->EOF_(); rs->MoveNext())
            out.push_back(rs->field(0).toString());
        return out;
    }

    void store()
    {
        dao::Transaction t(db());
        db::storeWorkingCopies(db(), key());
        t.commit();
    }

    test_support::DemoFamily m_family;
};

TEST(AssistantBoxes, Ranges)
{
    for (int c : {520, 552, 318, 319, 321, 324, 395, 397, 418, 424,
                  495, 497, 555, 559, 594, 597, 655, 659, 694, 697})
        EXPECT_TRUE(db::isAssistantBox(c)) << c;
    for (int c : {519, 553, 317, 320, 325, 417, 420, 554, 560, 593, 698, 806})
        EXPECT_FALSE(db::isAssistantBox(c)) << c;
}

// A stored box text counts as its whole number once blanks are trimmed, and as nothing else.
TEST(AssistantBoxes, StoredTexts)
{
    const std::map<std::string, bool> texts{
        {"520", true},   {" 520 ", true}, {"0520", true},
        {"559", true},   {"697", true},   {"519", false},
        {"553", false},  {"+520", false}, {"520a", false},
        {"5 20", false}, {"-520", false}, {"520.0", false},
        {"", false},     {"103", false},  {"99999999999999999999520", false},
    };
    for (const auto &[text, owned] : texts)
        EXPECT_EQ(db::isAssistantBox(std::string_view(text)), owned) << '"' << text << '"';
}

// The same as DET's three characters hold them.
const std::map<std::string, bool> kBoxTexts{
    {"520", true},  {"559", true},  {"318", true},  {"697", true},  {"519", false},
    {"553", false}, {"+52", false}, {"52a", false}, {"5 2", false}, {"-52", false},
    {"103", false}, {"52", false},  {" 52", false},
};

// The opening copies only the assistants' DET rows, the save stores only those, and a form
// box stored beside them stays as it is.
TEST_F(WorkingCopies, DetailBoxFilterBothWays)
{
    db().Execute("DELETE FROM DET WHERE doc_id_d=?", {dao::Value(kRuc)});
    for (const auto &[text, owned] : kBoxTexts) {
        db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                     " idcasilla, estado, cnumero) VALUES (6, ?, '2003', '0863', ?, '7', '01', 0,"
                     " '000000')",
                     {dao::Value(kRuc), dao::Value(text)});
    }
    db::fillWorkingCopies(db(), key());

    std::vector<std::string> expected;
    std::vector<std::string> kept;
    for (const auto &[text, owned] : kBoxTexts)
        (owned ? expected : kept).push_back(text);
    const std::string order = " ORDER BY casilla";
    EXPECT_EQ(column("SELECT casilla FROM TMPDET" + order), expected);

    db().Execute("UPDATE TMPDET SET i_valor='9'");
    // A copy row of a box the assistants do not own is never stored.
    db().Execute("INSERT INTO TMPDET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                 " idcasilla, estado) VALUES (6, ?, '2003', '0863', '102', '9', '01', 0)",
                 {dao::Value(kRuc)});
    store();
    EXPECT_EQ(column("SELECT casilla FROM DET WHERE doc_id_d=? AND i_valor='9'" + order,
                     {dao::Value(kRuc)}),
              expected);
    EXPECT_EQ(column("SELECT casilla FROM DET WHERE doc_id_d=? AND i_valor='7'" + order,
                     {dao::Value(kRuc)}),
              kept);
}

// What the row by row store stored for a copy: each copy row of the return added through a
// dynaset over the stored table, its fields set from the copy (the return key of the payments
// from the key), its control number read with fNumeroControl; each row as text, sorted.
std::vector<std::string> rowStore(dao::Database &db, const db::WorkingCopy &w,
                                  const db::ReturnKey &key)
{
    const std::vector<std::string> annexKey{"tip_doc_d", "doc_id_d", "periodo", "formulario",
                                            "semana"};
    const auto has = [](const std::vector<const char *> &names, const std::string &name) {
        return std::any_of(names.begin(), names.end(),
                           [&](const char *n) { return text::equalsFolded(n, name); });
    };
    const bool payments = w.kind == db::CopyKind::Payments;
    std::string where = payments ? "" : " WHERE " + key.condition();
    if (w.kind == db::CopyKind::AssistantBoxes)
        where += " AND casilla_asistente(casilla)";
    auto copy = db.OpenRecordset("SELECT * FROM " + std::string(w.copy) + where,
                                 payments ? dao::Params{} : key.params());
    auto stored = db.OpenRecordset("SELECT * FROM " + std::string(w.table) + " WHERE 0", {},
                                   dao::RecordsetType::Dynaset);
    const dao::Params keyValues = key.params();
    std::vector<std::string> rows;
    for (; !copy->EOF_(); copy->MoveNext()) {
        stored->AddNew();
        std::string row;
        for (int i = 0; i + 1 < stored->fieldCount(); ++i) {
            const std::string name = stored->fieldName(i);
            const std::string lower = text::lower(name);
            const auto k = std::find(annexKey.begin(), annexKey.end(), lower);
            const bool byName = w.kind == db::CopyKind::AssistantBoxes
                                || w.kind == db::CopyKind::Rows;
            if (payments && k != annexKey.end() && k - annexKey.begin() < 4) {
                stored->setField(i, keyValues[static_cast<std::size_t>(k - annexKey.begin())]);
            } else if (byName || has(w.columns, name) || (!payments && k != annexKey.end())) {
                const int at = [&] {
                    try {
                        return copy->fieldIndex(name);
                    } catch (const dao::DaoError &) {
                        return -1;
                    }
                }();
                if (at >= 0)
                    stored->setField(i, copy->field(at));
            }
            const dao::Value v = stored->field(i);
            row += (v.isNull() ? "Null" : v.toString()) + "|";
        }
        row += db::fNumeroControl(*stored, w.controlColumns);
        stored->CancelUpdate();
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The return's stored rows of a table as text, sorted; of DET only the assistants' boxes.
std::vector<std::string> storedRows(dao::Database &db, const db::WorkingCopy &w,
                                    const db::ReturnKey &key)
{
    std::string where = " WHERE " + key.condition();
    if (w.kind == db::CopyKind::AssistantBoxes)
        where += " AND casilla_asistente(casilla)";
    std::vector<std::string> rows;
    for (auto rs = db.OpenRecordset("SELECT * FROM " + std::string(w.table) + where, key.params());
         !rs->EOF_(); rs->MoveNext()) {
        std::string row;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const dao::Value v = rs->field(i);
            row += (v.isNull() ? "Null" : v.toString()) + (i + 1 < rs->fieldCount() ? "|" : "");
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every row the save stores is the row that the row by row store stored: each value as a
// field of its column holds it (a fraction in a whole-number column rounded, a date written
// day first stored in full) and the control number fNumeroControl gave it, over numbers,
// dates, accented texts, fractions and Nulls alike.
TEST_F(WorkingCopies, StoredRowsAreTheRowStoreOnes)
{
    const dao::Value ruc(kRuc);
    db().Execute("INSERT INTO TMPDET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                 " idcasilla, estado) VALUES (6, ?, '2003', '0863', '520', '5000', '01', 0),"
                 " (6, ?, '2003', '0863', '318', '-12', '01', NULL)",
                 {ruc, ruc});
    db().Execute("INSERT INTO TMPF863MOV_IME (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " casilla, claseact, saldoini, AdiCompMej, SaldoFin) VALUES"
                 " (6, ?, '2003', '0863', 0, '317', '1', '1000', ' 25 ', '1025'),"
                 " (6, ?, '2003', '0863', 0, '417', '12', NULL, '0', '99999999')",
                 {ruc, ruc});
    db().Execute("INSERT INTO TMPF863MOVDA_IME (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " casilla, claseact, Deprec) VALUES (6, ?, '2003', '0863', 1, '328', '3', '44')",
                 {ruc});
    db().Execute("INSERT INTO TMPF863PTCEA (tip_doc_d, doc_id_d, periodo, formulario, Anho,"
                 " Importe) VALUES (6, ?, '2003', '0863', '1999', '1234'),"
                 " (6, ?, '2003', '0863', '2002', NULL)",
                 {ruc, ruc});
    db().Execute("DELETE FROM TMPACTA");
    db().Execute("INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r, tipo_asist,"
                 " factor) VALUES ('200301', '100', '0', NULL, '5', '7', 1.0345),"
                 " ('200302', '250', '3', '1', '-4', '4', 1), ('200404', '7', NULL, NULL, NULL,"
                 " '4', 0.5)");
    db().Execute("INSERT INTO TMPF863REDUIT (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " tipo_doc, nro_doc, tipo_des, des_nom_razon, des_apellido_p, des_apellido_m,"
                 " des_nombres, des_razon, fec_dist_div, mto_imp_base, mto_retenc, fec_pago,"
                 " cnumero) VALUES (6, ?, '2003', '0863', 0, 1, '07654321', '1', 'X', 'PEÑA',"
                 " 'ÁLVAREZ', 'JOSÉ', NULL, '2003-05-31 00:00:00', '1000', '41',"
                 " '2003-06-02 00:00:00', '000000'), (6, ?, '2003', '0863', 0, 6,"
                 " '20100070970', '0', NULL, NULL, NULL, NULL, 'MINERA SUR S.A.',"
                 " '2003-12-01 00:00:00', '5', '0', '2004-01-15 00:00:00', '000000')",
                 {ruc, ruc});
    db().Execute("INSERT INTO TMPF863FIDEICO (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " tipo_doc_fide, nro_doc_fide, tipo_des_fide, tip_emp_fidu, des_razon_fidu,"
                 " tipo_doc_ben, nro_doc_ben, cod_pat_fide, mto_saldo) VALUES (6, ?, '2003',"
                 " '0863', 0, 6, '20100070970', '0', '01', 'FIDUCIARIA S.A.', 1, '07654321',"
                 " '02', '300')",
                 {ruc});
    // Values a copy may hold that a field of the stored column holds otherwise: a fraction in
    // a whole-number column, a date without its time, bytes in a text column.
    db().Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " cod_categ, des_placa, des_marca, anho_adquisic, por_deprec) VALUES"
                 " (6, ?, '2003', '0863', 2.5, 'A2', 'PGA-457', 'TOYOTA', '2001', 20.75),"
                 " (6.0, ?, 2003, '0863', 3.5, 'B1', 'XYZ-001', NULL, 2002, '15'),"
                 " (6, ?, '2003', '0863', 4, 'B2', x'5A5A2D303032', x'41434D45', '2003', '10')",
                 {ruc, ruc, ruc});
    db().Execute("UPDATE TMPF863REDUIT SET fec_pago='2003-06-02', semana=0.4"
                 " WHERE nro_doc='07654321'");

    db::registerFunctions(db());
    std::map<std::string, std::vector<std::string>> expected;
    for (const db::WorkingCopy &w : db::workingCopies())
        expected[std::string(w.table)] = rowStore(db(), w, key());
    store();

    int rows = 0;
    for (const db::WorkingCopy &w : db::workingCopies()) {
        const std::string table(w.table);
        EXPECT_EQ(storedRows(db(), w, key()), expected[table]) << table;
        rows += static_cast<int>(expected[table].size());
        // As text, too: bytes read back as the same characters, yet compare with no text.
        const auto fields = db().OpenRecordset("SELECT * FROM " + table + " WHERE 0");
        for (int i = 0; i < fields->fieldCount(); ++i) {
            const dao::FieldType type = fields->fieldType(i);
            if (type != dao::FieldType::Text && type != dao::FieldType::Memo)
                continue;
            const std::string name = fields->fieldName(i);
            EXPECT_EQ(column("SELECT count(*) FROM " + table + " WHERE doc_id_d=? AND typeof("
                                 + name + ") NOT IN ('text', 'null')",
                             {ruc}),
                      std::vector<std::string>{"0"})
                << table << "." << name;
        }
    }
    EXPECT_EQ(rows, 16);
}

// A value the row store refused (a date that is no day of the calendar, a time that is no
// time of the day) fails the save, and no stored row changes.
TEST_F(WorkingCopies, ValueTheRowStoreRefusesFailsTheStore)
{
    const dao::Value ruc(kRuc);
    const struct {
        const char *fecDistDiv;
        const char *fecPago;
    } cases[] = {
        {"2003-02-30", "2004-01-15 00:00:00"},
        {"2003-02-28", "2003-07-15 99:99:99"},
        {"2003-02-28", "2003-07-15 abcdefgh"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fecDistDiv) + ", " + c.fecPago);
        db().Execute("DELETE FROM TMPF863REDUIT");
        db().Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario,"
                     " semana, cod_categ, des_placa) VALUES (6, ?, '2003', '0863', 0, 'A2',"
                     " 'PGA-457')",
                     {ruc});
        store();
        db().Execute("INSERT INTO TMPF863REDUIT (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                     " tipo_doc, nro_doc, tipo_des, des_razon, fec_dist_div, mto_imp_base,"
                     " mto_retenc, fec_pago, cnumero) VALUES (6, ?, '2003', '0863', 0, 6,"
                     " '20100070970', '0', 'MINERA SUR S.A.', ?, '5', '0', ?, '000000')",
                     {ruc, dao::Value(c.fecDistDiv), dao::Value(c.fecPago)});
        db().Execute("DELETE FROM TMPF863VEHIC");
        try {
            store();
            ADD_FAILURE() << "the store went on";
        } catch (const dao::DaoError &e) {
            EXPECT_EQ(e.number(), dao::errTypeConversion) << e.description();
        }
        EXPECT_EQ(column("SELECT des_placa FROM F863VEHIC WHERE doc_id_d=?", {ruc}),
                  std::vector<std::string>{"PGA-457"});
        EXPECT_TRUE(column("SELECT nro_doc FROM F863REDUIT WHERE doc_id_d=?", {ruc}).empty());
    }
}

// A sent return's key is refused before anything is stored: its copies' conditions are those of
// a return being prepared, so a store under it would replace that taxpayer's unsent rows.
TEST_F(WorkingCopies, StoreUnderASentReturnsKeyIsRefused)
{
    const dao::Value ruc(kRuc);
    db().Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " cod_categ, des_placa) VALUES (6, ?, '2003', '0863', 0, 'A2', 'PGA-457')",
                 {ruc});
    store();
    db().Execute("DELETE FROM TMPF863VEHIC");
    try {
        dao::Transaction t(db());
        db::storeWorkingCopies(db(), db::ReturnKey::sent(kRuc, "001"));
        t.commit();
        ADD_FAILURE() << "the store went on";
    } catch (const dao::DaoError &e) {
        EXPECT_EQ(e.number(), dao::errInvalidOperation) << e.description();
    }
    EXPECT_EQ(column("SELECT des_placa FROM F863VEHIC WHERE doc_id_d=?", {ruc}),
              std::vector<std::string>{"PGA-457"});
}

// Each value is converted once, for its column and for the row's control number alike: a
// valor_campo that counts its calls is called no more often than the save stores values.
TEST_F(WorkingCopies, StoreConvertsEachValueOnce)
{
    const dao::Value ruc(kRuc);
    db().Execute("INSERT INTO TMPF863REDUIT (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " tipo_doc, nro_doc, tipo_des, des_apellido_p, des_apellido_m, des_nombres,"
                 " fec_dist_div, mto_imp_base, mto_retenc, fec_pago, cnumero) VALUES"
                 " (6, ?, '2003', '0863', 0, 1, '07654321', '1', 'PEÑA', 'ÁLVAREZ', 'JOSÉ',"
                 " '2003-05-31', '1000', '41', '2003-06-02 00:00:00', '000000'),"
                 " (6, ?, '2003', '0863', 0, 1, '07654322', '1', 'RUIZ', 'SOTO', 'ANA',"
                 " '2003-06-30 00:00:00', '2000.5', '82', '2003-07-02', '000000')",
                 {ruc, ruc});
    db().Execute("INSERT INTO TMPF863MOV_IME (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " casilla, claseact, saldoini, SaldoFin) VALUES (6, ?, '2003', '0863', 0,"
                 " '317', '1', '1000', '1025')",
                 {ruc});
    int calls = 0;
    std::map<std::string, int> callsFor; // by the value converted
    db().CreateFunction("valor_campo", 2, [&](const std::vector<dao::Value> &args) {
        ++calls;
        ++callsFor[args[1].toString()];
        return dao::fieldValue(static_cast<dao::FieldType>(args[0].toInt()), args[1]);
    });
    store();
    // The dates, each of one column of one row, are converted once for both the store and the
    // row's control number; a bound over every column would let a second conversion hide
    // behind the texts, which are never converted.
    for (const char *once :
         {"2003-05-31", "2003-06-02 00:00:00", "2003-06-30 00:00:00", "2003-07-02"}) {
        SCOPED_TRACE(once);
        EXPECT_EQ(callsFor[once], 1);
    }

    int values = 0;
    for (const db::WorkingCopy &w : db::workingCopies()) {
        const std::vector<std::string> rows = storedRows(db(), w, key());
        const auto columns = db().OpenRecordset("SELECT * FROM " + std::string(w.table)
                                                + " WHERE 0")
                                 ->fieldCount();
        // cnumero is numbered, not converted.
        values += static_cast<int>(rows.size()) * (columns - 1);
    }
    EXPECT_EQ(column("SELECT count(*) FROM F863REDUIT WHERE doc_id_d=?", {ruc}),
              std::vector<std::string>{"2"});
    EXPECT_GT(calls, 0);
    EXPECT_LE(calls, values);
}

// The statements kept for one open file are never those of another put under its name, even
// with the same schema version: a column that the other file's table and copy have is stored.
TEST_F(WorkingCopies, AnotherFileUnderTheSameNameHasStatementsOfItsOwn)
{
    const dao::Value ruc(kRuc);
    db().Execute("INSERT INTO TMPF863PTCEA (tip_doc_d, doc_id_d, periodo, formulario, Anho,"
                 " Importe) VALUES (6, ?, '2003', '0863', '1999', '1234'),"
                 " (6, ?, '2003', '0863', '2002', '88')",
                 {ruc, ruc});
    store();
    const std::string schema = column("PRAGMA schema_version").at(0);
    m_family.close();
    const std::string file = m_family.dir() + famdb::kDatabaseName;
    EXPECT_EQ(test_support::plainSql(file, "ALTER TABLE F863PTCEA ADD COLUMN nota TEXT;"
                                           " ALTER TABLE TMPF863PTCEA ADD COLUMN nota TEXT;"
                                           " PRAGMA schema_version="
                                               + schema + "; PRAGMA schema_version"),
              schema + "\n");
    m_family.open();
    db().Execute("UPDATE TMPF863PTCEA SET nota='revisado'");
    store();
    EXPECT_EQ(column("SELECT nota FROM F863PTCEA WHERE doc_id_d=?", {ruc}),
              (std::vector<std::string>{"revisado", "revisado"}));
}

// A sent return's copies hold its payments and annex lists from its sent copies, of its own
// correlative only, with the names the grids show; the copies of its detail stay empty.
TEST_F(WorkingCopies, SentReturnFillsFromItsSentCopies)
{
    const dao::Value ruc(kRuc);
    db().Execute("INSERT INTO TMPDET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                 " idcasilla, estado) VALUES (6, ?, '2003', '0863', '520', '5', '01', 0)",
                 {ruc});
    db().Execute("INSERT INTO TMPF863PTCEA (tip_doc_d, doc_id_d, periodo, formulario, Anho,"
                 " Importe) VALUES (6, ?, '2003', '0863', '2001', '9')",
                 {ruc});
    for (const char *correl : {"001", "002"}) {
        const dao::Params p{ruc, dao::Value(correl)};
        db().Execute("INSERT INTO HACTA (tip_doc_d, doc_id_d, periodo, formulario, correl,"
                     " per_pag, tipo_asist, saluti, factor, cnumero) VALUES (6, ?, '2003',"
                     " '0863', ?, '200301', '7', '10', 1, '111111')",
                     p);
        db().Execute("INSERT INTO HF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                     " correl, cod_categ, des_placa, cnumero) VALUES (6, ?, '2003', '0863', 0, ?,"
                     " 'A2', 'PGA-457', '222222')",
                     p);
    }
    // The 60th character is an Ñ: the cut counts characters, not bytes.
    const std::string paterno(20, 'P');
    const std::string materno(20, 'M');
    db().Execute(
        "INSERT INTO HF863FIDEICO (tip_doc_d, doc_id_d, periodo, formulario, semana,"
        " correl, tipo_doc_fide, nro_doc_fide, tipo_des_fide, des_apellido_p_fide,"
        " des_apellido_m_fide, des_nombres_fide, tip_emp_fidu, des_razon_fidu,"
        " tipo_doc_ben, nro_doc_ben, tipo_des_ben, des_razon_ben, cod_pat_fide,"
        " mto_saldo, cnumero) VALUES (6, ?, '2003', '0863', 0, '001', 1, '07654321',"
        " '1', ?, ?, 'MARIA DE CARMEN ÑUÑE', '01', 'FIDUCIARIA S.A.', 6, '20100070970', '0',"
        " 'MINERA SUR S.A.', '02', '300', '333333')",
        {ruc, dao::Value(paterno), dao::Value(materno)});

    db::fillWorkingCopies(db(), db::ReturnKey::sent(kRuc, "001"));

    EXPECT_EQ(column("SELECT saluti FROM TMPACTA"), std::vector<std::string>{"10"});
    EXPECT_EQ(column("SELECT cnumero FROM TMPF863VEHIC"), std::vector<std::string>{"000000"});
    EXPECT_EQ(column("SELECT des_nom_razon_fide || '|' || des_nom_razon_ben FROM"
                     " TMPF863FIDEICO"),
              std::vector<std::string>{paterno + " " + materno
                                       + ", MARIA DE CARMEN Ñ|MINERA SUR S.A."});
    EXPECT_TRUE(column("SELECT casilla FROM TMPDET").empty());
    EXPECT_TRUE(column("SELECT Anho FROM TMPF863PTCEA").empty());
}

TEST_F(WorkingCopies, ControlNumberFunctionRefusesUnknownTypes)
{
    db::registerFunctions(db());
    for (const char *types : {"", "TX", "T"}) {
        EXPECT_THROW(db().OpenRecordset("SELECT numero_control(1, ?, 'a', 'b')",
                                        {dao::Value(types)}),
                     dao::DaoError)
            << types;
    }
}

// The copies' control number reads each value by its column's type: a single as the single
// it holds (123456749 is "1.234568E+08" there), as a recordset's field does.
TEST_F(WorkingCopies, ControlNumberFunctionCountsASingleAsASingle)
{
    db::registerFunctions(db());
    const std::string types = {static_cast<char>('0' + static_cast<int>(dao::FieldType::Byte)),
                               static_cast<char>('0' + static_cast<int>(dao::FieldType::Single))};
    for (int leading : {1, 2}) {
        auto rs = db().OpenRecordset("SELECT numero_control(?, ?, 6, 123456749.0)",
                                     {dao::Value(leading), dao::Value(types)});
        EXPECT_EQ(rs->field(0).toString(), leading == 2 ? "806000" : "006150") << leading;
    }
}

// One read of the table list names the first copy that is not a table, a view included.
TEST_F(WorkingCopies, MissingCopyIsNamed)
{
    EXPECT_EQ(db::missingWorkingCopy(db()), "");
    db().DropTable("TMPF863VEHIC");
    db().Execute("CREATE VIEW TMPF863VEHIC AS SELECT 1 AS uno");
    EXPECT_EQ(db::missingWorkingCopy(db()), "TMPF863VEHIC");
    db().DropTable("TMPACTA");
    EXPECT_EQ(db::missingWorkingCopy(db()), "TMPACTA");
}

} // namespace
