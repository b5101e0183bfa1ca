/*
 * Runs the installer tabload on a scratch family database and checks what it leaves. Each case
 * points TRIVOX_WINDIR at its own folder, where the settings file, the workgroup file, the
 * database and tmp/env863.txt live. It calls installer::Tabload::Main in this process, or runs the
 * built program as a child, and then reads the result through dao or plain SQLite. The cases cover
 * the module's tables, keys, zero-length rules, reference rows, working copies made again, the
 * transfer file, settings and open failures, locks and full disks. Statement hooks set through
 * dao::faults, whose settings live in globals, let later fixtures stop runs part-way and check
 * that a rerun makes the module whole.
 */
#include "installer/module_schema.h"
#include "installer/reference_rows.h"
#include "installer/tabload.h"

#include "db/connection.h"
#include "db/working_copies.h"
#include "famdb/famdb.h"
#include "platform/dao/dao.h"
#include "platform/dao/fault_points.h"
#include "platform/files/database_lock.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "tests/support/disk_faults.h"
#include "tests/support/other_user.h"
#include "tests/support/plain_sqlite.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/small_disk.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

// The transfer file every case starts with: one line of '|'-separated fields. The run trims the
// spaces around "  T1 ", and the line's first field is not stored: the first transfer test reads
// this line back as formulario '0863', tabla_o 'T1' and tabla_d 'T2'.
const char kEnvOneLine[] = "|  T1 |T2||1|0|6|1|2|3|4|5|6|\r\n";

// Each case gets a new family database in its own folder. TRIVOX_WINDIR points there for the run
// and is put back as it was afterwards.
class TabloadRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = newFolder();
        ASSERT_FALSE(m_dir.empty());
        // Makes the family's files in the folder, so a bare run() succeeds. Cases that need other
        // settings write Trivox.INI over them afterwards.
        famdb::createFamily(m_dir);
        // Kept so that TearDown can restore the variable; when it was not set, TearDown unsets it.
        if (const char *windir = std::getenv("TRIVOX_WINDIR"))
            m_windir = windir;
        setenv("TRIVOX_WINDIR", m_dir.c_str(), 1);
        // Every case starts with a valid one-line transfer file, so a case that does not care
        // about transfers can simply run.
        writeEnv(kEnvOneLine);
    }

    void TearDown() override
    {
        if (m_windir)
            setenv("TRIVOX_WINDIR", m_windir->c_str(), 1);
        else
            unsetenv("TRIVOX_WINDIR");
        std::error_code ec;
        // The error_code overload never throws, so a folder that cannot be fully removed does not
        // fail TearDown.
        fs::remove_all(m_dir, ec);
    }

    // The family's folder, "" when none is made: in the temporary folder, where another user
    // of the machine reaches it.
    virtual std::string newFolder()
    {
        // mkdtemp replaces the XXXXXX in place inside the string's buffer, so on success pattern
        // holds the new folder's name. On failure "" is returned, which SetUp asserts against.
        std::string pattern = (fs::temp_directory_path() / "tabload_XXXXXX").string();
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }

    std::string dbFile() const { return m_dir + "/" + famdb::kDatabaseName; }

    // Bytes as they lie on disk (Windows-1252).
    void writeEnv(const std::string &bytes)
    {
        // The run reads tmp/env863.txt under the folder. Binary mode writes "\r\n" and
        // Windows-1252 bytes exactly as the case gives them.
        fs::create_directories(m_dir + "/tmp");
        std::ofstream(m_dir + "/tmp/env863.txt", std::ios::binary) << bytes;
    }

    void writeIni(const std::string &body)
    {
        std::ofstream(m_dir + "/Trivox.INI", std::ios::binary) << body;
    }

    std::string iniFor(const std::string &sysPath, const std::string &dbName) const
    {
        // DBPath is always the case's folder, so only the system folder and the database name
        // change between cases. Lines end in "\r\n" as the program's settings files do.
        return "[Options]\r\nSysPath=" + sysPath + "\r\nDBPath=" + m_dir + "/\r\nDBName=" + dbName
               + "\r\nSysUser=ADMIN\r\n";
    }

    // Runs the installer in this process with its error stream captured; m_err holds that text
    // afterwards, and the message boxes go to m_script.
    int run()
    {
        std::ostringstream err;
        installer::Tabload tabload(err);
        const int status = tabload.Main();
        m_err = err.str();
        return status;
    }

    // A run while another program holds the lock: one that still waits when the deadline
    // passes fails the case by name, and `release` lets the lock go so that the run ends.
    int runAgainstALock(const std::function<void()> &release)
    {
        // A ceiling, not a wait: the future becomes ready as soon as the run returns.
        constexpr auto kDeadline = std::chrono::seconds(60);
        std::packaged_task<int()> task([this] { return run(); });
        std::future<int> status = task.get_future();
        std::thread runner(std::move(task));
        // A run still blocked at the deadline gets the lock released, so that the thread can
        // finish and join() does not hang the whole suite.
        if (status.wait_for(kDeadline) != std::future_status::ready) {
            ADD_FAILURE() << "the run still waited on the held lock after "
                          << std::chrono::seconds(kDeadline).count() << " s";
            release();
        }
        // Joined in both paths before the status is read, so no thread outlives the fixture.
        runner.join();
        return status.get();
    }

    std::unique_ptr<dao::Database> open()
    {
        // Opens the database with the folder's workgroup file and the account from
        // db::workgroupAccount, as the program does.
        return dao::Database::OpenDatabase(dbFile(), m_dir + "/Trivox.MDW",
                                           db::workgroupAccount());
    }

    static Rows rows(dao::Database &db, const std::string &sql, const dao::Params &p = {})
    {
        Rows out;
        auto rs = db.OpenRecordset(sql, p);
        // Every value is turned into text, with Null written as "<Null>" so it cannot be mistaken
        // for an empty string.
        for (; !rs->EOF_(); rs->MoveNext()) {
            std::vector<std::string> r;
            for (int i = 0; i < rs->fieldCount(); ++i) {
                const dao::Value v = rs->field(i);
                r.push_back(v.isNull() ? "<Null>" : v.toString());
            }
            out.push_back(r);
        }
        // Sorted so that comparisons do not depend on the order the engine returns rows in.
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::string param(dao::Database &db, const std::string &numero,
                             const std::string &argumento, const char *column = "Funcion")
    {
        auto rs = db.OpenRecordset("SELECT * FROM PARAM WHERE Numero = ? AND Argumento = ?",
                                   {numero, argumento});
        // "<missing>" for an absent key, so a missing row fails even a comparison with an empty
        // expected text.
        return rs->EOF_() ? "<missing>" : rs->field(column).toString();
    }

    std::map<std::string, Rows> everyTable(dao::Database &db)
    {
        std::map<std::string, Rows> all;
        // Every table name maps to its sorted rows, so two snapshots are equal only when every
        // table holds the same rows.
        for (const std::string &t : db.TableNames())
            all[t] = rows(db, "SELECT * FROM " + t);
        return all;
    }

    std::string m_dir;
    std::optional<std::string> m_windir; // as it was before the case
    // The error stream text of the latest run(); it is overwritten on each run.
    std::string m_err;
    // Collects the message boxes a run shows, read through shown(); cases that run more than once
    // clear it between runs.
    msg::Script m_script;
};

TEST_F(TabloadRun, FreshDatabaseGetsEveryModuleTableWithItsKey)
{
    ASSERT_EQ(run(), 0) << m_err;
    EXPECT_TRUE(m_script.shown().empty());
    EXPECT_EQ(m_err, "");

    auto db = open();
    std::vector<dao::TableDef> expected = installer::moduleTables();
    // moduleTables() has 31 tables and does not include TMPACTA, which is added from tmpActaTable
    // so that its columns and key are checked too.
    ASSERT_EQ(expected.size(), 31u);
    expected.push_back(installer::tmpActaTable());
    for (const dao::TableDef &want : expected) {
        SCOPED_TRACE(want.name);
        ASSERT_TRUE(db->HasTable(want.name));
        const dao::TableDef got = db->GetTableDef(want.name);
        EXPECT_EQ(got.primaryKeyName, want.primaryKeyName);
        EXPECT_EQ(got.primaryKey, want.primaryKey);
        ASSERT_EQ(got.fields.size(), want.fields.size());
        for (std::size_t i = 0; i < want.fields.size(); ++i) {
            EXPECT_EQ(got.fields[i].name, want.fields[i].name);
            EXPECT_EQ(got.fields[i].type, want.fields[i].type);
            // Sizes are compared only for text fields; the sizes of other types are not checked.
            if (want.fields[i].type == dao::FieldType::Text) {
                EXPECT_EQ(got.fields[i].size, want.fields[i].size) << want.fields[i].name;
            }
        }
    }
    // Key names are checked by their exact text, including those of ACTA and HACTA, whose keys the
    // run puts in place (see PaymentTablesRekeyedWhateverTheirOldKey).
    EXPECT_EQ(db->GetTableDef("F863PTCEA").primaryKeyName, "PK_F857PTCEA");
    EXPECT_EQ(db->GetTableDef("ACTA").primaryKeyName, "PK_ACTA");
    EXPECT_EQ(db->GetTableDef("HACTA").primaryKeyName, "PK_HACTA");
}

// Each case inserts two rows that differ only in columns the table's key leaves out (semana, and
// for HF863FIDEICO also periodo and formulario), so the second insert must be refused as a
// duplicate.
TEST_F(TabloadRun, KeysLeaveOutTheColumnsTheirTablesLeaveOut)
{
    ASSERT_EQ(run(), 0) << m_err;
    auto db = open();
    struct Case {
        const char *table;
        const char *columns;
        dao::Params first;
        dao::Params second;
    };
    const Case cases[] = {
        {"HF863REDUIT",
         "tip_doc_d, doc_id_d, periodo, formulario, semana, correl, tipo_doc, nro_doc, "
         "fec_dist_div, fec_pago, cnumero",
         {6, "20451789032", "2003", "0863", 0, "001", 6, "20100000001", "2003-05-01 00:00:00",
          "2003-06-01 00:00:00", "000000"},
         {6, "20451789032", "2003", "0863", 1, "001", 6, "20100000001", "2003-05-01 00:00:00",
          "2003-06-01 00:00:00", "000000"}},
        {"HF863FIDEICO",
         "tip_doc_d, doc_id_d, periodo, formulario, semana, correl, tipo_doc_fide, "
         "nro_doc_fide, tip_emp_fidu, des_razon_fidu, tipo_doc_ben, nro_doc_ben, cod_pat_fide",
         {6, "20451789032", "2003", "0863", 0, "001", 6, "1", "01", "F", 6, "2", "01"},
         {6, "20451789032", "2004", "0864", 1, "001", 6, "1", "01", "F", 6, "2", "01"}},
        {"F863FIDEICO",
         "tip_doc_d, doc_id_d, periodo, formulario, semana, tipo_doc_fide, nro_doc_fide, "
         "tip_emp_fidu, des_razon_fidu, tipo_doc_ben, nro_doc_ben, cod_pat_fide",
         {6, "20451789032", "2003", "0863", 0, 6, "1", "01", "F", 6, "2", "01"},
         {6, "20451789032", "2003", "0864", 1, 6, "1", "01", "F", 6, "2", "01"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        std::string marks;
        // One placeholder per value, comma-separated: three values give "?, ?, ?".
        for (std::size_t i = 0; i < c.first.size(); ++i)
            marks += i ? ", ?" : "?";
        const std::string sql = std::string("INSERT INTO ") + c.table + " (" + c.columns
                                + ") VALUES (" + marks + ")";
        db->Execute(sql, c.first);
        try {
            // The second row must be refused with errDuplicateKey. Another dao error fails the
            // check, and a success fails through ADD_FAILURE.
            db->Execute(sql, c.second);
            ADD_FAILURE() << "second row accepted";
        } catch (const dao::DaoError &e) {
            EXPECT_EQ(e.number(), dao::errDuplicateKey);
        }
    }
}

TEST_F(TabloadRun, EmptyTextsOnlyWhereAllowed)
{
    ASSERT_EQ(run(), 0) << m_err;
    auto db = open();
    // For each table listed here, the text columns named are the only ones that accept "". A
    // listed table's other text columns must refuse it.
    const std::map<std::string, std::vector<std::string>> allowed{
        {"F863CASEF", {"des_apellido_p", "des_apellido_m", "des_nombres", "des_razon"}},
        {"TMPF863CASEF",
         {"des_apellido_p", "des_apellido_m", "des_nombres", "des_razon", "des_nom_razon"}},
        {"HF863REDUIT", {"des_apellido_p", "des_apellido_m", "des_nombres", "des_razon"}},
        {"HF863INVEXT", {"mto_porc"}},
        {"TMPF863FIDEICO",
         {"des_apellido_p_fide", "des_apellido_m_fide", "des_nombres_fide", "des_razon_fide",
          "des_nom_razon_fide", "des_apellido_p_ben", "des_apellido_m_ben", "des_nombres_ben",
          "des_razon_ben", "des_nom_razon_ben"}},
        {"HF863VEHIC", {"anho_adquisic", "por_deprec"}},
    };
    std::vector<dao::TableDef> tables = installer::moduleTables();
    tables.push_back(installer::tmpActaTable());
    for (const dao::TableDef &t : tables) {
        const dao::TableDef got = db->GetTableDef(t.name);
        for (const dao::FieldDef &f : got.fields) {
            if (f.type != dao::FieldType::Text)
                continue;
            const auto it = allowed.find(t.name);
            // std::count gives 0 or 1 here, which converts to bool as "named in the list".
            const bool listed = it != allowed.end()
                                && std::count(it->second.begin(), it->second.end(), f.name);
            // Tables whose names contain these parts, and TMPACTA, refuse "" in every text column.
            // Tables neither listed nor matched here are not checked.
            const bool neverEmpty = t.name.find("GNDOMRRTA") != std::string::npos
                                    || t.name.find("PTCEA") != std::string::npos
                                    || t.name.find("NODOMIC") != std::string::npos
                                    || t.name.find("MOV") != std::string::npos
                                    || t.name == "TMPACTA";
            if (listed) {
                EXPECT_TRUE(f.allowZeroLength) << t.name << "." << f.name;
            } else if (it != allowed.end() || neverEmpty) {
                EXPECT_FALSE(f.allowZeroLength) << t.name << "." << f.name;
            }
        }
    }

    // And the rule holds on write.
    const char *insert = "INSERT INTO F863CASEF (tip_doc_d, doc_id_d, periodo, formulario, "
                         "semana, Casilla, tipo_doc, nro_doc, des_apellido_m, saldo, cnumero) "
                         "VALUES (6, '20451789032', '2003', '0863', 0, '301', 6, ?, ?, ?, "
                         "'000000')";
    // des_apellido_m is allowed empty in F863CASEF, so "" is stored. saldo is not, so the next
    // insert, with an empty saldo, must fail with errZeroLength.
    EXPECT_NO_THROW(db->Execute(insert, {"20100000001", "", "100"}));
    try {
        db->Execute(insert, {"20100000002", "X", ""});
        ADD_FAILURE() << "empty saldo accepted";
    } catch (const dao::DaoError &e) {
        EXPECT_EQ(e.number(), dao::errZeroLength);
    }
}

TEST_F(TabloadRun, ReferenceRowsExactlyAsListed)
{
    ASSERT_EQ(run(), 0) << m_err;
    auto db = open();
    std::vector<installer::ParamRow> all = installer::moduleParamRows();
    // Walks pointers to the two lists so that both are appended without copying them first.
    for (const auto *list : {&installer::lookupParamRows(), &installer::indexRows()})
        all.insert(all.end(), list->begin(), list->end());
    for (const installer::ParamRow &r : all) {
        EXPECT_EQ(param(*db, r.Numero, r.Argumento), r.Funcion) << r.Numero << r.Argumento;
        EXPECT_EQ(param(*db, r.Numero, r.Argumento, "Correl_param"), r.Correl_param);
    }
    EXPECT_EQ(param(*db, "996", "250"), "F863CASEF      R 1000   6");
    // Read back at their tables' lengths (130 for 044, 83 for 917), so trailing spaces survive
    // storage.
    EXPECT_EQ(param(*db, "044", "6").size(), 130u);
    EXPECT_EQ(param(*db, "917", "19").size(), 83u);

    // Rows come back sorted, so the expected list is given in sorted order. The third column is
    // read as text.
    const Rows reports = rows(*db, "SELECT * FROM Reportes WHERE CodRep LIKE 'RPJ01%'");
    const Rows expected{{"RPJ010", "Renta Persona Jurídica 2003 - Declaración", "1"},
                        {"RPJ011", "Reporte de Envío 2003 -  0863", "1"},
                        {"RPJ012", "Renta Persona Jurídica 2003 - Declaración y anexos", "1"},
                        {"RPJ013", "0863 - Errores Import. Detalle Casillas Est.Finan.", "1"}};
    EXPECT_EQ(reports, expected);
}

TEST_F(TabloadRun, FamilysDocumentTypesAreTheRowsTabloadWrites)
{
    // The family's database already holds four rows of table 044. After the run, the rows with
    // those same Argumento values (column 1) must be unchanged, whatever other 044 rows the run
    // adds.
    const Rows before = rows(*open(), "SELECT * FROM PARAM WHERE Numero = '044'");
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(run(), 0) << m_err;
    Rows after;
    for (const auto &r : rows(*open(), "SELECT * FROM PARAM WHERE Numero = '044'")) {
        for (const auto &b : before)
            if (b[1] == r[1])
                after.push_back(r);
    }
    EXPECT_EQ(after, before);
}

// Leaves tables 917 and 975 and report RPJ010 in a state the run must correct: an old text for a
// listed key, an unlisted key, a 975 row with its own Correl_param, and a changed report.
TEST_F(TabloadRun, UpsertRewritesListedRowsAndKeepsTheRest)
{
    {
        auto db = open();
        db->Execute("DELETE FROM PARAM WHERE Numero IN ('917', '975')");
        db->Execute("DELETE FROM Reportes WHERE CodRep = 'RPJ010'");
        db->Execute("INSERT INTO PARAM VALUES ('917', '03', 'VIEJO', '555')");
        db->Execute("INSERT INTO PARAM VALUES ('917', '18', 'SIN USO', '')");
        db->Execute("INSERT INTO PARAM VALUES ('975', '200305', '1.5', '099')");
        db->Execute("INSERT INTO Reportes VALUES ('RPJ010', 'Otra', 0)");
    }
    // Every PARAM row outside the module's tables, as one text, to prove the run leaves them
    // alone.
    const std::string other = [&] {
        auto db = open();
        std::ostringstream s;
        for (const auto &r : rows(*db, "SELECT * FROM PARAM WHERE Numero NOT IN ("
                                       "'996','992','916','917','918','919','926','927',"
                                       "'044','975')"))
            for (const auto &v : r)
                s << v << '|';
        return s.str();
    }();

    ASSERT_EQ(run(), 0) << m_err;
    auto db = open();
    // The test takes index 3 of the lookup list to be the listed row 917/03.
    const std::string listed917 = installer::lookupParamRows()[3].Funcion;
    EXPECT_EQ(param(*db, "917", "03"), listed917);
    // The listed row replaces both of the planted values: its Funcion and its empty Correl_param
    // stand where 'VIEJO' and '555' were.
    EXPECT_EQ(param(*db, "917", "03", "Correl_param"), "");
    // 917/18 is in no list, so it keeps its planted text.
    EXPECT_EQ(param(*db, "917", "18"), "SIN USO");
    // The listed 975/200305 text replaces '1.5', while Correl_param reads '099' afterwards.
    EXPECT_EQ(param(*db, "975", "200305"), "155.560078");
    EXPECT_EQ(param(*db, "975", "200305", "Correl_param"), "099");
    // The report's description is rewritten while its third column keeps the planted 0.
    EXPECT_EQ(rows(*db, "SELECT * FROM Reportes WHERE CodRep = 'RPJ010'"),
              (Rows{{"RPJ010", "Renta Persona Jurídica 2003 - Declaración", "0"}}));

    std::ostringstream after;
    for (const auto &r : rows(*db, "SELECT * FROM PARAM WHERE Numero NOT IN ("
                                   "'996','992','916','917','918','919','926','927',"
                                   "'044','975')"))
        for (const auto &v : r)
            after << v << '|';
    EXPECT_EQ(after.str(), other);
    // Guards against a comparison of two empty texts: the family has PARAM rows outside the
    // module's tables.
    EXPECT_FALSE(other.empty());
}

TEST_F(TabloadRun, SecondRunChangesNothing)
{
    ASSERT_EQ(run(), 0) << m_err;
    std::map<std::string, Rows> before;
    {
        auto db = open();
        // The payments of a return open in the editor stay for its next save, and so do the
        // rows of a copy that the run opened to empty texts.
        db->Execute("INSERT INTO TMPACTA VALUES ('200301', '1', '0', '0', '1', '4', 1.0)");
        db->Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                    " cod_categ, des_placa, anho_adquisic) VALUES (6, ?, '2003', '0863', 0,"
                    " 'A2', 'PGA-457', '')",
                    {famdb::kRucUnsent});
        // Taken after the planted rows, so the second run must keep the TMPACTA payment and the
        // copy's row with an empty anho_adquisic.
        before = everyTable(*db);
    }
    ASSERT_EQ(run(), 0) << m_err;
    EXPECT_TRUE(m_script.shown().empty());
    auto db = open();
    const std::map<std::string, Rows> after = everyTable(*db);
    EXPECT_EQ(after.at("TMPACTA").size(), 1u);
    EXPECT_EQ(after.at("TMPF863VEHIC").size(), 1u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(db->GetTableDef("ACTA").primaryKeyName, "PK_ACTA");
    EXPECT_EQ(db->GetTableDef("HACTA").primaryKeyName, "PK_HACTA");
}

// A TMPACTA of other columns or another key is made again, empty, with the module's columns
// and key.
TEST_F(TabloadRun, TmpActaOfOtherColumnsIsMadeAgain)
{
    ASSERT_EQ(run(), 0) << m_err;
    using dao::FieldType;
    // The seven TMPACTA columns, with pago_r's length as the parameter. The run's TMPACTA has 15
    // there, as the checks below expect.
    const auto columns = [](int pagoR) {
        return std::vector<dao::FieldDef>{{"per_pag", FieldType::Text, 6},
                                          {"saluti", FieldType::Text, 15},
                                          {"compen", FieldType::Text, 15},
                                          {"otrcre", FieldType::Text, 15},
                                          {"pago_r", FieldType::Text, pagoR},
                                          {"tipo_asist", FieldType::Text, 1},
                                          {"factor", FieldType::Double}};
    };
    // Three differing TMPACTA tables: two columns and no key; a wider pago_r (20) with the right
    // key; the right columns with a key on per_pag alone.
    const dao::TableDef changes[] = {
        {"TMPACTA", {{"per_pag", FieldType::Text, 6}, {"tipo_asist", FieldType::Text, 1}}, "", {}},
        {"TMPACTA", columns(20), "PK_TMPACTA", {"per_pag", "tipo_asist"}},
        {"TMPACTA", columns(15), "PK_TMPACTA", {"per_pag"}}};
    for (const dao::TableDef &changed : changes) {
        // The trace label comes from the planted definition: its column count, pago_r's size, or
        // else its key.
        SCOPED_TRACE(changed.fields.size() == 2    ? "two columns"
                     : changed.fields[4].size > 15 ? "a wider column"
                                                   : "another key");
        {
            auto db = open();
            db->DropTable("TMPACTA");
            db->CreateTable(changed);
            // A row is planted each time; an empty TMPACTA afterwards shows the table was made
            // again rather than altered in place.
            db->Execute("INSERT INTO TMPACTA (per_pag, tipo_asist) VALUES ('200301', '4')");
        }
        ASSERT_EQ(run(), 0) << m_err;
        auto db = open();
        const dao::TableDef def = db->GetTableDef("TMPACTA");
        ASSERT_EQ(def.fields.size(), 7u);
        EXPECT_EQ(def.fields[4].size, 15);
        EXPECT_EQ(def.primaryKey, (std::vector<std::string>{"per_pag", "tipo_asist"}));
        // Seven columns, pago_r at 15 and the key (per_pag, tipo_asist) show the module's
        // definition came back.
        EXPECT_TRUE(everyTable(*db).at("TMPACTA").empty());
    }
}

// Any working copy that stores otherwise than the one the run makes (other columns, types,
// collation or key, a trigger of someone else's), or something else under its name, is made
// again empty, exactly as a fresh run makes it, and a return then opens on it and stores from it.
TEST_F(TabloadRun, WorkingCopyOfOtherSchemaIsMadeAgain)
{
    ASSERT_EQ(run(), 0) << m_err;
    // Lists every schema object tied to the table (the table, its triggers and indexes) with its
    // SQL, read through plain SQLite so nothing in dao hides a difference.
    const auto objects = [this](const std::string &copy) {
        return test_support::plainSql(dbFile(), "SELECT type || ' ' || name || ' ' || ifnull(sql,"
                                                " '') FROM sqlite_master WHERE tbl_name = '"
                                                    + copy + "' ORDER BY name");
    };
    // Each copy's objects as a fresh run leaves them; after every planting the run must bring back
    // exactly this text.
    std::map<std::string, std::string> made;
    for (const char *copy : {"TMPDET", "TMPF863PTCEA", "TMPF863VEHIC"})
        made[copy] = objects(copy);
    using Plant = std::function<void(dao::Database &, const dao::TableDef &)>;
    // Turns a change to the module's definition into a plant that drops the copy and creates the
    // changed table through dao, with dao's own rules.
    const auto planted = [](const std::function<void(dao::TableDef &)> &change) {
        return [change](dao::Database &db, const dao::TableDef &def) {
            dao::TableDef other = def;
            change(other);
            db.DropTable(def.name);
            db.CreateTable(other);
        };
    };
    struct Planting {
        const char *what;
        Plant plant;
        bool table; // the opening finds a table under the name
    };
    const Planting plantings[] = {
        {"a column missing", planted([](dao::TableDef &d) { d.fields.erase(d.fields.end() - 2); }),
         true},
        {"an extra column", planted([](dao::TableDef &d) {
             d.fields.push_back({"sobra", dao::FieldType::Text, 5});
         }),
         true},
        {"another key", planted([](dao::TableDef &d) { d.primaryKey.pop_back(); }), true},
        {"a view",
         [](dao::Database &db, const dao::TableDef &def) {
             db.DropTable(def.name);
             db.Execute("CREATE VIEW " + def.name + " AS SELECT * FROM PARAM");
         },
         false},
        {"an index of another table",
         [](dao::Database &db, const dao::TableDef &def) {
             db.DropTable(def.name);
             db.Execute("CREATE INDEX " + def.name + " ON PARAM (Numero)");
         },
         false},
        // Opening a return fills the copy: the trigger would delete a stored surname.
        {"a trigger of someone else's",
         [](dao::Database &db, const dao::TableDef &def) {
             db.Execute("CREATE TRIGGER borra AFTER INSERT ON " + def.name
                        + " BEGIN DELETE FROM DET WHERE casilla = '815'; END");
         },
         true},
        // The engine's table alone differs: its rules and its definition rows stand.
        {"a column without its collation",
         [this](dao::Database &, const dao::TableDef &def) {
             // The planted table is rebuilt through plain SQLite from its stored CREATE, with its
             // last " COLLATE NOCASE" taken out and its triggers put back as they were.
             const std::string of = " FROM sqlite_master WHERE tbl_name = '" + def.name + "'";
             std::string sql = test_support::plainSql(dbFile(),
                                                      "SELECT sql" + of + " AND type = 'table'");
             const std::string rules = test_support::plainSql(dbFile(),
                                                              "SELECT sql || ';'" + of
                                                                  + " AND type = 'trigger'");
             // The run's copy must carry a BEFORE INSERT trigger; without it this planting would
             // test nothing.
             ASSERT_NE(rules.find("BEFORE INSERT"), std::string::npos) << rules;
             const std::size_t at = sql.rfind(" COLLATE NOCASE");
             ASSERT_NE(at, std::string::npos) << sql;
             // 15 is the length of " COLLATE NOCASE".
             sql.erase(at, 15);
             // plainSql's output ends in a newline. Replacing it with ';' lets the trigger
             // statements follow in the same script.
             sql.back() = ';';
             EXPECT_EQ(test_support::plainSql(dbFile(),
                                              "DROP TABLE " + def.name + "; " + sql + rules),
                       "");
         },
         true},
        {"a unique index of someone else's",
         [](dao::Database &db, const dao::TableDef &def) {
             // A unique index on the last column; the module's copy has none there.
             db.Execute("CREATE UNIQUE INDEX solo ON " + def.name + " (" + def.fields.back().name
                        + ")");
         },
         true},
        // Without it the copy takes what its definition refuses (a text past its length).
        {"its insert rule dropped",
         [this](dao::Database &, const dao::TableDef &def) {
             // dao names its insert trigger "__dao_ins_" plus the table name; dropped, the table
             // takes texts longer than its columns allow.
             EXPECT_EQ(test_support::plainSql(dbFile(),
                                              "DROP TRIGGER \"__dao_ins_" + def.name + "\""),
                       "");
         },
         true},
        // The stored definition still says Text: the engine's own table says otherwise.
        {"a column of another type, without its collation and rules",
         [this](dao::Database &, const dao::TableDef &def) {
             // Picks the last text column outside the key, so that changing its type leaves the
             // key's columns as they were.
             const auto text = std::find_if(def.fields.rbegin(), def.fields.rend(),
                                            [&](const dao::FieldDef &f) {
                                                return f.type == dao::FieldType::Text
                                                       && std::find(def.primaryKey.begin(),
                                                                    def.primaryKey.end(), f.name)
                                                              == def.primaryKey.end();
                                            });
             ASSERT_NE(text, def.fields.rend());
             std::string sql = test_support::plainSql(
                 dbFile(), "SELECT sql FROM sqlite_master WHERE name = '" + def.name + "'");
             // Drops the newline that plainSql leaves after the statement.
             sql.pop_back();
             // Every collation is removed, not only the changed column's, and no triggers are
             // added back, so the table keeps only its dao definition rows.
             for (std::size_t at; (at = sql.find(" COLLATE NOCASE")) != std::string::npos;)
                 sql.erase(at, 15);
             // The column as dao writes a text: its quoted name and VARCHAR(size), e.g.
             // "des_placa" VARCHAR(10) for a size of 10.
             const std::string column = "\"" + text->name + "\" VARCHAR("
                                        + std::to_string(text->size) + ")";
             ASSERT_NE(sql.find(column), std::string::npos) << sql;
             sql.replace(sql.find(column), column.size(), "\"" + text->name + "\" DOUBLE");
             EXPECT_EQ(test_support::plainSql(dbFile(), "DROP TABLE " + def.name + "; " + sql),
                       "");
         },
         true},
    };
    // Every planting is tried on each of the three copies; each run in between puts the copy back
    // before the next planting.
    for (const char *copy : {"TMPDET", "TMPF863PTCEA", "TMPF863VEHIC"}) {
        const dao::TableDef &def = installer::moduleTable(copy);
        for (const Planting &p : plantings) {
            SCOPED_TRACE(std::string(copy) + ", " + p.what);
            {
                auto db = open();
                p.plant(*db, def);
                // missingWorkingCopy names the copy only when no table stands under its name (a
                // view, an index); for a table of another shape it returns "".
                EXPECT_EQ(db::missingWorkingCopy(*db), p.table ? "" : copy);
            }
            ASSERT_EQ(run(), 0) << m_err;
            EXPECT_EQ(m_err, "");
            EXPECT_EQ(objects(copy), made[copy]);
            auto db = open();
            const dao::TableDef got = db->GetTableDef(copy);
            EXPECT_EQ(got.primaryKey, def.primaryKey);
            ASSERT_EQ(got.fields.size(), def.fields.size());
            for (std::size_t i = 0; i < def.fields.size(); ++i) {
                EXPECT_EQ(got.fields[i].name, def.fields[i].name);
                EXPECT_EQ(got.fields[i].type, def.fields[i].type);
            }
            EXPECT_EQ(db::missingWorkingCopy(*db), "");
            // Filling and storing the copies for a return, inside a transaction, shows that a
            // return can open on the rebuilt copy and save from it.
            dao::Transaction t(*db);
            const db::ReturnKey key = db::ReturnKey::current(famdb::kRucUnsent);
            EXPECT_NO_THROW(db::fillWorkingCopies(*db, key));
            EXPECT_NO_THROW(db::storeWorkingCopies(*db, key));
        }
    }
}

TEST_F(TabloadRun, PaymentTablesRekeyedWhateverTheirOldKey)
{
    // Each pass removes the ACTA and HACTA keys, then either puts back a key named "PrimaryKey" on
    // the same columns or leaves none. The run must give each table its constraintName and
    // columns.
    for (const char *oldKey : {"PrimaryKey", ""}) {
        SCOPED_TRACE(oldKey);
        {
            auto db = open();
            for (const installer::CoreKey *k : {&installer::actaKey(), &installer::hactaKey()}) {
                const std::string current = db->GetTableDef(k->table).primaryKeyName;
                // A table without a key has an empty key name, and there is nothing to drop.
                if (!current.empty())
                    db->DropConstraint(k->table, current);
                if (*oldKey)
                    db->AddPrimaryKey(k->table, oldKey, k->columns);
            }
        }
        ASSERT_EQ(run(), 0) << m_err;
        auto db = open();
        for (const installer::CoreKey *k : {&installer::actaKey(), &installer::hactaKey()}) {
            const dao::TableDef def = db->GetTableDef(k->table);
            EXPECT_EQ(def.primaryKeyName, k->constraintName);
            EXPECT_EQ(def.primaryKey, k->columns);
        }
    }
}

TEST_F(TabloadRun, ActaWithRepeatedKeysKeepsItsKeyAndRows)
{
    // A key that includes cnumero. The two rows below differ only in cnumero, so the module's key
    // cannot be added over them.
    const std::vector<std::string> wider{"tip_doc_d", "doc_id_d",   "periodo", "formulario",
                                         "per_pag",   "tipo_asist", "cnumero"};
    Rows before;
    {
        auto db = open();
        db->DropConstraint("ACTA", db->GetTableDef("ACTA").primaryKeyName);
        db->AddPrimaryKey("ACTA", "PrimaryKey", wider);
        const char *insert = "INSERT INTO ACTA (tip_doc_d, doc_id_d, periodo, formulario, "
                             "per_pag, tipo_asist, saluti, compen, otrcre, pago_r, factor, "
                             "cnumero) VALUES (6, '20999999999', '2003', '0863', '200301', "
                             "'4', '1', '0', '0', '1', 1.0, ?)";
        db->Execute(insert, {"000001"});
        db->Execute(insert, {"000002"});
        before = rows(*db, "SELECT * FROM ACTA");
    }
    // The run fails and names PK_ACTA, while ACTA keeps its wider key and both rows.
    EXPECT_NE(run(), 0);
    EXPECT_NE(m_err.find("PK_ACTA"), std::string::npos) << m_err;
    auto db = open();
    const dao::TableDef def = db->GetTableDef("ACTA");
    EXPECT_EQ(def.primaryKeyName, "PrimaryKey");
    EXPECT_EQ(def.primaryKey, wider);
    EXPECT_EQ(rows(*db, "SELECT * FROM ACTA"), before);
    // The rest of the run still did its work.
    EXPECT_EQ(db->GetTableDef("HACTA").primaryKeyName, "PK_HACTA");
    // The run still wrote HACTA's key and the reference rows after ACTA failed.
    EXPECT_EQ(param(*db, "996", "250"), "F863CASEF      R 1000   6");
}

TEST_F(TabloadRun, MissingCopyOfAnExistingFamilyIsMadeAgain)
{
    ASSERT_EQ(run(), 0) << m_err;
    {
        auto db = open();
        // Two copies and a stored table are dropped from a family that was whole.
        db->DropTable("TMPF863CASEF");
        db->DropTable("HF863VEHIC");
        db->DropTable("F863PTCEA");
    }
    // A second run must make the three tables again without showing anything or writing an error.
    EXPECT_EQ(run(), 0) << m_err;
    EXPECT_TRUE(m_script.shown().empty());
    EXPECT_EQ(m_err, "");
    auto db = open();
    for (const char *name : {"TMPF863CASEF", "HF863VEHIC", "F863PTCEA"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(db->HasTable(name));
        const dao::TableDef got = db->GetTableDef(name);
        EXPECT_EQ(got.primaryKeyName, installer::moduleTable(name).primaryKeyName);
        EXPECT_EQ(got.primaryKey, installer::moduleTable(name).primaryKey);
    }
    // Made again, its columns were opened to empty texts too.
    for (const dao::FieldDef &f : db->GetTableDef("TMPF863CASEF").fields)
        EXPECT_EQ(f.allowZeroLength, f.name.rfind("des_", 0) == 0) << f.name;
}

// A database made before these working copies existed gets them on the next run, each with
// its stored table's columns and key, and keeps every stored row.
TEST_F(TabloadRun, WorkingCopiesAreAddedBesideTheStoredRows)
{
    // A first run makes everything. The cases then drop each working copy and leave one stored row
    // in each stored table except DET.
    ASSERT_EQ(run(), 0) << m_err;
    struct Case {
        const char *stored;
        const char *copy;
        const char *insert;
    };
    const Case cases[] = {
        {"F863NODOMIC", "TMPF863NODOMIC",
         "INSERT INTO F863NODOMIC (tip_doc_d, doc_id_d, Periodo, formulario, Semana, tipo_doc,"
         " nro_doc, Beneficiario, cod_pais, direccion, No_retencion, retencion, mto_retenido,"
         " cnumero) VALUES (6, '20451789032', '2003', '0863', 0, 'PASAPORTE', 'A100',"
         " 'ACME LTD', '9249', 'FIFTH AVE 1', '0', '1000', '300', '123456')"},
        {"F863MOV_IME", "TMPF863MOV_IME",
         "INSERT INTO F863MOV_IME (tip_doc_d, doc_id_d, periodo, formulario, semana, casilla,"
         " claseact, saldoini, SaldoFin, cnumero) VALUES (6, '20451789032', '2003', '0863', 0,"
         " '317', '1', '40000', '40000', '123456')"},
        {"F863MOVDA_IME", "TMPF863MOVDA_IME",
         "INSERT INTO F863MOVDA_IME (tip_doc_d, doc_id_d, periodo, formulario, semana, casilla,"
         " claseact, saldoini, SaldoFin, cnumero) VALUES (6, '20451789032', '2003', '0863', 0,"
         " '328', '1', '10000', '10000', '123456')"},
        {"F863PTCEA", "TMPF863PTCEA",
         "INSERT INTO F863PTCEA (tip_doc_d, doc_id_d, periodo, formulario, Anho, Importe,"
         " cnumero) VALUES (6, '20451789032', '2003', '0863', '2001', '5000', '123456')"},
        {"DET", "TMPDET", nullptr},
    };
    std::map<std::string, std::string> before;
    {
        auto db = open();
        for (const Case &c : cases) {
            db->DropTable(c.copy);
            if (c.insert)
                db->Execute(c.insert);
        }
    }
    // Reads the stored rows through plain SQLite, so the comparison is of the exact text the file
    // gives back.
    const auto rowsOf = [this](const Case &c) {
        return test_support::plainSql(dbFile(), std::string("SELECT * FROM ") + c.stored);
    };
    for (const Case &c : cases)
        before[c.stored] = rowsOf(c);
    EXPECT_EQ(run(), 0) << m_err;
    EXPECT_EQ(m_err, "");
    auto db = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.copy);
        ASSERT_TRUE(db->HasTable(c.copy));
        const dao::TableDef stored = db->GetTableDef(c.stored);
        const dao::TableDef copy = db->GetTableDef(c.copy);
        // Each copy takes its key, column names, types and sizes from its stored table as the
        // database holds it.
        EXPECT_EQ(copy.primaryKey, stored.primaryKey);
        ASSERT_EQ(copy.fields.size(), stored.fields.size());
        for (std::size_t i = 0; i < stored.fields.size(); ++i) {
            EXPECT_EQ(copy.fields[i].name, stored.fields[i].name);
            EXPECT_EQ(copy.fields[i].type, stored.fields[i].type);
            EXPECT_EQ(copy.fields[i].size, stored.fields[i].size);
        }
        // The stored rows are unchanged by the run that added the copies.
        EXPECT_EQ(rowsOf(c), before[c.stored]);
    }
}

TEST_F(TabloadRun, FamilyThatCannotBeMadeIsLeftOutWholeAndTheRunFails)
{
    {
        auto db = open();
        // A view named HF863CASEF makes the family's CREATE TABLE fail.
        db->Execute("CREATE VIEW HF863CASEF AS SELECT 1 AS uno");
    }
    // The run fails, and m_err names both the failed statement and the missing table.
    EXPECT_NE(run(), 0);
    EXPECT_NE(m_err.find("CREATE TABLE HF863CASEF"), std::string::npos) << m_err;
    EXPECT_NE(m_err.find("HF863CASEF: la tabla no existe"), std::string::npos) << m_err;
    auto db = open();
    // F863CASEF, a member of the same family, is not created either, while the working copies are
    // still made.
    EXPECT_FALSE(db->HasTable("F863CASEF"));
    // A working copy is no member of its family: it stands on its own.
    EXPECT_TRUE(db->HasTable("TMPF863CASEF"));
    EXPECT_TRUE(db->HasTable("TMPF863REDUIT"));
}

TEST_F(TabloadRun, TableNamesFoundWhateverTheirStoredCase)
{
    {
        auto db = open();
        dao::TableDef def = installer::moduleTable("F863CASEF");
        def.name = "f863Casef";
        def.primaryKeyName = "PK_f863Casef";
        db->CreateTable(def);
    }
    // setDatabase lets fExisteTabla check an open database without running Main.
    auto db = open();
    std::ostringstream err;
    installer::Tabload tabload(err);
    tabload.setDatabase(db.get());
    // With the table stored as "f863Casef", the upper-case name is found and the lower-case one is
    // not, while F863VEHIC, never made here, is not found.
    EXPECT_TRUE(tabload.fExisteTabla("F863CASEF"));
    EXPECT_FALSE(tabload.fExisteTabla("f863casef"));
    EXPECT_FALSE(tabload.fExisteTabla("F863VEHIC"));
}

// ---- transfer definitions ----

TEST_F(TabloadRun, TransferLineInsertedThenUpdatedInPlace)
{
    {
        // Rows for another form (0621) and for another tabla_o of form 0863, which the run must
        // leave as they are.
        auto db = open();
        db->Execute("INSERT INTO envio_t VALUES ('0621', 'T1', 'X', 'Y', 1, 1, 1, 1, 1, 1, 1, "
                    "1, 1)");
        db->Execute("INSERT INTO envio_t VALUES ('0863', 'OTRA', 'X', 'Y', 1, 1, 1, 1, 1, 1, "
                    "1, 1, 1)");
    }
    ASSERT_EQ(run(), 0) << m_err;
    const char *select = "SELECT * FROM envio_t WHERE formulario = '0863' AND tabla_o = 'T1'";
    {
        auto db = open();
        // The default line becomes one 0863 row with its names trimmed and its fourth field empty.
        EXPECT_EQ(rows(*db, select),
                  (Rows{{"0863", "T1", "T2", "", "1", "0", "6", "1", "2", "3", "4", "5", "6"}}));
    }
    // Same key again, twice: one row, the later line's values.
    writeEnv("x|T1|D2| E2 |2|1|7|1.5|2|3|4|5|6|\r\nx| T1|D3|E3|3|1|7|8|9|10|11|12|13|ignored\r\n");
    // Two lines whose tabla_o is T1 once trimmed. The later line's values win, and its fourteenth
    // field, "ignored", is not stored.
    ASSERT_EQ(run(), 0) << m_err;
    auto db = open();
    EXPECT_EQ(rows(*db, select),
              (Rows{{"0863", "T1", "D3", "E3", "3", "1", "7", "8", "9", "10", "11", "12", "13"}}));
    // The planted rows for another form and another tabla_o are unchanged.
    EXPECT_EQ(rows(*db, "SELECT formulario, tabla_d FROM envio_t WHERE formulario <> '0863' "
                        "OR tabla_o = 'OTRA'"),
              (Rows{{"0621", "X"}, {"0863", "X"}}));
}

TEST_F(TabloadRun, TransferFieldsAreDataNeverSql)
{
    // A quote, a statement separator and Windows-1252 accents on disk.
    writeEnv("0|O'Brien; DROP TABLE PARAM|C\xf3"
             "digo||1|0|6|1|2|3|4|5|6|\r\n");
    // The fields are stored as values, not SQL: the quote and the semicolon land in tabla_o as
    // text, PARAM still exists, and the byte 0xF3 is stored as the accented letter the test
    // expects.
    ASSERT_EQ(run(), 0) << m_err;
    auto db = open();
    EXPECT_EQ(rows(*db, "SELECT tabla_o, tabla_d FROM envio_t WHERE formulario = '0863'"),
              (Rows{{"O'Brien; DROP TABLE PARAM", "Código"}}));
    EXPECT_TRUE(db->HasTable("PARAM"));
}

// Names with letters beyond A-Z leave a file that any SQLite client checks and reindexes
// without harm; a name that differs from a stored one in the case of such letters is that
// same name.
TEST_F(TabloadRun, NamesBeyondAToZKeepTheFileStandard)
{
    // One transfer line with the given tabla_o and tabla_d and fixed numbers.
    auto line = [](const std::string &name, const std::string &destination) {
        return "0|" + name + "|" + destination + "||1|0|6|1|2|3|4|5|6|\r\n";
    };
    // Š Ñ É Ÿ é É é É Ñ ñ in Windows-1252; "éc" is the name "ÉC", "ñb" the name "ÑB".
    std::string env;
    // Ten lines leave eight rows, since two names equal earlier ones once case is ignored.
    for (const char *name : {"\x8a"
                             "A",
                             "\xd1"
                             "B",
                             "\xc9"
                             "C",
                             "\x9f"
                             "D",
                             "\xe9"
                             "a",
                             "\xc9"
                             "b",
                             "\xe9"
                             "c",
                             "\xc9"
                             "D",
                             "\xd1"
                             "a",
                             "\xf1"
                             "b"})
        env += line(name, "D");
    writeEnv(env);
    ASSERT_EQ(run(), 0) << m_err;
    const std::string countSql = "SELECT count(*) FROM envio_t WHERE formulario = '0863'";
    // Checked by plain SQLite, outside the program, so the file must hold up for a client that
    // opens it as it stands.
    EXPECT_EQ(test_support::integrityCheck(dbFile()), "ok\n");
    EXPECT_EQ(test_support::plainSql(dbFile(), countSql), "8\n");

    // The shell's repair, then a run that meets the same names in other cases.
    EXPECT_EQ(test_support::plainSql(dbFile(), "REINDEX"), "");
    // ñandu1 and ÑANDU2 are new and ÑANDU1 is the same name as ñandu1, so 8 + 2 = 10 rows. ñandu1
    // keeps its first spelling and takes the later line's destination, TRES.
    writeEnv(line("\xf1"
                  "andu1",
                  "UNO")
             + line("\xd1"
                    "ANDU2",
                    "DOS")
             + line("\xd1"
                    "ANDU1",
                    "TRES"));
    ASSERT_EQ(run(), 0) << m_err;
    EXPECT_EQ(test_support::integrityCheck(dbFile()), "ok\n");
    EXPECT_EQ(test_support::plainSql(dbFile(), countSql), "10\n");
    auto db = open();
    EXPECT_EQ(rows(*db, "SELECT tabla_o, tabla_d FROM envio_t WHERE tabla_o LIKE '%andu%'"
                        " ORDER BY tabla_d"),
              (Rows{{"ÑANDU2", "DOS"}, {"ñandu1", "TRES"}}));
}

TEST_F(TabloadRun, TransferFileEndsAtItsFirstBlankLine)
{
    // The line of spaces ends the file, so the line for B after it is never read.
    writeEnv("0|A|D||1|0|6|1|2|3|4|5|6|\r\n   \r\n0|B|D||1|0|6|1|2|3|4|5|6|\r\n");
    ASSERT_EQ(run(), 0) << m_err;
    auto db = open();
    EXPECT_EQ(rows(*db, "SELECT tabla_o FROM envio_t WHERE formulario = '0863'"), (Rows{{"A"}}));
}

TEST_F(TabloadRun, BadTransferFiles)
{
    struct Case {
        const char *name;
        const char *bytes; // nullptr: no file
        int status;
        const char *message; // part of the message; "" for none
        int rowsLoaded;
    };
    // Each case gives the file's bytes, the status, a piece of the one message shown (or none) and
    // the rows left. The line of twelve fields is refused after the line before it was loaded, and
    // "uno" and 300 fail on the field the message names.
    const Case cases[] = {
        {"missing", nullptr, 1, "env863.txt", 0},
        {"empty", "", 0, "", 0},
        {"twelve fields", "0|A|D||1|0|6|1|2|3|4|5|6|\r\n0|B|D||1|0|6|1|2|3|4|5|\r\n", 1, "línea 2",
         1},
        {"not a number", "0|A|D||uno|0|6|1|2|3|4|5|6|\r\n", 1, "indice", 0},
        {"byte out of range", "0|A|D||1|0|300|1|2|3|4|5|6|\r\n", 1, "c_tip_doc_d", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto db = open();
            db->Execute("DELETE FROM envio_t WHERE formulario = '0863'");
            // The 996 rows are deleted first, so the check below shows that the reference rows are
            // written back even when the transfer file then fails.
            db->Execute("DELETE FROM PARAM WHERE Numero = '996'");
        }
        m_script.clear();
        // Removed every time, so the "missing" case finds no file left by the case before.
        fs::remove(m_dir + "/tmp/env863.txt");
        if (c.bytes)
            writeEnv(c.bytes);
        EXPECT_EQ(run(), c.status) << m_err;
        if (*c.message) {
            ASSERT_EQ(m_script.shown().size(), 1u);
            EXPECT_NE(m_script.shown()[0].text.find(c.message), std::string::npos)
                << m_script.shown()[0].text;
        } else {
            EXPECT_TRUE(m_script.shown().empty());
        }
        auto db = open();
        EXPECT_EQ(rows(*db, "SELECT * FROM envio_t WHERE formulario = '0863'").size(),
                  static_cast<std::size_t>(c.rowsLoaded));
        // The reference rows come first and stay.
        EXPECT_EQ(param(*db, "996", "250"), "F863CASEF      R 1000   6");
    }
}

// A family table that is there but cannot be read as the run reads it stops the run at that
// row with its error; what came before stays written.
TEST_F(TabloadRun, AFamilyTableThatCannotBeReadStopsTheRunWithItsError)
{
    {
        auto db = open();
        // envio_t is replaced by a table without the columns the run reads, and two reference
        // tables lose their rows.
        db->DropTable("envio_t");
        db->Execute("CREATE TABLE envio_t (otra TEXT)");
        db->Execute("DELETE FROM PARAM WHERE Numero IN ('975', '996')");
    }
    EXPECT_NE(run(), 0);
    ASSERT_EQ(m_script.shown().size(), 1u);
    // The engine's own error text is shown, as one message.
    EXPECT_EQ(m_script.shown()[0].text, "Error 3061: Pocos parámetros. Se esperaba 1.");
    // Reference rows written before envio_t was read are still there after the failure.
    EXPECT_EQ(param(*open(), "975", "200312"), "157.506072");
    EXPECT_EQ(param(*open(), "996", "250"), "F863CASEF      R 1000   6");
}

// ---- settings and the database ----

TEST_F(TabloadRun, WithoutSystemFolderNothingIsOpened)
{
    // No settings file, no SysPath, and a SysPath of spaces only. Each must fail with the same
    // information message.
    const std::string cases[] = {"", "[Options]\r\nDBName=familia.db\r\n",
                                 "[Options]\r\nSysPath=   \r\nDBName=familia.db\r\n"};
    for (const std::string &ini : cases) {
        m_script.clear();
        if (ini.empty())
            fs::remove(m_dir + "/Trivox.INI");
        else
            writeIni(ini);
        EXPECT_NE(run(), 0);
        ASSERT_EQ(m_script.shown().size(), 1u) << ini;
        const msg::Message &m = m_script.shown()[0];
        EXPECT_EQ(m.text, "Debe instalar primero el ZRV ");
        EXPECT_EQ(m.title, "Mensaje");
        EXPECT_EQ(m.icon, msg::Icon::Information);
    }
    // The database the case made is untouched: none of the module's tables were created.
    EXPECT_FALSE(open()->HasTable("F863CASEF"));
}

// A settings file that is there but is no file to read (a pipe, a folder) is named, never
// waited on; nothing is opened.
TEST_F(TabloadRun, ASettingsFileThatCannotBeReadIsNamed)
{
    const std::string ini = m_dir + "/Trivox.INI";
    // A FIFO and a folder at the settings path. Opening a FIFO for reading blocks until a writer
    // comes, so the run must name the file without reading it.
    const std::function<void()> plant[] = {
        [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); },
        [&] { fs::create_directory(ini); },
    };
    for (const auto &p : plant) {
        m_script.clear();
        fs::remove(ini);
        p();
        EXPECT_NE(run(), 0);
        ASSERT_EQ(m_script.shown().size(), 1u);
        // rfind(prefix, 0) == 0 is a starts-with test.
        EXPECT_EQ(m_script.shown()[0].text.rfind("El archivo de configuración ", 0), 0u)
            << m_script.shown()[0].text;
        EXPECT_NE(m_script.shown()[0].text.find("TRIVOX_WINDIR"), std::string::npos);
    }
    fs::remove(ini);
    EXPECT_FALSE(open()->HasTable("F863CASEF"));
}

TEST_F(TabloadRun, SystemFolderWithTwoTrailingSeparators)
{
    // A SysPath ending in "//" still leads the run to the right folder.
    writeIni(iniFor(m_dir + "//", famdb::kDatabaseName));
    ASSERT_EQ(run(), 0) << m_err;
    EXPECT_TRUE(open()->HasTable("F863CASEF"));
}

// The program on a disk that fills part-way: the full disk is said once under the database's
// title, never as a statement, naming the log and index the engine could not fold into the
// file; a run once the disk has room completes the module and leaves neither.
TEST_F(TabloadRun, TheProgramOnAFullDiskNamesWhatItLeaves)
{
    const std::string disk = m_dir + "/disco/";
    fs::create_directory(disk);
    const std::string database = disk + famdb::kDatabaseName;
    // Runs on a 600 KiB disk mounted at `disk`. It copies the family's files there, points the
    // settings and TRIVOX_WINDIR at it, and runs the built program. It records the status, the
    // errors and which of -wal and -shm are left, then grows the disk to 8 MiB and runs again.
    const auto step = [&]() -> std::string {
        for (const char *name : {famdb::kDatabaseName, "Trivox.MDW"})
            fs::copy_file(m_dir + "/" + name, disk + name);
        fs::create_directory(disk + "tmp");
        fs::copy_file(m_dir + "/tmp/env863.txt", disk + "tmp/env863.txt");
        std::ofstream(disk + "Trivox.INI", std::ios::binary)
            << "[Options]\r\nSysPath=" + disk + "\r\nDBPath=" + disk
                   + "\r\nDBName=familia.db\r\nSysUser=ADMIN\r\n";
        // The child takes the variable from this process, and TearDown restores it afterwards.
        setenv("TRIVOX_WINDIR", disk.c_str(), 1);
        const auto left = [&] {
            std::string out;
            for (const char *suffix : {"-wal", "-shm"})
                out += fs::exists(database + suffix) ? std::string(" ") + suffix : "";
            return out;
        };
        const test_support::ProgramRun full = test_support::runProgram(test_support::builtProgram(
                                                                           "installer/tabload"),
                                                                       {}, m_dir + "/full.txt");
        // Each run gives one line: status, error text, "left:" and the leftover suffixes, so one
        // string compare checks both runs.
        std::string told = std::to_string(full.status) + full.errors + "left:" + left() + "\n";
        if (!test_support::resizeSmallDisk(disk, 8 << 20))
            return told + "the disk could not grow";
        const test_support::ProgramRun again = test_support::runProgram(test_support::builtProgram(
                                                                            "installer/tabload"),
                                                                        {}, m_dir + "/again.txt");
        return told + std::to_string(again.status) + again.errors + "left:" + left() + "\n";
    };
    std::string why;
    // onSmallDisk returns nothing, with the reason in `why`, when this machine cannot make such a
    // disk; the case is then skipped.
    const std::optional<std::string> told = test_support::onSmallDisk(disk, 600 << 10, step, why);
    if (!told)
        GTEST_SKIP() << why;
    // The first run exits 1 with the full-disk message, code 3026, and leaves -wal and -shm. The
    // second exits 0 and leaves neither.
    EXPECT_EQ(*told, "1Error de Conección: No hay suficiente espacio en el disco. Quedan '"
                         + database + "-wal' y '" + database
                         + "-shm' junto a la base de datos, con cambios que aún no pasaron a"
                           " ella: no los borre; cuando el disco tenga espacio ejecute tabload"
                           " de nuevo.\n 3026\nleft: -wal -shm\n0left:\n");
}

TEST_F(TabloadRun, DatabaseThatCannotBeOpened)
{
    struct Case {
        const char *name;
        std::string dbName;
        std::string bytes; // written over the database file when not empty
        std::string text;
    };
    // An empty DBName and one outside the folder get the installer's own wording; a missing file
    // and 4096 bytes of 'x' get the engine's texts naming the file.
    const Case cases[] = {
        {"no DBName", "", "",
         db::openFailureText(dao::errCouldNotOpen, db::OpenFailureWording::Installer)},
        {"DBName out of the folder", "../familia.db", "",
         db::openFailureText(dao::errCouldNotOpen, db::OpenFailureWording::Installer)},
        // The engine's own text names the file that failed.
        {"missing file", "otra.db", "",
         "No se encuentra el archivo '" + m_dir + "/otra.db'.\n 3024"},
        {"not a database", "basura.db", std::string(4096, 'x'),
         "Formato de base de datos '" + m_dir + "/basura.db' no reconocido.\n 3343"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_script.clear();
        // Only the garbage case writes a file, so "otra.db" really does not exist.
        if (!c.bytes.empty())
            std::ofstream(m_dir + "/" + c.dbName, std::ios::binary) << c.bytes;
        writeIni(iniFor(m_dir + "/", c.dbName));
        EXPECT_NE(run(), 0);
        ASSERT_EQ(m_script.shown().size(), 1u);
        EXPECT_EQ(m_script.shown()[0].title, "Error de Conección");
        EXPECT_EQ(m_script.shown()[0].text, c.text);
    }
}

// Only a family's database is written: a file without one of the family's tables is refused
// before the open writes anything, naming the file and the tables it lacks, and stays as it was
// to the byte, with no log or index left beside it.
TEST_F(TabloadRun, ADatabaseThatIsNotTheFamilysIsRefusedBeforeAnyWrite)
{
    const auto bytesOf = [](const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // All the family's thirteen tables, as the message lists them for a file that has none of
    // them.
    const std::string todas = "le faltan las tablas CONT, CLAVES, ERROR, PARAM, SPOOL, Reportes,"
                              " envio_t, CAB, DET, ACTA, HCAB, HDET y HACTA";
    const struct {
        const char *name;
        std::string dbName;
        std::function<void(const std::string &)> make;
        std::string text;
    } cases[] = {
        {"another program's SQLite file", "notas.db",
         [](const std::string &f) {
             std::ofstream(f, std::ios::binary).flush();
             ASSERT_EQ(test_support::plainSql(f, "CREATE TABLE notas (texto TEXT);"
                                                 " INSERT INTO notas VALUES ('hola')"),
                       "");
         },
         "La base de datos '" + m_dir + "/notas.db' no es la de la familia: " + todas
             + ". No se ha escrito nada en ella.\n 3078"},
        {"an SQLite file without tables", "vacia.db",
         [](const std::string &f) {
             std::ofstream(f, std::ios::binary).flush();
             ASSERT_EQ(test_support::plainSql(f, "PRAGMA user_version = 7"), "");
         },
         "La base de datos '" + m_dir + "/vacia.db' no es la de la familia: " + todas
             + ". No se ha escrito nada en ella.\n 3078"},
        {"an empty file", "cero.db",
         [](const std::string &f) { std::ofstream(f, std::ios::binary).flush(); },
         "Formato de base de datos '" + m_dir + "/cero.db' no reconocido.\n 3343"},
        {"the family's database without envio_t", famdb::kDatabaseName,
         [this](const std::string &) { open()->DropTable("envio_t"); },
         "La base de datos '" + dbFile()
             + "' no es la de la familia: le falta la tabla envio_t. No se ha escrito nada en"
               " ella.\n 3078"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = m_dir + "/" + c.dbName;
        c.make(file);
        writeIni(iniFor(m_dir + "/", c.dbName));
        const std::string before = bytesOf(file);
        // Every file except the empty-file case must have bytes before the run; otherwise the byte
        // comparison below would prove little.
        ASSERT_FALSE(before.empty() && c.dbName != "cero.db");
        m_script.clear();
        EXPECT_EQ(run(), 1);
        ASSERT_EQ(m_script.shown().size(), 1u);
        EXPECT_EQ(m_script.shown()[0].title, "Error de Conección");
        EXPECT_EQ(m_script.shown()[0].text, c.text);
        // Compared byte for byte: refusing the file must not even change its header.
        EXPECT_TRUE(bytesOf(file) == before) << "the file changed";
        // The open must not have left a log or index beside the file either.
        for (const char *beside : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(file + beside)) << beside;
    }
}

TEST_F(TabloadRun, DatabaseHeldByAnotherProgramOrReadOnly)
{
    const std::string locked = " 3051- Base de datos esta bloqueda";
    {
        sqlite3 *holder = nullptr;
        ASSERT_EQ(sqlite3_open(dbFile().c_str(), &holder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_NE(runAgainstALock(
                      [holder] { sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr); }),
                  0);
        // A second ROLLBACK does no harm if release already ran; its result is ignored.
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        ASSERT_EQ(m_script.shown().size(), 1u);
        EXPECT_EQ(m_script.shown()[0].text, locked);
        EXPECT_EQ(m_script.shown()[0].title, "Error de Conección");
    }
    // One the user may not write is told as such.
    m_script.clear();
    // Read-only for everyone, so the run must refuse with the not-writable message, code 3051.
    fs::permissions(dbFile(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_NE(run(), 0);
    // Gives write back so that TearDown and open() can use the file.
    fs::permissions(dbFile(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text,
              "No tiene permiso para escribir en la base de datos '" + dbFile()
                  + "'. Pida al administrador permiso de lectura y escritura sobre el archivo.\n"
                    " 3051");
    EXPECT_FALSE(open()->HasTable("F863CASEF"));

    // Another user, who may not write the file or its folder (where the engine makes its log
    // and index), is told the same before the lock: nothing else would tell that the first
    // write must fail.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    const std::string refused = "No tiene permiso para escribir en la base de datos '" + dbFile()
                                + "'";
    // The file at 0644 with its folder at 0777 leaves another user unable to write the file. The
    // file at 0666 with its folder at 0755 lets the file be written but keeps -wal and -shm from
    // being created.
    const struct {
        const char *name;
        mode_t fileMode;
        mode_t folderMode;
        std::string said;
    } others[] = {
        {"the file", 0644, 0777,
         refused + ". Pida al administrador permiso de lectura y escritura sobre el archivo."},
        {"its folder", 0666, 0755,
         refused + ": no puede crear en su carpeta " + m_dir
             + "/ los archivos -wal y -shm, donde se guardan sus cambios. Pida al administrador"
               " permiso de escritura sobre la carpeta."},
    };
    for (const auto &c : others) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(dbFile().c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(m_dir.c_str(), c.folderMode), 0);
        // Runs the installer as another user; it gives nothing when the uid cannot be changed.
        const auto said = test_support::asAnotherUser([&] {
            m_script.clear();
            const int status = run();
            const std::string text = m_script.shown().empty() ? "" : m_script.shown()[0].text;
            return std::to_string(status) + " " + text;
        });
        if (!said) {
            std::printf("skipped another user's run: changing the uid needs root\n");
            // Returns from the whole test, so the remaining case is skipped too.
            return;
        }
        EXPECT_EQ(*said, "1 " + c.said + "\n 3051");
        EXPECT_FALSE(open()->HasTable("F863CASEF"));
    }
}

// Globals, because the statement hook is a free function with no state of its own.
std::string gRunDatabase;
std::vector<std::string> gRefusals;

// Every statement of the run finds the database held, by the program, as a copy of rentform
// started then would.
void refusalMeanwhile(std::string_view, bool)
{
    // A second lock on the same file tries it as another copy of the program would. The refusal
    // text is recorded, or "" when the lock was granted.
    DatabaseLock other(gRunDatabase);
    const auto refusal = db::lockDatabase(other, false);
    gRefusals.push_back(refusal ? refusal->text : "");
}

// The run holds the database from before its open to its end, and who holds it is told by the
// program's name.
TEST_F(TabloadRun, TheDatabaseIsHeldForTheWholeRunByName)
{
    gRunDatabase = dbFile();
    gRefusals.clear();
    // Installed for this run only, so every statement records whether the file was held at that
    // moment.
    dao::faults::setStatementHook(refusalMeanwhile);
    const int status = run();
    dao::faults::setStatementHook(nullptr);
    ASSERT_EQ(status, 0) << m_err;
    // More than ten statements, and each refusal starts with the program's name, so the lock was
    // held at every one of them.
    ASSERT_GT(gRefusals.size(), 10u);
    const std::string told = "La base de datos " + dbFile()
                             + " está en uso por el programa tabload, del usuario ";
    for (const std::string &refusal : gRefusals)
        ASSERT_EQ(refusal.rfind(told, 0), 0u) << refusal;
    // A new lock is granted after the run, so the run let the lock go when it ended.
    DatabaseLock after(dbFile());
    EXPECT_EQ(after.acquire(), DatabaseLock::Result::Held);
}

// A return open in rentform relies on its working copies and stored rows: the program run while
// a copy holds the database refuses at once, naming who holds it, and changes nothing, not even
// a working copy of another column that it would make again, nor TMPACTA.
TEST_F(TabloadRun, TheProgramRefusesADatabaseThatACopyOfRentformHolds)
{
    ASSERT_EQ(run(), 0) << m_err;
    // The whole schema, with its SQL, through plain SQLite, so the comparison shows any object the
    // refused run might have made or changed.
    const auto schema = [this] {
        return test_support::plainSql(dbFile(), "SELECT type || ' ' || name || ' ' ||"
                                                " ifnull(sql, '') FROM sqlite_master ORDER BY 1");
    };
    std::map<std::string, Rows> before;
    {
        auto db = open();
        // A copy with an extra column, which a normal run would make again, plus a TMPACTA
        // payment. Both must survive the refused run.
        dao::TableDef older = installer::moduleTable("TMPF863VEHIC");
        older.fields.push_back({"sobra", dao::FieldType::Text, 5});
        db->DropTable(older.name);
        db->CreateTable(older);
        db->Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                    " cod_categ, des_placa) VALUES (6, ?, '2003', '0863', 0, 'A2', 'PGA-457')",
                    {famdb::kRucUnsent});
        db->Execute("INSERT INTO TMPACTA VALUES ('200301', '1', '0', '0', '1', '4', 1.0)");
        before = everyTable(*db);
    }
    const std::string schemaBefore = schema();
    DatabaseLock held(dbFile());
    // This process holds the lock as a copy of rentform would, and the program runs as a separate
    // process.
    ASSERT_EQ(held.acquire(), DatabaseLock::Result::Held);
    const test_support::ProgramRun program = test_support::runProgram(test_support::builtProgram(
                                                                          "installer/tabload"),
                                                                      {}, m_dir + "/stderr.txt");
    EXPECT_NE(program.status, 0);
    const auto holder = held.holder();
    ASSERT_TRUE(holder);
    // The refusal names the holder's user, machine and time as the lock records them.
    EXPECT_NE(program.errors.find("ya está abierta en otra copia de la Aplicación, del usuario "
                                  + holder->user + " en la máquina " + holder->machine
                                  + " desde el " + holder->since),
              std::string::npos)
        << program.errors;
    EXPECT_EQ(schema(), schemaBefore);
    EXPECT_EQ(everyTable(*open()), before);
}

// ---- runs stopped half-way ----

constexpr int kShards = 16;
// The child's exit status when a keep fails, which fails the parent's check for a status of 0.
constexpr int kNotKept = 86;

// Points counted by countOrKeep in this process: COMMITs inside transactions and every statement
// outside them.
int gStatements = 0;
// A run that keeps the family's folder, as a kill there would leave it, at every point of
// this shard's into a folder of gKept named by the point.
int gShard = -1;
// Set in the child before its run, along with gKept: the folder copied and the folder that
// receives each copy.
std::string gFamily;
std::string gKept;

// Inside a transaction every stop leaves the file as a stop just before its COMMIT does, so
// those are the points taken there; outside, every statement. A process killed at a point
// leaves its files as they stand there (what it wrote, it wrote to the system, and its locks
// go with it): a copy of them is what the next run finds.
void countOrKeep(std::string_view sql, bool inTransaction)
{
    // Inside a transaction only COMMIT is a point.
    if (inTransaction && sql != "COMMIT")
        return;
    const int point = gStatements++;
    // gShard -1 only counts. Otherwise every sixteenth point is kept: shard 3 keeps points 3, 19,
    // 35 and so on.
    if (gShard < 0 || point % kShards != gShard)
        return;
    std::error_code ec;
    // The family's folder as it stands at this point, copied into gKept/<point>.
    fs::copy(gFamily, gKept + "/" + std::to_string(point), fs::copy_options::recursive, ec);
    // _exit ends the forked child at once, without running the parent's destructors or atexit
    // handlers in it.
    if (ec)
        _exit(kNotKept);
}

// A database as famdb leaves it, restored at will, and what a whole run leaves in it. Inside
// the build folder: a case that ctest ends at its time limit cannot remove its folder, and the
// next run removes it.
class TabloadStopped : public TabloadRun {
protected:
    void SetUp() override
    {
        TabloadRun::SetUp();
        // The pristine bytes are only whole when no -wal holds changes beside them.
        m_pristine = readBytes(dbFile());
        ASSERT_FALSE(fs::exists(dbFile() + "-wal"));
        // Every case of these fixtures counts its points through this hook.
        dao::faults::setStatementHook(countOrKeep);
    }
    void TearDown() override
    {
        // Removed before the base teardown, so no later statement reaches the hook.
        dao::faults::setStatementHook(nullptr);
        TabloadRun::TearDown();
    }

    std::string newFolder() override { return test_support::scratchFolder("tabload_"); }

    static std::string readBytes(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void restore()
    {
        // Logs first: a -wal left beside the restored bytes would be read back with them.
        for (const char *suffix : {"-wal", "-shm"})
            fs::remove(dbFile() + suffix);
        // Truncated and written in place, so the file keeps its identity.
        std::ofstream(dbFile(), std::ios::binary | std::ios::trunc) << m_pristine;
    }

    // Every table's definition and rows, TMPACTA's rows aside.
    std::string snapshot()
    {
        auto db = open();
        std::ostringstream out;
        for (const auto &[name, rowsOf] : everyTable(*db)) {
            const dao::TableDef def = db->GetTableDef(name);
            out << name << " " << def.primaryKeyName << "(";
            for (const std::string &k : def.primaryKey)
                out << k << ",";
            out << ")";
            for (const dao::FieldDef &f : def.fields)
                out << " " << f.name << ":" << static_cast<int>(f.type) << ":" << f.size << ":"
                    << f.allowZeroLength;
            out << "\n";
            // TMPACTA's definition is kept and its rows left out.
            if (name == "TMPACTA")
                continue;
            for (const auto &r : rowsOf) {
                for (const std::string &v : r)
                    out << v << "|";
                out << "\n";
            }
        }
        return out.str();
    }

    std::string m_pristine;
};

// Each shard runs the installer once, in a child process, keeping the family's folder as a
// kill would leave it at every sixteenth of those points of a full run; then, for each, puts
// the folder back so and runs the installer again to its end. The database file keeps its
// identity, as it does under a kill: the holder's note names it. No run waits for the disk:
// a kill leaves the files alike whether they were synced or not.
class TabloadInterrupted : public TabloadStopped, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        TabloadStopped::SetUp();
        // Runs do not wait for syncs here: a kill leaves the files the same either way.
        m_disk.skipSyncs();
        m_kept = test_support::scratchFolder("tabload_kept_");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_kept, ec);
        TabloadStopped::TearDown();
    }

    // The family's folder as `kept` holds it, the database file written over in place.
    void putBack(const std::string &kept)
    {
        // Everything but the database file is removed, so that no log or folder from an earlier
        // stop stays behind.
        for (const auto &entry : fs::directory_iterator(m_dir)) {
            if (entry.path() != dbFile())
                fs::remove_all(entry.path());
        }
        for (const auto &entry : fs::directory_iterator(kept)) {
            const fs::path to = fs::path(m_dir) / entry.path().filename();
            if (to == dbFile())
                std::ofstream(to, std::ios::binary | std::ios::trunc) << readBytes(entry.path());
            else
                fs::copy(entry.path(), to, fs::copy_options::recursive);
        }
    }

    DiskFaults m_disk;
    std::string m_kept;
};

TEST_P(TabloadInterrupted, NextRunMakesTheModuleWholeWhereverTheLastStopped)
{
    // A first, whole run with counting only gives the number of points and the state a complete
    // run leaves.
    gStatements = 0;
    gShard = -1;
    ASSERT_EQ(run(), 0) << m_err;
    const int statements = gStatements;
    // More than 100 points, so each shard tests several stops.
    ASSERT_GT(statements, 100);
    const std::string whole = snapshot();

    // The child starts from the pristine database, as the counting run did, so its points match
    // that run's.
    restore();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        gStatements = 0;
        gShard = GetParam();
        gFamily = m_dir;
        gKept = m_kept;
        std::ostringstream ignored;
        installer::Tabload tabload(ignored);
        // The child runs Main and leaves through _exit with its status, never returning into the
        // test framework.
        _exit(tabload.Main());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have ended normally with status 0; a failed keep shows as kNotKept.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // This shard's points, e.g. shard 2 with 250 points tries 2, 18, …, 242. Each is put back and
    // rerun, and must end as the whole run did.
    for (int stopAt = GetParam(); stopAt < statements; stopAt += kShards) {
        SCOPED_TRACE("stopped before statement " + std::to_string(stopAt));
        const std::string kept = m_kept + "/" + std::to_string(stopAt);
        ASSERT_TRUE(fs::is_directory(kept));
        putBack(kept);
        ASSERT_EQ(run(), 0) << m_err;
        ASSERT_EQ(snapshot(), whole);
    }
}

// Sixteen instances, shards 0 to 15, together cover every point.
INSTANTIATE_TEST_SUITE_P(Shards, TabloadInterrupted, ::testing::Range(0, kShards));

} // namespace

namespace {

// Another program that takes the write lock before a statement outside a transaction and
// keeps it.
std::atomic<sqlite3 *> gHolder = nullptr;
// The file to lock, and the 0-based count, among statements outside a transaction, at which to
// take the lock.
std::string gHeldFile;
int gTakeLockAt = -1;
int gStatementsOutside = 0;

void takeLockPartWay(std::string_view, bool inTransaction)
{
    // Takes the lock once only: not inside a transaction, not when already held, and only at the
    // gTakeLockAt-th statement outside one.
    if (inTransaction || gHolder || gStatementsOutside++ != gTakeLockAt)
        return;
    sqlite3 *holder = nullptr;
    sqlite3_open(gHeldFile.c_str(), &holder);
    // BEGIN IMMEDIATE takes the write lock. If that fails, gHolder stays null and the test's check
    // that the lock was taken fails.
    if (sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(holder);
        return;
    }
    // Published through the atomic so that the release callback, run from the test's thread, sees
    // it.
    gHolder = holder;
}

} // namespace

// A disk that refuses the run's writes (full or failing) ends the run at the first refusal,
// said once as the database's failure, never as the statement it met; once the disk takes
// writes again a rerun completes the module as a whole run does. (What it says of a log left
// beside the file, the program on a real disk shows.)
TEST_F(TabloadStopped, AFullDiskEndsTheRunAtItsFirstRefusal)
{
    gStatements = 0;
    gShard = -1;
    ASSERT_EQ(run(), 0) << m_err;
    // The state a whole run leaves, which every rerun below must match.
    const std::string whole = snapshot();
    const struct {
        int code;
        std::string said;
    } cases[] = {
        {SQLITE_FULL, "No hay suficiente espacio en el disco.\n 3026"},
        {SQLITE_IOERR_WRITE, "Error de disco o de red en el archivo '" + dbFile() + "'.\n 3043"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        restore();
        m_script.clear();
        int status = 0;
        {
            // Writes fail with the case's code only while `disk` lives; the rerun after the block
            // writes normally.
            DiskFaults disk;
            disk.failWrites(c.code);
            status = run();
        }
        EXPECT_EQ(status, 1);
        // Nothing is said on the error stream: the failure is shown only as the database's
        // message.
        EXPECT_EQ(m_err, "");
        ASSERT_EQ(m_script.shown().size(), 1u);
        EXPECT_EQ(m_script.shown()[0].title, "Error de Conección");
        EXPECT_EQ(m_script.shown()[0].text, c.said);

        // Once writes are taken again, a rerun must end as the whole run did and leave no log or
        // index beside the file.
        EXPECT_EQ(run(), 0) << m_err;
        EXPECT_EQ(snapshot(), whole);
        for (const char *suffix : {"-wal", "-shm"})
            EXPECT_FALSE(fs::exists(dbFile() + suffix)) << suffix;
    }
}

// A lock held past the engine's wait ends the run at the statement that waited it out: the
// lock is said once and the status is not 0; once the lock is gone a rerun completes the
// module as a whole run does.
TEST_F(TabloadStopped, ALockHeldPastTheWaitEndsTheRunAndARerunCompletesIt)
{
    // The counting hook is put back so that this first run counts its points.
    dao::faults::setStatementHook(countOrKeep);
    gStatements = 0;
    gShard = -1;
    ASSERT_EQ(run(), 0) << m_err;
    const int statements = gStatements;
    const std::string whole = snapshot();
    restore();

    gHeldFile = dbFile();
    gStatementsOutside = 0;
    // A third of the counted points, used as an index among statements outside a transaction only.
    gTakeLockAt = statements / 3;
    dao::faults::setStatementHook(takeLockPartWay);
    // If the run still waits at the deadline, the holder is rolled back so the run can end.
    const int status = runAgainstALock([] {
        if (sqlite3 *holder = gHolder)
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    dao::faults::setStatementHook(nullptr);
    ASSERT_NE(gHolder, nullptr) << "the lock was never taken";
    // The holder is released and closed after the run, so that the rerun finds the file free.
    sqlite3_exec(gHolder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(gHolder);
    gHolder = nullptr;

    // While it waits the run says so; then the lock is said under the database's title, as
    // an open's failure is, never as the statement that waited.
    EXPECT_NE(status, 0);
    // The run says once that it is waiting, then gives up when the engine's wait runs out.
    EXPECT_EQ(m_err, "tabload: la base de datos está bloqueada por otro programa; esperando...\n");
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].title, "Error de Conección");
    EXPECT_EQ(m_script.shown()[0].text, "No se pudo actualizar; bloqueado actualmente.\n 3218");
    // The stopped run had changed part of the database, so the rerun below has work to finish.
    EXPECT_NE(snapshot(), whole);

    // With the lock gone, the rerun must end as the whole run did.
    EXPECT_EQ(run(), 0) << m_err;
    EXPECT_EQ(snapshot(), whole);
}
