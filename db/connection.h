#pragma once
// Settings and the shared database, as every program of the module reads and opens them.

#include "platform/dao/dao.h"
#include "platform/files/database_lock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db {

// Section Options of "Trivox.INI", each value trimmed. Missing keys read as "".
struct Settings {
    std::string sysPath; // ends with "/" as written in the file
    std::string dbPath;
    std::string dbName;
    std::string sysUser;
};
Settings readSettings();

// The settings file the programs read: "Trivox.INI" in profile::windowsFolder().
std::string settingsFile();
// Why the settings file cannot be read, naming the file looked for and how to point at
// another; empty when it can be read.
std::string settingsFileProblem();

// The family's workgroup account: TRIVOX_DBUSER and TRIVOX_DBPASSWORD from the environment,
// else the family's default values. Never shown, logged or written but as a hash.
dao::Account workgroupAccount();

// The family's own tables that the module reads or writes (CONT, PARAM, SPOOL, CAB, ...): a
// database without one of them is not the family's.
const std::vector<std::string> &familyTables();
// What is said of a database refused for lacking tables of familyTables(): the file is not the
// family's, and nothing was written into it.
std::string notTheFamilysText(const dao::MissingTables &refusal);

// Opens `databaseFile` through the workgroup file sysPath + "Trivox.MDW". Raises
// dao::DaoError as the engine does (3024, 3029, 3051, 3343, ...), and dao::MissingTables,
// before anything is written, when the file lacks a table of `required`.
std::unique_ptr<dao::Database> openShared(const std::string &sysPath,
                                          const std::string &databaseFile,
                                          const std::vector<std::string> &required = {});

// The text of a failed open as the start-up shows it under "Error de Conección": for 3051 the
// number with one leading blank followed by the locked-database words, else the standard
// message of the number, a line feed and the number with one leading blank. The installer
// words its locked-database text differently.
enum class OpenFailureWording { Editor, Installer };
std::string openFailureText(int errorNumber,
                            OpenFailureWording wording = OpenFailureWording::Editor);
// The same for a raised error: its own description (which names the file) stands in for the
// standard message; a dao::MissingTables, raised where familyTables() are required, is told in
// notTheFamilysText()'s words.
std::string openFailureText(const dao::DaoError &error,
                            OpenFailureWording wording = OpenFailureWording::Editor);

// Why a program may not change the database: another program holds it (`heldByAnother`; the
// text names the file and, where the holder's note tells them, the program when it is not a
// copy of rentform, its user, machine and since when; without a note, only that another
// program holds it), or the lock that guards it cannot be taken (the text says why and what
// to do).
struct LockRefusal {
    std::string text;
    bool heldByAnother = false;
};

// Takes `lock` for a program about to change the database, before its open (`opened` false)
// and again once it is open. Nothing when the program may go on: the lock is held, or, before
// the open, the file is missing or no database, which the open tells.
std::optional<LockRefusal> lockDatabase(DatabaseLock &lock, bool opened);

// Opens the database for a program that changes it, as openShared() does, under `lock`: taken
// before the open, so nothing is opened under another program that holds it, and again once
// it is open; `beforeOpen` runs between the two. A database this user may not write is
// refused as the open refuses it (dao::NotWritable), its file before the lock and its folder,
// log and index before `beforeOpen`. Null, with `refusal` set and the database closed, when the
// lock refuses; the open's failures raise dao::DaoError.
std::unique_ptr<dao::Database> openHeld(DatabaseLock &lock, const std::string &sysPath,
                                        const std::string &databaseFile,
                                        std::optional<LockRefusal> &refusal,
                                        const std::function<void()> &beforeOpen = {},
                                        const std::vector<std::string> &required = {});

} // namespace db
