#pragma once
// The database file as any other SQLite client sees it: a connection of the engine's own,
// without the platform's functions, and NOCASE as SQLite defines it.

#include <sqlite3.h>

#include <string>

namespace test_support {

// Runs the statements; the first column of every row they give, one per line, or the
// engine's message when one fails.
inline std::string plainSql(const std::string &file, const std::string &sql)
{
    sqlite3 *db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        out = sqlite3_errmsg(db);
        sqlite3_close(db);
        return out;
    }
    char *error = nullptr;
    const int rc = sqlite3_exec(
        db, sql.c_str(),
        [](void *text, int, char **values, char **) {
            auto &lines = *static_cast<std::string *>(text);
            lines += std::string(values[0] ? values[0] : "") + "\n";
            return 0;
        },
        &out, &error);
    if (rc != SQLITE_OK)
        out += error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    sqlite3_close(db);
    return out;
}

inline std::string integrityCheck(const std::string &file)
{
    return plainSql(file, "PRAGMA integrity_check");
}

} // namespace test_support
