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
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;

TEST(DemoAnnexes, WrittenOnceTheModuleTablesExist)
{
    ScopedEnv user("TRIVOX_DBUSER", nullptr);
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    TempFolder folder;
    famdb::createFamily(folder.path());
    auto database = db::openShared(folder.path(), folder.path() + famdb::kDatabaseName);

    std::ostringstream err;
    installer::Tabload tabload(err);
    tabload.setDatabase(database.get());
    tabload.setSysPath(folder.path());
    tabload.pCreaTablas();

    ASSERT_TRUE(famdb::addDemoAnnexes(*database));
    ASSERT_TRUE(famdb::addDemoAnnexes(*database)); // a second run replaces its rows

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
    const test_support::ProgramRun run = test_support::runProgram(test_support::builtProgram(
                                                                      "famdb/famdb"),
                                                                  {"--annexes", folder.path()},
                                                                  folder.path() + "stderr.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("tabload"), std::string::npos) << run.errors;
}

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
// database the step refuses, naming who holds it, as it refuses one the user may not write,
// saying so; every table stays as it was.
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
        before = everyTable(*database);
        database->Close();
    }
    namespace fs = std::filesystem;
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "a copy holds it" : "the user may not write it");
        DatabaseLock lock(file);
        std::string told;
        if (held) {
            ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
            const auto holder = lock.holder();
            ASSERT_TRUE(holder);
            told = "ya está abierta en otra copia de la Aplicación, del usuario " + holder->user
                   + " en la máquina " + holder->machine;
        } else {
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
            // In the open's words and under its title, as the other programs tell it.
            told = "Error de Conección: No tiene permiso para escribir en la base de datos '"
                   + file + "'";
        }
        const test_support::ProgramRun run
            = test_support::runProgram(test_support::builtProgram("famdb/famdb"),
                                       {"--annexes", folder.path()}, folder.path() + "stderr.txt");
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        lock.release();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(told), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("\n 3051") != std::string::npos, !held) << run.errors;
        auto database = db::openShared(folder.path(), file);
        EXPECT_EQ(everyTable(*database), before);
        database->Close();
    }
}

} // namespace
