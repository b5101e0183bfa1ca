#pragma once
// The open connection behind a Database and its recordsets; internal to the layer.

#include "platform/dao/dao.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace dao::detail {

class Description;

// A described statement: its columns as of the compile they were read from. The engine
// compiles a statement again when the schema version changed (another program re-made a
// table), so the compile count says when the description is out of date.
struct Described {
    std::shared_ptr<const Description> description;
    int compiles = -1;
};

// What the connection keeps of one statement text besides its prepared statement.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    Described described;
    // Whether a dynaset over the text may write is decided once per text: `keyed` is the
    // same statement with the row's identity in front of its columns (owned here), or
    // nullptr when the rows do not map one to one onto rows of `table`.
    bool planned = false;
    int plannedAt = -1; // the compile count of `stmt` the decision was made from
    sqlite3_stmt *keyed = nullptr;
    std::string table;
    Described keyedDescribed;
};

class Connection {
public:
    Connection(sqlite3 *db, std::string path);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const;
    const std::string &path() const { return m_path; }
    std::uint64_t serial() const { return m_serial; }
    void close();

    // A prepared statement for the text, reused while the connection lives. Raises when
    // the text holds more than one statement. A later call for another text may drop it.
    sqlite3_stmt *prepare(std::string_view sql) { return statement(sql).stmt; }
    Statement &statement(std::string_view sql);
    // A statement of the caller's own, outside the cache; nullptr when the text does not
    // compile or holds more than one statement.
    sqlite3_stmt *compile(std::string_view sql);
    void bind(sqlite3_stmt *stmt, const Params &params);
    // Runs a statement to its end; the number of rows it changed.
    int run(std::string_view sql, const Params &params = {});
    int run(sqlite3_stmt *stmt, const Params &params, std::string_view sql);
    // The rows of a query, every value copied.
    std::vector<std::vector<Value>> rows(std::string_view sql, const Params &params = {});
    // Raises the error the engine reports for the last call on this connection.
    [[noreturn]] void raise(int rc, std::string_view sql = {});

    // Refuses writes once a nested rollback has undone the outer transaction, and while a read
    // transaction lasts.
    void checkWritable() const;

    void begin();
    void commit();
    void rollback();
    // Runs `work` all or nothing, inside the caller's transaction when there is one.
    void atomically(const std::function<void()> &work);
    // Every read until endRead sees one snapshot of the file; nothing is written meanwhile.
    void beginRead();
    void endRead();

private:
    // After a COMMIT that failed: whatever it left open is undone, and the rollback that
    // follows is no error of its own.
    void endFailedCommit();
    // Prepares the text; raises when `raise`, else gives nullptr for a text that fails.
    sqlite3_stmt *prepareText(std::string_view sql, bool raise);
    void clearCache();
    // Readies a stepped statement for its next use; raises the engine's error unless the
    // last step (`rc`) ended it.
    void finish(sqlite3_stmt *stmt, int rc, std::string_view sql);

    sqlite3 *m_db;
    std::string m_path;
    std::uint64_t m_serial;
    // Looked up by the caller's text as it comes, without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, Statement, TextHash, std::equal_to<>> m_cache;
    // The entries used last, compared before the text is hashed: a loop that alternates a
    // few long texts pays a comparison instead of a hash and a comparison. The map's entries
    // stay where they are until the cache is cleared, which forgets these too.
    struct Recent {
        const std::string *text = nullptr;
        Statement *entry = nullptr;
    };
    std::array<Recent, 4> m_recent{};
    std::size_t m_nextRecent = 0;
    int m_depth = 0;
    bool m_doomed = false;
    // The last transaction ended in a failed commit, already rolled back: the caller's
    // rollback that follows has nothing left to undo.
    bool m_endedByFailedCommit = false;
    int m_savepoints = 0;
    bool m_reading = false;
};

// The error the engine reports for a failed call, as the platform's number and text.
DaoError errorFor(sqlite3 *db, int rc, std::string_view sql, const std::string &path);

// A value as read from a statement's column.
Value columnValue(sqlite3_stmt *stmt, int column);
// A value as a function called from SQL receives it.
Value argumentValue(sqlite3_value *value);

} // namespace dao::detail
