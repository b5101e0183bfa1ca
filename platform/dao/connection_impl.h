#pragma once
// The open connection behind a Database and its recordsets; internal to the layer.

#include "platform/dao/dao.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dao::detail {

class Connection {
public:
    Connection(sqlite3 *db, std::string path);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const;
    const std::string &path() const { return m_path; }
    void close();

    // A prepared statement for the text, reused while the connection lives. Raises when
    // the text holds more than one statement.
    sqlite3_stmt *prepare(std::string_view sql);
    // Prepares without raising; nullptr when the text does not compile.
    sqlite3_stmt *tryPrepare(std::string_view sql);
    void bind(sqlite3_stmt *stmt, const Params &params);
    // Runs a statement to its end; the number of rows it changed.
    int run(std::string_view sql, const Params &params = {});
    // The rows of a query, every value copied.
    std::vector<std::vector<Value>> rows(std::string_view sql, const Params &params = {});
    // Raises the error the engine reports for the last call on this connection.
    [[noreturn]] void raise(int rc, std::string_view sql = {});

    // Refuses writes once a nested rollback has undone the outer transaction.
    void checkWritable() const;

    void begin();
    void commit();
    void rollback();
    // Runs `work` all or nothing, inside the caller's transaction when there is one.
    void atomically(const std::function<void()> &work);

private:
    // The cached statement for the text, else a newly prepared and cached one; a text that
    // does not compile raises when `raise`, else gives nullptr.
    sqlite3_stmt *prepareCached(std::string_view sql, bool raise);
    void clearCache();
    // Readies a stepped statement for its next use; raises the engine's error unless the
    // last step (`rc`) ended it.
    void finish(sqlite3_stmt *stmt, int rc, std::string_view sql);

    sqlite3 *m_db;
    std::string m_path;
    std::unordered_map<std::string, sqlite3_stmt *> m_cache;
    int m_depth = 0;
    bool m_doomed = false;
    int m_savepoints = 0;
};

// The error the engine reports for a failed call, as the platform's number and text.
DaoError errorFor(sqlite3 *db, int rc, std::string_view sql, const std::string &path);

// A value as read from a statement's column.
Value columnValue(sqlite3_stmt *stmt, int column);

} // namespace dao::detail
