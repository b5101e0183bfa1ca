#pragma once
// The demo family database (famdb) in a temporary folder of its own, opened as the
// program-wide database the way the main window's load opens it, with the installer's steps
// that put the module's tables into it.

#include "temp_folder.h"

#include "platform/dao/dao.h"

#include <optional>
#include <string>

namespace test_support {

// One transfer definition: enough for the install's last step to run.
inline constexpr const char *kOneTransferDefinition = "|  T1 |T2||1|0|6|1|2|3|4|5|6|\r\n";
// The transfer definitions the installer ships.
std::string demoTransferDefinitions();

// How one of tabload's steps went.
struct TabloadRun {
    int failures = 0;
    std::string errors; // what it wrote on its error stream
};

class DemoFamily {
public:
    // Writes the family; raises as famdb::createFamily does.
    explicit DemoFamily(const std::string &prefix = "family");
    // Closes the program-wide database when open and removes the folder.
    ~DemoFamily();
    DemoFamily(const DemoFamily &) = delete;
    DemoFamily &operator=(const DemoFamily &) = delete;

    // Ends with "/".
    const std::string &dir() const { return m_folder.path(); }

    // app_state() gets the database, the administrator as user and the folder as SysPath.
    dao::Database &open();
    // app_state() drops the database and the user.
    void close();
    dao::Database &db();

    // tabload's steps on the open database.
    TabloadRun createModuleTables();
    // With no transfer definitions to read, the step after the reference rows stops.
    TabloadRun createModuleTablesWithReferenceRows();
    // The whole module update, `env863` being the transfer definitions it reads.
    TabloadRun installModule(const std::string &env863);
    // The demo returns' annex rows; false while the module tables are missing.
    bool addDemoAnnexes();
    // The stored return of `ruc` (header, boxes and payments) copied to the sent tables under
    // `correl` with the control number `control`, as its sending leaves it.
    void copyToSent(const std::string &ruc, const std::string &correl, const std::string &control);

    void writeTransferDefinitions(const std::string &env863);
    // Bare settings file names (Trivox.INI) are read here while the family lives.
    void pointSettingsHere();

private:
    TempFolder m_folder;
    std::optional<ScopedEnv> m_windir;
};

// One demo family for the whole process, open, with the module's tables and the demo annexes:
// the demo returns as the form finds them. For benchmarks, which time the work on it.
DemoFamily &sharedDemoFamily();

} // namespace test_support
