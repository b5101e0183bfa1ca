/*
 * Tests famdb's demo annex step, both called directly and run as the built famdb program with
 * --annexes on a fresh family folder. Called directly after Tabload has created the module tables,
 * addDemoAnnexes must succeed twice and leave one row in each annex table. As a program, it must
 * exit with status 1 when tabload has not run. It must also exit with 1 when the database is held,
 * unwritable, missing or opened with a wrong password, and in those cases leave every table's rows
 * as they were.
 */
#include "db/connection.h"
#include "db/control_number.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "platform/files/database_lock.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;

TEST(DemoAnnexes, WrittenOnceTheModuleTablesExist)
{
    // Both account variables are set to nullptr for the test's scope, so the opens and the
    // programs run here do not take an account from the caller's environment.
    ScopedEnv user("TRIVOX_DBUSER", nullptr);
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    TempFolder folder;
    famdb::createFamily(folder.path());
    auto database = db::openShared(folder.path(), folder.path() + famdb::kDatabaseName);

    std::ostringstream err;
    installer::Tabload tabload(err);
    tabload.setDatabase(database.get());
    tabload.setSysPath(folder.path());
    // pCreaTablas creates the module tables that addDemoAnnexes needs.
    tabload.pCreaTablas();

    ASSERT_TRUE(famdb::addDemoAnnexes(*database));
    ASSERT_TRUE(famdb::addDemoAnnexes(*database)); // a second run replaces its rows

    // n is passed to db::fNumeroControl with the open row, and the stored cnumero must equal its
    // result.
    const struct {
        const char *table;
        int n;
    } tables[] = {{"F863VEHIC", 7},
                  {"F863CASEF", 8},
                  {"F863REDUIT", 9},
                  {"F863INVEXT", 9},
                  {"HF863VEHIC", 8}};
    for (const auto &t : tables) {
        auto rs = database->OpenRecordset(std::string("SELECT * FROM ") + t.table);
        ASSERT_FALSE(rs->EOF_()) << t.table;
        // Exactly one row even after the second run; duplicates from the repeated call would make
        // this 2.
        EXPECT_EQ(rs->RecordCount(), 1) << t.table;
        EXPECT_EQ(rs->field("cnumero").toString(), db::fNumeroControl(*rs, t.n)) << t.table;
    }
    database->Close();
}

// As the README chains them: after a tabload that left the module tables out, the annex step
// fails too, rather than passing with nothing done.
TEST(DemoAnnexes, TheProgramFailsWithoutTheModuleTables)
{
    ScopedEnv user("TRIVOX_DBUSER", nullptr);
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    TempFolder folder;
    famdb::createFamily(folder.path());
    // Only createFamily has run here, so the folder has no module tables.
    const test_support::ProgramRun run = test_support::runProgram(test_support::builtProgram(
                                                                      "famdb/famdb"),
                                                                  {"--annexes", folder.path()},
                                                                  folder.path() + "stderr.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("tabload"), std::string::npos) << run.errors;
}

// Snapshots each table's rows as strings, with nulls written "<Null>". A table with no rows gets
// no map entry, because an entry is only made when a row is pushed.
std::map<std::string, std::vector<std::vector<std::string>>> everyTable(dao::Database &database)
{
    std::map<std::string, std::vector<std::vector<std::string>>> all;
    for (const std::string &table : database.TableNames()) {
        auto rs = database.OpenRecordset("SELECT * FROM " + table);
        for (; !rs->EOF_(); rs->MoveNext()) {
            std::vector<std::string> row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row.push_back(rs->field(i).isNull() ? "<Null>" : rs->field(i).toString());
            all[table].push_back(row);
        }
    }
    return all;
}

// The stored annex rows are what a return open in rentform saves over: while a copy holds the
// database the step refuses, naming who holds it; a database it cannot open (one the user may
// not write, no file, a wrong account) it tells under "Error de Conección" with the number, in
// the open's words as the other programs tell it. Every table stays as it was.
TEST(DemoAnnexes, TheProgramRefusesADatabaseThatACopyOfRentformHolds)
{
    ScopedEnv user("TRIVOX_DBUSER", nullptr);
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    TempFolder folder;
    famdb::createFamily(folder.path());
    const std::string file = folder.path() + famdb::kDatabaseName;
    std::map<std::string, std::vector<std::vector<std::string>>> before;
    {
        auto database = db::openShared(folder.path(), file);
        std::ostringstream err;
        installer::Tabload tabload(err);
        tabload.setDatabase(database.get());
        tabload.pCreaTablas();
        ASSERT_TRUE(famdb::addDemoAnnexes(*database));
        // What a run of the step would put back.
        database->Execute("UPDATE F863VEHIC SET des_marca = 'MAZDA'");
        // Taken after the UPDATE, so a refused run that wrote its rows anyway would differ from
        // this snapshot at F863VEHIC.
        before = everyTable(*database);
        // Closed so that the program run below is the only one opening the file.
        database->Close();
    }
    namespace fs = std::filesystem;
    const std::string moved = folder.path() + "elsewhere.db";
    enum Kind { Held, NotWritable, Missing, WrongAccount };
    const struct {
        const char *name;
        Kind kind;
        std::string told; // "" for the holder's words, known once it holds
        const char *number;
    } cases[] = {
        {"a copy holds it", Held, "", nullptr},
        {"the user may not write it", NotWritable,
         "Error de Conección: No tiene permiso para escribir en la base de datos '" + file + "'",
         "\n 3051"},
        {"no file", Missing, "Error de Conección: No se encuentra el archivo '" + file + "'.",
         "\n 3024"},
        {"a wrong password", WrongAccount,
         "Error de Conección: No es un nombre de cuenta o contraseña válidos.", "\n 3029"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Made for every case, but only the Held case acquires it; release at the end of each case
        // leaves the next case unheld.
        DatabaseLock lock(file);
        std::string told = c.told;
        std::optional<ScopedEnv> wrong;
        if (c.kind == Held) {
            // The test itself becomes the holding copy, and the holder's user and machine are read
            // back for the expected message.
            ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
            const auto holder = lock.holder();
            ASSERT_TRUE(holder);
            told = "ya está abierta en otra copia de la Aplicación, del usuario " + holder->user
                   + " en la máquina " + holder->machine;
        } else if (c.kind == NotWritable) {
            // Replaces every permission bit with read-only ones, so the owner loses write access.
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
        } else if (c.kind == Missing) {
            fs::rename(file, moved);
        } else {
            wrong.emplace("TRIVOX_DBPASSWORD", "no es la clave");
        }
        const test_support::ProgramRun run
            = test_support::runProgram(test_support::builtProgram("famdb/famdb"),
                                       {"--annexes", folder.path()}, folder.path() + "stderr.txt");
        // Dropped right after the run, so the snapshot open below uses the cleared account again.
        wrong.reset();
        if (c.kind == Missing)
            fs::rename(moved, file);
        // Done in every case; adding owner_write where it is already set changes nothing.
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        lock.release();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(told), std::string::npos) << run.errors;
        // For open failures, the number must follow the message on its own line, and the program's
        // own name must not appear.
        if (c.number) {
            EXPECT_NE(run.errors.find(c.number), std::string::npos) << run.errors;
            EXPECT_EQ(run.errors.find("famdb"), std::string::npos) << run.errors;
        } else {
            // A held database must not be reported with the number the unwritable case expects.
            EXPECT_EQ(run.errors.find("\n 3051"), std::string::npos) << run.errors;
        }
        auto database = db::openShared(folder.path(), file);
        // Whatever the failure, no table may differ from the snapshot taken before the loop.
        EXPECT_EQ(everyTable(*database), before);
        database->Close();
    }
}

} // namespace
