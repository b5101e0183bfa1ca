/*
 * Wraps one open SQLite connection. It prepares statements through a cache keyed by their text,
 * binds Values, steps statements and turns engine failures into the platform's error numbers. run
 * and rows bind, step and then call finish, which resets the statement and clears its bindings, so
 * the next user of a cached statement finds it ready. begin, commit and rollback count nesting in
 * m_depth, with m_doomed marking an outer transaction that an inner rollback already undid.
 * beginRead and endRead hold one deferred read snapshot, and atomically uses a transaction or a
 * savepoint depending on whether one is open.
 */
#include "platform/dao/connection_impl.h"

#include "platform/dao/dao_text.h"
#include "platform/dao/fault_points.h"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace dao::detail {

namespace {

// Statements kept prepared; past this many the least likely to come back are the ones
// built from a caller's varying text, so the whole cache simply starts over.
constexpr std::size_t kCacheLimit = 512;

// True for a null or empty tail too. "SELECT 1; " leaves "; " and passes, while "SELECT 1; SELECT
// 2" fails, which is how a second statement is caught.
bool onlyBlanksOrSemicolons(const char *tail)
{
    for (; tail && *tail; ++tail) {
        const unsigned char c = static_cast<unsigned char>(*tail);
        if (!std::isspace(c) && c != ';')
            return false;
    }
    return true;
}

// Gives "" both when the prefix does not match and when nothing follows it, so callers treat an
// empty result as no match.
std::string afterPrefix(std::string_view message, std::string_view prefix)
{
    if (message.substr(0, prefix.size()) != prefix)
        return {};
    return std::string(message.substr(prefix.size()));
}

// The engine reports errors raised by our triggers and functions as "number|text".
bool ownError(std::string_view message, int &number, std::string &text)
{
    // At most five digits, then '|'. "3316|Fuera de rango" gives 3316 and "Fuera de rango".
    // "123456|x" stops at five digits, finds '6' instead of '|', and fails. "12|" succeeds with an
    // empty text.
    std::size_t i = 0;
    int n = 0;
    while (i < message.size() && i < 5 && std::isdigit(static_cast<unsigned char>(message[i])))
        n = n * 10 + (message[i++] - '0');
    if (i == 0 || i >= message.size() || message[i] != '|')
        return false;
    number = n;
    text = std::string(message.substr(i + 1));
    return true;
}

// Bytes of 0x80 and above count as identifier characters, so a word holding UTF-8 letters is never
// split.
bool identifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_'
           || static_cast<unsigned char>(c) >= 0x80;
}

// LEFT and RIGHT are words of the engine's grammar, so a call of the platform's left() or
// right() is written as a quoted function name. Only the statement's own words change:
// literals and quoted names are passed over untouched.
std::string quoteGrammarWords(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 8);
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // A quoted literal or name is copied whole. A doubled closing quote stays inside it as an
        // escaped quote, except for brackets, which have no escape.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == close) {
                    if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote runs to the end of the text, and the min keeps j from passing
            // the end.
            j = std::min(j + 1, sql.size());
            out.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        if (identifierChar(c)) {
            std::size_t j = i;
            while (j < sql.size() && identifierChar(sql[j]))
                ++j;
            const std::string_view word = sql.substr(i, j - i);
            // Blanks are skipped before looking for '(', so "left (a, 2)" is also a call. "SELECT
            // left(a,2)" becomes SELECT "left"(a,2), while "LEFT JOIN" stays as written because no
            // '(' follows the word.
            std::size_t k = j;
            while (k < sql.size() && std::isspace(static_cast<unsigned char>(sql[k])))
                ++k;
            const bool call = k < sql.size() && sql[k] == '(';
            if (call && (equalsNoCase(word, "left") || equalsNoCase(word, "right")))
                out += "\"" + std::string(word) + "\"";
            else
                out.append(word);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

// With a connection, the message and extended code come from it; without one, only the code's
// generic text is available. Errors raised as "number|text" come first, then the extended
// constraint codes, then the primary code.
DaoError errorFor(sqlite3 *db, int rc, std::string_view sql, const std::string &path)
{
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    int number = 0;
    std::string text;
    if (ownError(message, number, text))
        return DaoError(number, text);

    switch (extended) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: return error(errDuplicateKey);
    case SQLITE_CONSTRAINT_NOTNULL: return error(errNullKey);
    default: break;
    }
    // Masking gives the primary code of an extended one, so SQLITE_IOERR_FSYNC lands in
    // SQLITE_IOERR.
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT:
        // The text after the prefix names the failed CHECK; other constraint failures give "".
        return error(errValidation, afterPrefix(message, "CHECK constraint failed: "));
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return error(errLockedForUpdate);
    case SQLITE_READONLY: return error(errReadOnly);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return error(errNotADatabase, path);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return error(errLocked, path);
    case SQLITE_IOERR:
        // The engine sorts a full disk out from a failed write only for a page's write; the
        // system's own error tells it for the rest (its index's growth among them).
        return db && sqlite3_system_errno(db) == ENOSPC ? error(errDiskFull) : diskError(path);
    case SQLITE_FULL: return error(errDiskFull);
    case SQLITE_NOMEM: return error(3035);
    case SQLITE_RANGE: return error(errTooFewParameters, "1");
    case SQLITE_MISMATCH: return error(errTypeConversion);
    case SQLITE_TOOBIG: return error(errTooLong);
    case SQLITE_ERROR: {
        std::string item;
        if (!(item = afterPrefix(message, "no such table: ")).empty())
            return error(errNoSuchTable, item);
        if (!afterPrefix(message, "no such column: ").empty())
            return error(errTooFewParameters, "1");
        if (!(item = afterPrefix(message, "no such function: ")).empty())
            return error(errUndefinedFunction, item);
        // "table Rent already exists" gives "Rent": the name starts after the six characters of
        // "table " and ends at " already exists".
        if (message.rfind("table ", 0) == 0
            && message.find(" already exists") != std::string::npos)
            return error(errTableExists, message.substr(6, message.find(" already exists") - 6));
        // Any other SQLITE_ERROR is reported as a syntax error on the caller's text, with the
        // engine's message appended.
        DaoError e = error(errSyntax, sql);
        return DaoError(e.number(), e.description() + " (" + message + ")");
    }
    default:
        return DaoError(errGeneric,
                        standardMessage(errGeneric, std::to_string(rc)) + " (" + message + ")");
    }
}

// The serial comes from a function-local atomic counter shared by every connection of the process.
// The first connection gets 1, and no number is handed out twice.
Connection::Connection(sqlite3 *db, std::string path)
    : m_db(db)
    , m_path(std::move(path))
    , m_serial([] {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }())
{}

Connection::~Connection()
{
    close();
}

// Throws 3420 once the connection is closed; several methods call it only for this check.
sqlite3 *Connection::handle() const
{
    if (!m_db)
        throw error(3420);
    return m_db;
}

// Cached statements are finalized before sqlite3_close_v2, and an open transaction is rolled back
// first. The depth, doomed and reading state then start over.
void Connection::close()
{
    if (!m_db)
        return;
    clearCache();
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
    m_doomed = false;
    m_reading = false;
}

// m_recent points into map entries, so it is forgotten together with the map.
void Connection::clearCache()
{
    for (auto &entry : m_cache) {
        sqlite3_finalize(entry.second.stmt);
        sqlite3_finalize(entry.second.keyed);
    }
    m_cache.clear();
    m_recent = {};
}

// The length counts the terminating NUL, which the engine accepts for a terminated text. Errors
// are reported with the caller's text, not the quoted one. A successful prepare with no statement
// means the text held none, and that is reported as a syntax error.
sqlite3_stmt *Connection::prepareText(std::string_view sql, bool raise)
{
    handle();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const std::string text = quoteGrammarWords(sql);
    const int rc = sqlite3_prepare_v3(m_db, text.c_str(), static_cast<int>(text.size()) + 1,
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc == SQLITE_OK && stmt && onlyBlanksOrSemicolons(tail))
        return stmt;
    if (!raise) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (rc != SQLITE_OK) {
        const DaoError e = errorFor(m_db, rc, sql, m_path);
        sqlite3_finalize(stmt);
        throw e;
    }
    if (!stmt)
        throw error(errSyntax, sql);
    sqlite3_finalize(stmt);
    throw error(errTextAfterStatement);
}

// The four recent entries are compared first; the map lookup then uses the string_view itself
// through the transparent hash. At the limit, the whole cache is cleared before the new entry goes
// in. The just-prepared statement is not yet in the map, so it survives the clear. The ring slot
// advances modulo four and overwrites the oldest entry.
Statement &Connection::statement(std::string_view sql)
{
    handle();
    for (const Recent &recent : m_recent) {
        if (recent.entry && *recent.text == sql)
            return *recent.entry;
    }
    auto found = m_cache.find(sql);
    if (found == m_cache.end()) {
        sqlite3_stmt *stmt = prepareText(sql, true);
        if (m_cache.size() >= kCacheLimit)
            clearCache();
        found = m_cache.emplace(std::string(sql), Statement{}).first;
        found->second.stmt = stmt;
    }
    m_recent[m_nextRecent] = {&found->first, &found->second};
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    return found->second;
}

sqlite3_stmt *Connection::compile(std::string_view sql)
{
    return prepareText(sql, false);
}

// The error is built before sqlite3_reset, since resetting can replace the connection's error
// message. Both paths leave the statement reset and unbound.
void Connection::finish(sqlite3_stmt *stmt, int rc, std::string_view sql)
{
    if (rc != SQLITE_DONE) {
        const DaoError e = errorFor(m_db, rc, sql, m_path);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        throw e;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

// Fewer or more values than placeholders both raise errTooFewParameters with the expected count.
// "a=? AND b=?" with one value raises 3061 naming "2". Parameters are numbered from 1 in SQLite,
// hence i + 1.
void Connection::bind(sqlite3_stmt *stmt, const Params &params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (static_cast<int>(params.size()) != expected)
        throw error(errTooFewParameters, std::to_string(expected));
    for (int i = 0; i < expected; ++i) {
        const Value &v = params[static_cast<std::size_t>(i)];
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.isInteger()) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toInt());
        } else if (v.isDouble()) {
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else {
            // Not copied: the values outlive the statement's run, and every run ends by
            // clearing its bindings (finish, fetch), so the engine never keeps the pointer.
            // Given as terminated (length -1), since SQLite copies a text bound with its
            // length again to terminate it wherever a rule trigger or a function reads it; a
            // text that holds a NUL keeps its length, so nothing is cut.
            const std::string &text = *v.text();
            const int length = text.find('\0') == std::string::npos
                                   ? -1
                                   : static_cast<int>(text.size());
            rc = sqlite3_bind_text(stmt, i + 1, text.c_str(), length, SQLITE_STATIC);
        }
        // Values already bound are cleared before the error is raised, so the cached statement
        // holds no stale pointers.
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(stmt);
            raise(rc);
        }
    }
}

int Connection::run(std::string_view sql, const Params &params)
{
    return run(prepare(sql), params, sql);
}

// Rows are stepped through and discarded until the statement ends. The result is sqlite3_changes,
// the rows changed by the connection's most recent insert, update or delete.
int Connection::run(sqlite3_stmt *stmt, const Params &params, std::string_view sql)
{
#ifdef RENTFORM_FAULT_POINTS
    faults::atStatement(sql, m_db && !sqlite3_get_autocommit(m_db));
#endif
    bind(stmt, params);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    finish(stmt, rc, sql);
    return sqlite3_changes(m_db);
}

// The column count is read once before stepping, and each value is copied out through columnValue
// before the next step.
std::vector<std::vector<Value>> Connection::rows(std::string_view sql, const Params &params)
{
    sqlite3_stmt *stmt = prepare(sql);
    bind(stmt, params);
    std::vector<std::vector<Value>> result;
    const int columns = sqlite3_column_count(stmt);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(columnValue(stmt, i));
        result.push_back(std::move(row));
    }
    finish(stmt, rc, sql);
    return result;
}

void Connection::raise(int rc, std::string_view sql)
{
    throw errorFor(m_db, rc, sql, m_path);
}

// A positive depth while the engine reports autocommit means the engine's transaction has already
// ended under the counted one.
void Connection::checkWritable() const
{
    if (!m_db)
        throw error(3420);
    if (m_reading)
        throw error(errReadOnly);
    if (m_depth > 0 && (m_doomed || sqlite3_get_autocommit(m_db)))
        throw DaoError(errGeneric, "La transacción se deshizo; no se guardó ningún cambio.");
}

// Only the outermost call opens an engine transaction; inner calls only raise the count. A new
// outer transaction forgets the previous failed commit.
void Connection::begin()
{
    handle();
    if (m_reading)
        throw error(errReadOnly);
    if (m_depth == 0) {
        m_endedByFailedCommit = false;
        // Immediate: two programs that read and then write never both get to write.
        run("BEGIN IMMEDIATE");
        m_doomed = false;
    }
    ++m_depth;
}

// With depth 2, an inner rollback leaves depth 1 and doomed. This commit then lowers the depth to
// 0, marks the failed commit so the caller's rollback that follows is silent, and throws. An inner
// commit of a live transaction only lowers the count.
void Connection::commit()
{
    handle();
    if (m_depth == 0)
        throw error(errNoTransaction);
    if (m_doomed || sqlite3_get_autocommit(m_db)) {
        if (--m_depth == 0) {
            m_doomed = false;
            m_endedByFailedCommit = true;
        } else {
            m_doomed = true;
        }
        throw DaoError(errGeneric, "La transacción se deshizo; no se guardó ningún cambio.");
    }
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    try {
        run("COMMIT");
    } catch (const DaoError &e) {
        // Written but not flushed: this connection undoes it, but the changes lie whole in
        // the log, and a program that opens the file after a crash finds them stored.
        const int extended = sqlite3_extended_errcode(m_db);
        const bool unflushed = extended == SQLITE_IOERR_FSYNC
                               || extended == SQLITE_IOERR_DIR_FSYNC;
        endFailedCommit();
        if (unflushed)
            throw CommitUncertain(e.number(), e.description());
        throw;
    } catch (...) {
        endFailedCommit();
        throw;
    }
    m_depth = 0;
}

void Connection::endFailedCommit()
{
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_depth = 0;
    m_doomed = false;
    m_endedByFailedCommit = true;
}

// ROLLBACK is run only while the engine still holds a transaction that no inner rollback has
// ended, and each call lowers the depth by one. From depth 2, the first rollback undoes the work
// and leaves depth 1 doomed; the second only reaches 0.
void Connection::rollback()
{
    handle();
    if (m_depth == 0) {
        // After a failed commit (a full disk, a failed write) the work is undone already;
        // the error worth telling is the commit's own.
        if (m_endedByFailedCommit) {
            m_endedByFailedCommit = false;
            return;
        }
        throw error(errNoTransaction);
    }
    if (!m_doomed && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    --m_depth;
    // An inner rollback undoes the outer transaction too; the outer one can only end.
    m_doomed = m_depth > 0;
}

// Refused while reading or while any engine transaction is open, a write transaction included.
// m_reading is set only once the snapshot read succeeded; a failure rolls the deferred transaction
// back so nothing is left half open.
void Connection::beginRead()
{
    handle();
    if (m_reading || !sqlite3_get_autocommit(m_db))
        throw error(errInvalidOperation);
    run("BEGIN DEFERRED");
    // The snapshot is the one the first read takes: taken now, not at the caller's first read.
    try {
        rows("SELECT count(*) FROM sqlite_master");
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    m_reading = true;
}

// Does nothing unless a read transaction is open. The flag is cleared before the rollback.
void Connection::endRead()
{
    if (!m_reading)
        return;
    m_reading = false;
    // Nothing was written: ending it cannot lose anything, nor fail in a way worth telling.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// With no engine transaction open, the work gets a transaction of its own. Inside one, the
// savepoint name comes from a counter, so nested calls get distinct names such as dao_sp1 and,
// within it, dao_sp2.
void Connection::atomically(const std::function<void()> &work)
{
    checkWritable();
    if (sqlite3_get_autocommit(m_db)) {
        run("BEGIN IMMEDIATE");
        try {
            work();
            run("COMMIT");
        } catch (...) {
            if (!sqlite3_get_autocommit(m_db))
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return;
    }
    const std::string name = "dao_sp" + std::to_string(++m_savepoints);
    run("SAVEPOINT " + name);
    try {
        work();
        run("RELEASE " + name);
    } catch (...) {
        --m_savepoints;
        if (!sqlite3_get_autocommit(m_db)) {
            // Two statements in one text go through sqlite3_exec, since run refuses text after the
            // first statement. Rolling back to the savepoint and releasing it undoes only this
            // work and lets the outer transaction continue.
            const std::string undo = "ROLLBACK TO " + name + "; RELEASE " + name;
            sqlite3_exec(m_db, undo.c_str(), nullptr, nullptr, nullptr);
        }
        throw;
    }
    --m_savepoints;
}

// Text and blobs both land in the default branch. The length comes from sqlite3_column_bytes, read
// after sqlite3_column_text, so an embedded NUL keeps the whole value; a null pointer gives "".
Value columnValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, column));
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return Value(
            std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
    }
    }
}

// Reads a function's argument the same way columnValue reads a column, with length taken from
// sqlite3_value_bytes after the text.
Value argumentValue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return Value(sqlite3_value_double(value));
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return Value(
            std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(value))));
    }
    }
}

} // namespace dao::detail
