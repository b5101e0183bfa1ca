/*
 * Tests the start-up connection code. It covers reading the INI settings from the folder named by
 * TRIVOX_WINDIR and the workgroup account with its environment overrides. It also covers opening a
 * database through the workgroup file, the wording of open failures, and the refusals given when
 * another program holds the database or the user may not write it. The fixture makes an empty
 * database and a workgroup file for the default account before each open.
 */
#include "db/connection.h"
#include "platform/files/database_lock.h"
#include "famdb/famdb.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <sys/stat.h>

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;

namespace fs = std::filesystem;

// Copies a fixture over Trivox.INI in the temporary folder, replacing any earlier copy, so
// readSettings reads it once TRIVOX_WINDIR points there.
void useSettingsFile(const TempFolder &folder, const char *fixture)
{
    fs::copy_file(fs::path(DB_TEST_FIXTURES) / fixture, folder.path() + "Trivox.INI",
                  fs::copy_options::overwrite_existing);
}

// The fixture has blanks around its values and no database name key: values come back trimmed and
// the missing key as empty text.
TEST(ReadSettings, ValuesAreTrimmedAndMissingKeysEmpty)
{
    TempFolder folder;
    ScopedEnv windir("TRIVOX_WINDIR", folder.path().c_str());
    useSettingsFile(folder, "settings_blanks_no_dbname.ini");

    const db::Settings s = db::readSettings();
    EXPECT_EQ(s.sysPath, "/srv/trivox/");
    EXPECT_EQ(s.dbPath, "/srv/trivox/datos/");
    EXPECT_EQ(s.dbName, "");
    EXPECT_EQ(s.sysUser, "CONTADOR");
}

// Section and key names are matched without regard to case; a key absent from this fixture still
// reads as empty.
TEST(ReadSettings, SectionAndKeysWithoutRegardToCase)
{
    TempFolder folder;
    ScopedEnv windir("TRIVOX_WINDIR", folder.path().c_str());
    useSettingsFile(folder, "settings_lower_case_keys.ini");

    const db::Settings s = db::readSettings();
    EXPECT_EQ(s.sysPath, "C:/TRIVOX/");
    EXPECT_EQ(s.dbName, "familia.db");
    EXPECT_EQ(s.sysUser, "");
}

// With no settings file every field is empty rather than the read failing.
TEST(ReadSettings, MissingFileReadsEmpty)
{
    TempFolder folder;
    ScopedEnv windir("TRIVOX_WINDIR", folder.path().c_str());

    const db::Settings s = db::readSettings();
    EXPECT_EQ(s.sysPath, "");
    EXPECT_EQ(s.dbPath, "");
    EXPECT_EQ(s.dbName, "");
    EXPECT_EQ(s.sysUser, "");
}

// With both variables given as nullptr the built-in defaults are used: eight characters each, and
// never the same text for user and password.
TEST(WorkgroupAccount, DefaultsAreEightCharactersEach)
{
    ScopedEnv user("TRIVOX_DBUSER", nullptr);
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    const dao::Account a = db::workgroupAccount();
    EXPECT_EQ(a.user.size(), 8u);
    EXPECT_EQ(a.password.size(), 8u);
    EXPECT_NE(a.user, a.password);
}

// Each variable overrides only its own value: the user comes from the environment while the
// password keeps its eight-character default.
TEST(WorkgroupAccount, EnvironmentOverridesEachValue)
{
    ScopedEnv user("TRIVOX_DBUSER", "operador");
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    const dao::Account a = db::workgroupAccount();
    EXPECT_EQ(a.user, "operador");
    EXPECT_EQ(a.password.size(), 8u);

    // A second ScopedEnv on the same variable, nested in this scope, changes the password alone.
    ScopedEnv password2("TRIVOX_DBPASSWORD", "secreto1");
    EXPECT_EQ(db::workgroupAccount().password, "secreto1");
}

// The default account is put together at run time; the built programs must not hold either
// value as a whole text.
TEST(WorkgroupAccount, DefaultsStandWholeInNoProgramFile)
{
    ScopedEnv user("TRIVOX_DBUSER", nullptr);
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    const dao::Account a = db::workgroupAccount();
    const char *env = std::getenv("RENTFORM_BUILD_DIR");
    const std::string buildDir = env ? env : RENTFORM_BUILD_DIR_DEFAULT;
    for (const char *program :
         {"app/rentform", "sumprint/sumprint", "installer/tabload", "famdb/famdb"}) {
        const fs::path path = fs::path(buildDir) / program;
        std::ifstream in(path, std::ios::binary);
        // A program file that cannot be opened fails the test for that path rather than passing
        // unsearched.
        ASSERT_TRUE(in) << path;
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(a.user), std::string::npos) << path;
        EXPECT_EQ(bytes.find(a.password), std::string::npos) << path;
    }
}

// Gives each test a folder holding an empty familia.db and a Trivox.MDW workgroup file that lists
// only the default account. The environment members are declared before the folder, so both
// variables are set for the whole test.
class OpenShared : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // The inner block ends the created database's lifetime before the workgroup file is
            // written beside it.
            auto database = dao::Database::CreateDatabase(databaseFile());
            database->Close();
        }
        dao::workgroup::createFile(folder.path() + "Trivox.MDW", {db::workgroupAccount()});
    }
    std::string databaseFile() const { return folder.path() + "familia.db"; }

    ScopedEnv user{"TRIVOX_DBUSER", nullptr};
    ScopedEnv password{"TRIVOX_DBPASSWORD", nullptr};
    TempFolder folder;
};

TEST_F(OpenShared, OpensThroughTheWorkgroupFileOfSysPath)
{
    // openShared is given the folder as sysPath and finds the workgroup file there.
    auto database = db::openShared(folder.path(), databaseFile());
    ASSERT_TRUE(database);
    database->Close();
}

// Each case must throw dao::DaoError; a number of -1 accepts any engine number, checking only that
// the open fails.
TEST_F(OpenShared, FailuresCarryTheEngineNumbers)
{
    const struct {
        const char *what;
        std::string sysPath;
        std::string file;
        const char *password;
        int number;
    } cases[] = {
        {"missing database", folder.path(), folder.path() + "otra.db", nullptr,
         dao::errCouldNotOpen},
        {"wrong password", folder.path(), databaseFile(), "errada99", dao::errNotWorkgroupAccount},
        {"no database name: the folder itself", folder.path(), folder.path(), nullptr, -1},
    };
    for (const auto &c : cases) {
        // Only the wrong-password case sets a password that is not in the workgroup file; the
        // others fall back to the default.
        ScopedEnv pw("TRIVOX_DBPASSWORD", c.password);
        try {
            db::openShared(c.sysPath, c.file);
            // Reached only when openShared returned without throwing.
            ADD_FAILURE() << c.what << " opened";
        } catch (const dao::DaoError &e) {
            if (c.number > 0) {
                EXPECT_EQ(e.number(), c.number) << c.what;
            }
        }
    }
}

TEST(OpenFailureText, AsTheStartUpShowsIt)
{
    // Engine number 3051 has its own short wording, different for the installer. Other numbers
    // give the engine's standard message, a newline and the number, as with 3024 and 3029; every
    // text here starts with a space before the number.
    EXPECT_EQ(db::openFailureText(3051), " 3051- Base esta bloqueda");
    EXPECT_EQ(db::openFailureText(3051, db::OpenFailureWording::Installer),
              " 3051- Base de datos esta bloqueda");
    EXPECT_EQ(db::openFailureText(3024), dao::standardMessage(3024) + "\n 3024");
    EXPECT_EQ(db::openFailureText(3029, db::OpenFailureWording::Installer),
              dao::standardMessage(3029) + "\n 3029");
}

// A refusal names the file and, as the holder's note tells them, its user, machine and time: a
// copy of the editor as such, another program by its name. Without a note it names nobody, nor
// says which kind of program holds it.
TEST(LockDatabase, TheRefusalSaysWhoHoldsTheDatabase)
{
    TempFolder folder;
    const std::string file = folder.path() + "familia.db";
    // Writes 100 bytes beginning with the 16-byte SQLite header, so the file looks like a database
    // to whatever inspects it.
    std::ofstream(file, std::ios::binary)
        << std::string("SQLite format 3\0", 16) << std::string(84, '\0');
    const std::string copy = " ya está abierta en otra copia de la Aplicación";
    const std::string closeIt = ". Cierre esa copia (si no responde, termínela en su máquina) y"
                                " vuelva a intentarlo.";
    const std::string waitFor = ". Espere a que termine (si no responde, termínelo en su"
                                " máquina) y vuelva a intentarlo.";
    const std::string unknown = " está en uso por otro programa";
    const std::string closeOrWait = ". Ciérrelo o espere a que termine (si no responde,"
                                    " termínelo en su máquina) y vuelva a intentarlo.";
    const struct {
        const char *program;
        bool note;
        std::string holds; // the words before the holder
        std::string then;
    } cases[] = {
        {"rentform", true, copy, closeIt},
        {"tabload", true, " está en uso por el programa tabload", waitFor},
        {"famdb", true, " está en uso por el programa famdb", waitFor},
        {"tabload", false, unknown, closeOrWait},
        {"rentform", false, unknown, closeOrWait},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.note ? "" : ", without its note"));
        // The holder takes the lock under a program name; that name is what the refusal reports.
        DatabaseLock held(file, c.program);
        ASSERT_EQ(held.acquire(), DatabaseLock::Result::Held);
        std::string who;
        if (c.note) {
            const auto holder = held.holder();
            ASSERT_TRUE(holder);
            who = ", del usuario " + holder->user + " en la máquina " + holder->machine
                  + " desde el " + holder->since;
        } else {
            // Removing the .lock note leaves the lock held by `held` but gives the refusal nobody
            // to name, so both programs get the same generic text.
            fs::remove(file + ".lock");
        }
        // A second lock on the same file with no program name, standing for the one being refused.
        DatabaseLock other(file);
        const auto refusal = db::lockDatabase(other, false);
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->heldByAnother);
        // The text is the file, the words for the holder, the holder's user, machine and time when
        // a note exists, and the closing advice.
        EXPECT_EQ(refusal->text, "La base de datos " + file + c.holds + who + c.then);
    }
}

// A program that changes the database is refused one this user may not write in the words of
// the open, before anything is opened, whatever part refuses: the file (which the lock would
// otherwise tell), its folder or a log or journal there. A log beside a database that another
// program holds is that program's: the refusal then names the holder.
TEST(OpenHeld, ADatabaseTheUserMayNotWriteIsRefusedInTheWordsOfTheOpen)
{
    ScopedEnv user("TRIVOX_DBUSER", nullptr);
    ScopedEnv password("TRIVOX_DBPASSWORD", nullptr);
    TempFolder folder;
    const std::string dir = folder.path() + "familia/";
    famdb::createFamily(dir);
    const std::string file = dir + famdb::kDatabaseName;
    // The temporary folder must be traversable by the other user, or every case would fail at the
    // path rather than at the part under test.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const std::string refused = "No tiene permiso para escribir en la base de datos '" + file
                                + "'";
    const struct {
        const char *name;
        mode_t fileMode;
        mode_t folderMode;
        const char *planted; // a log or journal of root's beside it, mode 0644
        bool held;           // by famdb, in this process
        std::string said;
    } cases[] = {
        {"the file", 0644, 0777, nullptr, false,
         refused
             + ". Pida al administrador permiso de lectura y escritura sobre el archivo.\n 3051"},
        {"its folder", 0666, 0755, nullptr, false,
         refused + ": no puede crear en su carpeta " + dir
             + " los archivos -wal y -shm, donde se guardan sus cambios. Pida al administrador"
               " permiso de escritura sobre la carpeta.\n 3051"},
        {"its log", 0666, 0777, "-wal", false,
         refused + ": no puede escribir en el archivo " + file
             + "-wal, que la base de datos usa a su lado. Pida al administrador permiso de"
               " lectura y escritura sobre ese archivo.\n 3051"},
        {"its journal", 0666, 0777, "-journal", false,
         refused + ": no puede escribir en el archivo " + file
             + "-journal, que la base de datos usa a su lado. Pida al administrador permiso de"
               " lectura y escritura sobre ese archivo.\n 3051"},
        {"the log of a program that holds it", 0666, 0777, "-wal", true,
         "refused: La base de datos " + file + " está en uso por el programa famdb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.folderMode), 0);
        if (c.planted) {
            // An empty log or journal file is created by this process and left readable only to
            // others, so the other user cannot write it.
            std::ofstream(file + c.planted).flush();
            ASSERT_EQ(::chmod((file + c.planted).c_str(), 0644), 0);
        }
        std::optional<DatabaseLock> holder;
        if (c.held) {
            holder.emplace(file, "famdb");
            ASSERT_EQ(holder->acquire(), DatabaseLock::Result::Held);
        }
        // asAnotherUser runs the open under a different uid and returns no value when it cannot
        // switch, in which case the test is skipped below.
        const auto said = test_support::asAnotherUser([&]() -> std::string {
            DatabaseLock lock(file, "tabload");
            std::optional<db::LockRefusal> refusal;
            bool opening = false;
            try {
                // openHeld either throws, sets `refusal`, or opens; the callback records whether
                // beforeOpen ran before any failure.
                db::openHeld(lock, dir, file, refusal, [&] { opening = true; });
            } catch (const dao::DaoError &e) {
                return db::openFailureText(e) + (opening ? " (after beforeOpen)" : "");
            }
            return refusal ? "refused: " + refusal->text : "opened";
        });
        // The holder is released and planted files removed before the skip check, so no case leaks
        // into the next or outlives the test.
        holder.reset();
        for (const char *suffix : {"-wal", "-journal"})
            fs::remove(file + suffix);
        if (!said)
            GTEST_SKIP() << "another user's open needs root to change its uid";
        // Only the expected prefix is compared, since the text may go on past it.
        EXPECT_EQ(said->substr(0, c.said.size()), c.said) << *said;
        // Every refusal must come before beforeOpen, so nothing was opened when it was given.
        EXPECT_EQ(said->find(" (after beforeOpen)"), std::string::npos) << *said;
    }
}

} // namespace
