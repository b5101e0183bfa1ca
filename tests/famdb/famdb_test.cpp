/*
 * Builds demo families with famdb::createFamily and checks what they hold and how a rebuild
 * behaves. The Family fixture builds one family for the whole suite and opens a new shared
 * connection for each test, while TRIVOX_DBUSER and TRIVOX_DBPASSWORD are held without a value.
 * Its tests only read: settings, column orders, users and taxpayers, PARAM and ERROR rows, control
 * numbers and the demo returns. Each FamilyAgain test makes its own folder and calls createFamily
 * again. They check that a rebuild is refused, with the old database file kept, when that file is
 * held or cannot be locked, or when the disk fills. They also check that a rebuild drops what the
 * programs wrote but keeps link targets and files that are not the family's.
 */
#include "db/connection.h"
#include "db/control_number.h"
#include "famdb/famdb.h"
#include "platform/utilitarios/utilitarios.h"
#include "platform/files/database_lock.h"
#include "tests/support/disk_faults.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;

namespace fs = std::filesystem;

// Works on a copy. Each byte goes through unsigned char before std::toupper, which keeps the call
// defined for bytes above 127.
std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Field names come in the order GetTableDef lists them. They are upper-cased so the expectations
// below need not match the case the schema was written in.
std::vector<std::string> columnsOf(dao::Database &database, const char *table)
{
    std::vector<std::string> names;
    for (const auto &f : database.GetTableDef(table).fields)
        names.push_back(upper(f.name));
    return names;
}

// One demo family for all tests of this file: they only read it.
class Family : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every test reads the same family. The pointer
    // stays set until TearDownTestSuite deletes the folder after the last test.
    static void SetUpTestSuite()
    {
        folder = new TempFolder;
        famdb::createFamily(folder->path());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // Each test gets a new shared connection, from the family folder and the database file
        // inside it. TearDown closes it again, so no test reuses another's recordsets.
        database = db::openShared(folder->path(), folder->path() + famdb::kDatabaseName);
    }
    void TearDown() override { database->Close(); }

    // Returns the first column of the first row as an int, so it suits single-row "SELECT
    // count(*)" queries. The params bind to the ? marks in order.
    int count(const std::string &sql, const dao::Params &params = {})
    {
        auto rs = database->OpenRecordset(sql, params);
        return static_cast<int>(rs->field(0).toInt());
    }

    static TempFolder *folder;
    // These members are built with the fixture, so both variables are in effect before SetUp opens
    // the connection, and they last until the fixture is destroyed.
    ScopedEnv user{"TRIVOX_DBUSER", nullptr};
    ScopedEnv password{"TRIVOX_DBPASSWORD", nullptr};
    std::unique_ptr<dao::Database> database;
};

TempFolder *Family::folder = nullptr;

TEST_F(Family, SettingsFilePointsAtEverything)
{
    // TRIVOX_WINDIR points at the family folder for this test only, so readSettings finds the
    // settings the family wrote there.
    ScopedEnv windir("TRIVOX_WINDIR", folder->path().c_str());
    const db::Settings s = db::readSettings();
    EXPECT_EQ(s.sysPath, folder->path());
    EXPECT_EQ(s.dbPath, folder->path());
    EXPECT_EQ(s.dbName, famdb::kDatabaseName);
    EXPECT_EQ(s.sysUser, famdb::kAdminUser);
    // The subfolders are looked up by appending their names directly to sysPath, so sysPath must
    // end with a separator, as folder->path() does.
    for (const char *sub : {"RPT", "tmp", "0863"})
        EXPECT_TRUE(fs::is_directory(s.sysPath + sub)) << sub;

    // Opening the database from the paths the settings give shows they name a real file, not only
    // that the strings match.
    auto opened = db::openShared(s.sysPath, s.dbPath + s.dbName);
    opened->Close();
}

TEST_F(Family, ColumnOrdersTheModuleReliesOn)
{
    using V = std::vector<std::string>;
    // The exact order of the PARAM columns, compared after upper-casing.
    EXPECT_EQ(columnsOf(*database, "PARAM"),
              (V{"NUMERO", "ARGUMENTO", "FUNCION", "CORREL_PARAM"}));
    // For Reportes only the number of columns is fixed.
    EXPECT_EQ(columnsOf(*database, "Reportes").size(), 3u);
    EXPECT_EQ(columnsOf(*database, "envio_t"),
              (V{"FORMULARIO", "TABLA_O", "TABLA_D", "TABLA_EXT", "INDICE", "OBLIGA",
                 "C_TIP_DOC_D", "C_DOC_ID_D", "C_FORMULARIO", "C_PERIODO", "C_ESTADO", "C_ENVIO",
                 "C_SEMANA"}));
    const V cont = columnsOf(*database, "CONT");
    // Only two CONT positions are fixed: zero-based index 1 (the second column) and index 3 (the
    // fourth).
    EXPECT_EQ(cont.at(1), "DOC_ID_D");
    EXPECT_EQ(cont.at(3), "NOMBRE");
    EXPECT_EQ(columnsOf(*database, "ACTA"),
              (V{"TIP_DOC_D", "DOC_ID_D", "PERIODO", "FORMULARIO", "PER_PAG", "TIPO_ASIST",
                 "SALUTI", "COMPEN", "OTRCRE", "PAGO_R", "FACTOR", "CNUMERO"}));
    // Every return table ends with its control number.
    for (const char *table : {"CAB", "DET", "ACTA", "HCAB", "HDET", "HACTA"})
        EXPECT_EQ(columnsOf(*database, table).back(), "CNUMERO") << table;
    // Index 4 is the fifth column of HDET.
    EXPECT_EQ(columnsOf(*database, "HDET").at(4), "CORREL");
}

TEST_F(Family, UsersAndTheirTaxpayers)
{
    // Collects each user's Tipo as text. A repeated user would keep only the type of its last row.
    auto rs = database->OpenRecordset("SELECT Usuario, Tipo FROM CLAVES ORDER BY Usuario");
    std::map<std::string, std::string> types;
    for (; !rs->EOF_(); rs->MoveNext())
        types[rs->field(0).toString()] = rs->field(1).toString();
    EXPECT_EQ(types[famdb::kAdminUser], "0");
    EXPECT_EQ(types[famdb::kOtherUser], "1");
    // count is used instead of operator[], which would insert an empty entry for a missing user.
    // The guest must have no CLAVES row at all.
    EXPECT_EQ(types.count(famdb::kGuestUser), 0u);

    // Every user, the guest included, owns at least one CONT row.
    for (const char *user : {famdb::kAdminUser, famdb::kOtherUser, famdb::kGuestUser})
        EXPECT_GE(count("SELECT count(*) FROM CONT WHERE Usuario = ?", {user}), 1) << user;

    // Every taxpayer row must have document type 6 and a RUC that ValidaRUC accepts. On failure
    // the RUC is streamed so the row is named.
    const Utilitarios utilitarios;
    auto cont = database->OpenRecordset("SELECT Tip_doc_d, Doc_id_d FROM CONT");
    for (; !cont->EOF_(); cont->MoveNext()) {
        EXPECT_EQ(cont->field(0).toInt(), 6);
        EXPECT_TRUE(utilitarios.ValidaRUC(cont->field(1).toString())) << cont->field(1).toString();
    }
}

// Each case pairs ten leading digits with the full eleven-digit RUC that rucWithCheckDigit must
// return. A shorter input must throw std::invalid_argument instead of producing a digit.
TEST(RucCheckDigit, ModulusElevenWithTenAndElevenFolded)
{
    const struct {
        const char *firstTen;
        const char *ruc;
    } cases[] = {
        {"2045178903", "20451789032"},
        {"2060321457", "20603214570"}, // 11 - sum mod 11 = 10 gives 0
        {"1041236587", "10412365874"},
        {"2010004521", "20100045215"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(famdb::rucWithCheckDigit(c.firstTen), c.ruc);
    // Five digits instead of ten.
    EXPECT_THROW(famdb::rucWithCheckDigit("20451"), std::invalid_argument);
}

// Each PARAM table number must have at least the given count of rows.
TEST_F(Family, ReferenceRowsOfEveryTableTheModuleReads)
{
    const struct {
        const char *numero;
        int atLeast;
    } tables[] = {{"001", 3}, {"004", 3}, {"030", 3}, {"031", 3}, {"404", 1}, {"976", 5}};
    for (const auto &t : tables) {
        EXPECT_GE(count("SELECT count(*) FROM PARAM WHERE Numero = ?", {t.numero}), t.atLeast)
            << t.numero;
    }
    // substr(Argumento, 1, 4) takes the first four characters. Table 975 must have exactly 12 rows
    // whose first four characters are '2003'.
    EXPECT_EQ(count("SELECT count(*) FROM PARAM WHERE Numero = '975'"
                    " AND substr(Argumento, 1, 4) = '2003'"),
              12);
    // The comparison is between texts, which here orders like numbers because both sides are four
    // digits long. Table 404 must have exactly 2 rows up to '2003'.
    EXPECT_EQ(count("SELECT count(*) FROM PARAM WHERE Numero = '404'"
                    " AND substr(Argumento, 1, 4) <= '2003'"),
              2);
    // The bank placeholder and the home country the lists leave out.
    EXPECT_EQ(count("SELECT count(*) FROM PARAM WHERE Numero = '004' AND Argumento = '00'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM PARAM WHERE Numero = '976' AND Argumento = '9589'"), 1);
    // Short bank names stand at positions 38-49.
    auto bank = database->OpenRecordset(
        "SELECT Funcion FROM PARAM WHERE Numero = '004' AND Argumento = '02'");
    // substr is zero-based: offset 37 with length 12 covers one-based positions 38 to 49.
    EXPECT_EQ(bank->field(0).toString().substr(37, 12), "BCO PACIFICO");

    // Every row of one parameter table has one length, in characters.
    auto countries = database->OpenRecordset(
        "SELECT count(DISTINCT length(Funcion)) FROM PARAM WHERE Numero = '976'");
    // A single distinct length means every row of table 976 has the same number of characters.
    EXPECT_EQ(countries->field(0).toInt(), 1);

    // Each listed code must appear exactly once in ERROR, neither missing nor repeated.
    for (const char *code : {"0001", "0008", "0009", "0010", "0039", "0151", "0152"})
        EXPECT_EQ(count("SELECT count(*) FROM ERROR WHERE CodError = ?", {code}), 1) << code;
}

// Every row's stored cnumero must equal what db::fNumeroControl computes from that row with its
// table's second argument. The argument differs per table, so each pair must stay together.
TEST_F(Family, StoredControlNumbersRecompute)
{
    const struct {
        const char *table;
        int n;
    } tables[] = {{"CAB", 5}, {"DET", 6}, {"ACTA", 5}, {"HDET", 7}};
    for (const auto &t : tables) {
        auto rs = database->OpenRecordset(std::string("SELECT * FROM ") + t.table);
        int rows = 0;
        // rows advances together with MoveNext, so a failure message names the row, counted from
        // zero.
        for (; !rs->EOF_(); rs->MoveNext(), ++rows) {
            EXPECT_EQ(rs->field("cnumero").toString(), db::fNumeroControl(*rs, t.n))
                << t.table << " row " << rows;
        }
        // Catches an empty table, where the loop above would pass without checking anything.
        EXPECT_GT(rows, 0) << t.table;
    }
}

TEST_F(Family, OneUnsentReturnWithBoxesAndPayments)
{
    // The four values bind in order to the four ? marks of where: type 6, the unsent RUC, period
    // "2003" and form "0863".
    const dao::Params key{6, famdb::kRucUnsent, "2003", "0863"};
    const std::string where = " WHERE tip_doc_d = ? AND doc_id_d = ? AND periodo = ?"
                              " AND formulario = ?";
    // CAB holds one row in total, and the next check shows it is this return.
    EXPECT_EQ(count("SELECT count(*) FROM CAB"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM CAB" + where, key), 1);
    EXPECT_GT(count("SELECT count(*) FROM DET" + where, key), 20);
    // ACTA rows are split by tipo_asist: twelve of '4' and one of '7'.
    EXPECT_EQ(count("SELECT count(*) FROM ACTA" + where + " AND tipo_asist = '4'", key), 12);
    EXPECT_EQ(count("SELECT count(*) FROM ACTA" + where + " AND tipo_asist = '7'", key), 1);
    // Only the first row found for box 180 is read.
    auto box180 = database->OpenRecordset("SELECT idcasilla FROM DET WHERE casilla = '180'");
    EXPECT_EQ(box180->field(0).toString(), "05");
}

TEST_F(Family, TwoSentCopiesOfOneTaxpayer)
{
    // Sorted by fec_env descending, so the later copy comes first. It carries the order number and
    // control; the earlier copy has a null norden.
    auto rs = database->OpenRecordset("SELECT correl, norden, control FROM HCAB"
                                      " WHERE doc_id_d = ? ORDER BY fec_env DESC",
                                      {famdb::kRucSent});
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->field(0).toString(), famdb::kCorrelSecond);
    const std::string norden = rs->field(1).toString();
    const std::string control = rs->field(2).toString();
    rs->MoveNext();
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->field(0).toString(), famdb::kCorrelFirst);
    EXPECT_TRUE(rs->field(1).isNull());

    auto box806 = database->OpenRecordset("SELECT i_valor FROM HDET WHERE correl = ?"
                                          " AND casilla = '806'",
                                          {famdb::kCorrelSecond});
    ASSERT_FALSE(box806->EOF_());
    // ValidaNumeroOrden must accept the later copy's control, order number and box 806 value
    // together.
    EXPECT_TRUE(Utilitarios().ValidaNumeroOrden(control, norden, box806->field(0).toString()));
    // The earlier copy has no box 806 row at all.
    EXPECT_EQ(count("SELECT count(*) FROM HDET WHERE correl = ? AND casilla = '806'",
                    {famdb::kCorrelFirst}),
              0);
}

TEST_F(Family, AnnexesWaitForTheModuleTables)
{
    // On the family as createFamily leaves it, addDemoAnnexes must return false.
    EXPECT_FALSE(famdb::addDemoAnnexes(*database));
}

TEST(FamilyAgain, ASecondRunReplacesTheFirst)
{
    ScopedEnv user("TRIVOX_DBUSER", nullptr);
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    TempFolder folder;
    // The same folder is given first without and then with a trailing slash. The second run must
    // replace the first family, so CAB ends with one row, not two.
    famdb::createFamily(folder.path() + "demo");
    famdb::createFamily(folder.path() + "demo/");
    auto database = db::openShared(folder.path() + "demo/",
                                   folder.path() + "demo/" + famdb::kDatabaseName);
    auto rs = database->OpenRecordset("SELECT count(*) FROM CAB");
    EXPECT_EQ(rs->field(0).toInt(), 1);
    database->Close();
}

// A family whose database a copy of the program holds is not made again: that copy would go on
// storing returns into a file that no longer has a name.
TEST(FamilyAgain, AFamilyWhoseDatabaseIsHeldIsLeftAsItIs)
{
    TempFolder folder;
    const std::string dir = folder.path() + "demo/";
    famdb::createFamily(dir);
    const std::string database = dir + famdb::kDatabaseName;
    // The inode number tells a new file from the old one under the same name. An accepted rebuild
    // puts a new file in place, as the last check shows, so an unchanged inode means the held
    // database was not replaced.
    struct stat before {};
    ASSERT_EQ(::stat(database.c_str(), &before), 0);
    {
        // The lock lasts until the end of this block. acquire must report Held before createFamily
        // is tried.
        DatabaseLock held(database);
        ASSERT_EQ(held.acquire(), DatabaseLock::Result::Held);
        EXPECT_THROW(famdb::createFamily(dir), std::runtime_error);
        struct stat after {};
        ASSERT_EQ(::stat(database.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        // The settings and workgroup files beside the database stay too.
        EXPECT_TRUE(fs::exists(dir + "Trivox.INI"));
        EXPECT_TRUE(fs::exists(dir + "Trivox.MDW"));
    }
    // Once the lock is released, the same call succeeds.
    famdb::createFamily(dir);
    struct stat again {};
    ASSERT_EQ(::stat(database.c_str(), &again), 0);
    EXPECT_NE(again.st_ino, before.st_ino);
}

// A folder it cannot make is named, with why, in Spanish, by the program as by the library;
// nothing is made.
TEST(FamilyAgain, AFolderThatCannotBeMadeIsNamed)
{
    TempFolder folder;
    const std::string file = folder.path() + "archivo";
    // A one-byte regular file sits where a parent folder would go, so no folder can be made below
    // it.
    std::ofstream(file) << "x";
    const std::string dir = file + "/demo";
    const std::string said = "No se pudo crear la carpeta " + dir
                             + ": una parte de la ruta no es una carpeta";
    try {
        famdb::createFamily(dir);
        ADD_FAILURE() << "made under a file";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), said);
    }
    // The built famdb program runs on the same folder, with its stderr sent to a file. It must
    // exit with status 1 and print the library's message after "famdb: ".
    const test_support::ProgramRun run = test_support::runProgram(
        test_support::builtProgram("famdb/famdb"), {dir}, folder.path() + "stderr.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "famdb: " + said + "\n");
    // Still one byte, so the file in the path was neither replaced nor written.
    EXPECT_EQ(fs::file_size(file), 1u);
}

// Nor is one whose database the user may not write, though the folder is the user's to write:
// its lock cannot be taken, so nothing tells that no copy holds it. Run as another user, in a
// child, since root writes any file.
TEST(FamilyAgain, AFamilyWhoseDatabaseCannotBeLockedIsLeftAsItIs)
{
    // Skipped unless running as root, since only root can switch the child to another uid.
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's run needs root to change its uid";
    // The uid and gid the child switches to.
    constexpr uid_t kNobody = 65534;
    TempFolder folder;
    const std::string dir = folder.path() + "demo/";
    famdb::createFamily(dir);
    const std::string database = dir + famdb::kDatabaseName;
    // The parent folder is readable and searchable by all, the family folder writable by all, and
    // the database writable only by its owner. So the other user may write in the folder but not
    // the file.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
    struct stat before {};
    ASSERT_EQ(::stat(database.c_str(), &before), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // Runs in the child only, which reports by exit code: 0 made again, 1 refused with the
    // permission message, 2 identity not changed, 3 refused for another reason. _exit is used so
    // no exit handlers run and no stdio buffers copied from the parent are flushed.
    if (child == 0) {
        // Supplementary groups and the gid are dropped before the uid, because a process whose uid
        // is no longer root may no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        try {
            famdb::createFamily(dir);
        } catch (const std::exception &e) {
            const bool told = std::string(e.what()).find("no tiene permiso para escribir en ella")
                              != std::string::npos;
            ::_exit(told ? 1 : 3);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal instead of an exit fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "0: made again; 2: no other user; 3: another refusal";
    struct stat after {};
    ASSERT_EQ(::stat(database.c_str(), &after), 0);
    // The database file is still the one the family had before.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// A family made again on a full disk fails and leaves the old family whole: its database, its
// settings and workgroup files and what the programs wrote for it, and nothing half-made.
TEST(FamilyAgain, AFailedFamilyKeepsTheOldOne)
{
    TempFolder folder;
    const std::string dir = folder.path() + "demo/";
    famdb::createFamily(dir);
    // A report file is added so the comparison below covers what a program wrote, not only what
    // createFamily made.
    std::ofstream(dir + "RPT/00000001.PRN") << "reporte";
    // Lists every path under the family folder, recursively. The list is sorted because directory
    // iteration order is unspecified.
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto &entry : fs::recursive_directory_iterator(dir))
            found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> before = names();
    struct stat database {};
    ASSERT_EQ(::stat((dir + famdb::kDatabaseName).c_str(), &database), 0);
    {
        // Inside this scope DiskFaults is set to fail writes with SQLITE_FULL, and the rebuild
        // must throw.
        DiskFaults disk;
        disk.failWrites(SQLITE_FULL);
        EXPECT_ANY_THROW(famdb::createFamily(dir));
    }
    // The same sorted listing as before: nothing added and nothing removed, the report file
    // included.
    EXPECT_EQ(names(), before);
    struct stat after {};
    ASSERT_EQ(::stat((dir + famdb::kDatabaseName).c_str(), &after), 0);
    // Same inode, so the old database file was not replaced.
    EXPECT_EQ(after.st_ino, database.st_ino);
    auto opened = db::openShared(dir, dir + famdb::kDatabaseName);
    // The old family still opens and holds its one CAB row.
    EXPECT_EQ(opened->OpenRecordset("SELECT count(*) FROM CAB")->field(0).toInt(), 1);
    opened->Close();
}

// Creates any missing parent folders, then a one-byte file.
void writeFile(const fs::path &path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// A family made again starts clean: its first report must not take an old report's file. What
// the programs wrote goes, whatever the case of its name; what lies beyond a link planted under
// such a name, and what is not the family's, stays.
TEST(FamilyAgain, AFamilyMadeAgainDropsWhatTheProgramsWrote)
{
    TempFolder folder;
    // A second folder, outside the family, holds the targets of the links planted inside it.
    TempFolder outside;
    const fs::path dir = folder.path() + "demo";
    famdb::createFamily(dir.string());
    // stays tells whether a path must survive the rebuild. Only the file under 0863 and the
    // unrelated notas.txt do.
    const struct {
        const char *path;
        bool stays;
    } cases[] = {
        {"RPT/00000001.PRN", false},
        {"RPT/00000001.pdf", false},
        {"RPT/08632003001X0000123.txt", false},
        {"RPT/old/00000002.PRN", false},
        {"tmp/env863.txt", false},
        {"TMP/08632003001X0000123.txt", false},
        {"Trace.txt", false},
        {"MENS.TXT", false},
        {"0863/rentform.hlp", true},
        {"notas.txt", true},
    };
    for (const auto &c : cases)
        writeFile(dir / c.path);
    writeFile(fs::path(outside.path()) / "rpt/00000001.PRN");
    writeFile(fs::path(outside.path()) / "kept.txt");
    // The link is named rpt in lower case, next to the real RPT. Its target holds a file named
    // like a report.
    fs::create_directory_symlink(fs::path(outside.path()) / "rpt", dir / "rpt");
    // A file link inside tmp that points outside the family.
    fs::create_symlink(fs::path(outside.path()) / "kept.txt", dir / "tmp/link.txt");

    famdb::createFamily(dir.string());
    for (const auto &c : cases)
        EXPECT_EQ(fs::exists(dir / c.path), c.stays) << c.path;
    // symlink_status looks at the link itself, so this checks that the link is gone. The next
    // checks show its targets survived.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "rpt"))) << "the link, not its target";
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tmp/link.txt")));
    EXPECT_TRUE(fs::exists(fs::path(outside.path()) / "rpt/00000001.PRN"));
    EXPECT_TRUE(fs::exists(fs::path(outside.path()) / "kept.txt"));
    // The family's subfolders come back as real folders, not links.
    for (const char *sub : {"RPT", "tmp", "0863"})
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / sub))) << sub;
}

// The names in `dir` that begin with `prefix`.
std::vector<std::string> namesStartingWith(const std::string &dir, const std::string &prefix)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 can only match at the start, so this is a prefix test. Only the
        // folder's own entries are listed, not those of subfolders.
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

// The old family's log, index and journal go with its database: left beside the new one, the
// engine would take them for its own. The folder the new family is made in goes after each run.
TEST(FamilyAgain, AFamilyMadeAgainLeavesNoOldLogNorItsMakingFolder)
{
    TempFolder folder;
    const std::string dir = folder.path() + "demo/";
    famdb::createFamily(dir);
    // A first run leaves no ".famdb-" entry behind.
    EXPECT_EQ(namesStartingWith(dir, ".famdb-"), std::vector<std::string>{}) << "first run";
    // Plants the engine's side files next to the database, as an earlier family would have left
    // them.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        std::ofstream(dir + famdb::kDatabaseName + suffix) << "de la familia anterior";

    famdb::createFamily(dir);
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir + famdb::kDatabaseName + suffix)))
            << suffix;
    // The second run leaves no making folder behind either.
    EXPECT_EQ(namesStartingWith(dir, ".famdb-"), std::vector<std::string>{}) << "second run";
}

// A first run in a folder that holds no family leaves the folder's own files alone.
TEST(FamilyAgain, AFolderWithoutAFamilyKeepsItsFiles)
{
    // Contents of tmp and a Trace.txt, which a family rebuild drops, are kept when the folder held
    // no family before.
    TempFolder folder;
    writeFile(fs::path(folder.path()) / "tmp/mine.txt");
    writeFile(fs::path(folder.path()) / "Trace.txt");
    famdb::createFamily(folder.path());
    EXPECT_TRUE(fs::exists(fs::path(folder.path()) / "tmp/mine.txt"));
    EXPECT_TRUE(fs::exists(fs::path(folder.path()) / "Trace.txt"));
}

} // namespace
