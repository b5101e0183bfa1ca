#include "db/connection.h"
#include "db/control_number.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/wait.h>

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
    const char *buildDir = std::getenv("RENTFORM_BUILD_DIR");
    const std::string program = std::string(buildDir ? buildDir : RENTFORM_BUILD_DIR_DEFAULT)
                                + "/famdb/famdb";
    const std::string errors = folder.path() + "stderr.txt";
    const int status = std::system(
        ("'" + program + "' --annexes '" + folder.path() + "' 2>'" + errors + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(errors);
    const std::string said((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(said.find("tabload"), std::string::npos) << said;
}

} // namespace
