#include "platform/dao/dao.h"

#include "platform/dao/connection_impl.h"
#include "platform/dao/dao_text.h"
#include "platform/dao/file_layer.h"
#include "platform/dao/recordset_impl.h"
#include "platform/dao/schema.h"
#include "platform/files/files.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

#include <cstdint>
#include <cstdlib>

namespace dao {

namespace {

using detail::Connection;
using detail::error;

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(std::shared_ptr<Connection> connection)
        : m_connection(std::move(connection))
    {}
    ~SqliteDatabase() override { m_connection->close(); }

    void Execute(std::string_view sql, const Params &params) override
    {
        sqlite3_stmt *stmt = m_connection->prepare(sql);
        if (sqlite3_column_count(stmt) > 0 && sqlite3_stmt_readonly(stmt))
            throw error(errSelectExecuted);
        if (!sqlite3_stmt_readonly(stmt))
            m_connection->checkWritable();
        m_affected = m_connection->run(stmt, params, sql);
    }

    int RecordsAffected() const override { return m_affected; }

    std::unique_ptr<Recordset> OpenRecordset(std::string_view sql, const Params &params,
                                             RecordsetType type) override
    {
        return detail::openRecordset(m_connection, sql, params, type);
    }

    std::vector<std::string> TableNames() const override
    {
        return detail::tableNames(*m_connection);
    }

    bool HasTable(std::string_view table) const override
    {
        const auto stored = detail::storedTableName(*m_connection, table);
        return stored && stored->rfind("__dao_", 0) != 0;
    }

    TableDef GetTableDef(std::string_view table) const override
    {
        return detail::tableDef(*m_connection, table);
    }

    bool IsMadeAs(const TableDef &def) const override
    {
        return detail::madeAs(*m_connection, def);
    }

    void CreateTable(const TableDef &def) override { detail::createTable(*m_connection, def); }
    void DropTable(std::string_view table) override { detail::dropTable(*m_connection, table); }

    void SetAllowZeroLength(std::string_view table, std::string_view field, bool allow) override
    {
        detail::setAllowZeroLength(*m_connection, table, field, allow);
    }

    void AddPrimaryKey(std::string_view table, std::string_view constraintName,
                       const std::vector<std::string> &columns) override
    {
        detail::addPrimaryKey(*m_connection, table, constraintName, columns);
    }

    void DropConstraint(std::string_view table, std::string_view constraintName) override
    {
        detail::dropConstraint(*m_connection, table, constraintName);
    }

    void BeginTrans() override { m_connection->begin(); }
    void CommitTrans() override { m_connection->commit(); }
    void Rollback() override { m_connection->rollback(); }
    void BeginRead() override { m_connection->beginRead(); }
    void EndRead() override { m_connection->endRead(); }

    void CreateFunction(std::string_view name, int args, SqlFunction function) override
    {
        if (!m_functions.insert(detail::lower(name)).second)
            return;
        auto *held = new HeldFunction{std::move(function), {}, false};
        const std::string text(name);
        const int rc = sqlite3_create_function_v2(m_connection->handle(), text.c_str(), args,
                                                  SQLITE_UTF8 | SQLITE_DETERMINISTIC, held,
                                                  callFunction, nullptr, nullptr, dropFunction);
        if (rc != SQLITE_OK) {
            m_functions.erase(detail::lower(name));
            m_connection->raise(rc);
        }
    }

    void Close() override { m_connection->close(); }
    std::string Name() const override { return m_connection->path(); }
    std::uint64_t Serial() const override { return m_connection->serial(); }

private:
    static void callFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
    {
        // Nothing may unwind through the engine's C frames.
        try {
            auto &held = *static_cast<HeldFunction *>(sqlite3_user_data(ctx));
            // A call from within the function's own statements reads its arguments apart.
            std::vector<Value> nested;
            std::vector<Value> &args = held.inUse ? nested : held.args;
            args.resize(static_cast<std::size_t>(argc));
            for (int i = 0; i < argc; ++i)
                readArgument(argv[i], args[static_cast<std::size_t>(i)]);
            const struct Restore {
                bool &flag;
                bool was;
                ~Restore() { flag = was; }
            } restore{held.inUse, held.inUse};
            held.inUse = true;
            const Value result = held.function(args);
            if (result.isNull())
                sqlite3_result_null(ctx);
            else if (result.isInteger())
                sqlite3_result_int64(ctx, result.toInt());
            else if (result.isDouble())
                sqlite3_result_double(ctx, result.toDouble());
            else
                sqlite3_result_text(ctx, result.text()->data(),
                                    static_cast<int>(result.text()->size()), SQLITE_TRANSIENT);
        } catch (const DaoError &e) {
            resultError(ctx, e.number(), &e.description());
        } catch (const std::bad_alloc &) {
            sqlite3_result_error_nomem(ctx);
        } catch (const std::exception &e) {
            sqlite3_result_error(ctx, e.what(), -1);
        } catch (...) {
            resultError(ctx, errGeneric, nullptr);
        }
    }
    // The error as the layer reads it back: "number|description", the standard message
    // without a description.
    static void resultError(sqlite3_context *ctx, int number, const std::string *description)
    {
        try {
            const std::string text = std::to_string(number) + "|"
                                     + (description ? *description : standardMessage(number));
            sqlite3_result_error(ctx, text.c_str(), -1);
        } catch (...) {
            sqlite3_result_error_nomem(ctx);
        }
    }
    // A function with the values its arguments were last read into: a text read into a
    // value that held one keeps its buffer, so a call a row allocates none where the texts fit.
    struct HeldFunction {
        SqlFunction function;
        std::vector<Value> args;
        bool inUse;
    };
    static void readArgument(sqlite3_value *value, Value &into)
    {
        if (sqlite3_value_type(value) != SQLITE_TEXT && sqlite3_value_type(value) != SQLITE_BLOB) {
            into = detail::argumentValue(value);
            return;
        }
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
        into.setText(
            std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(value))));
    }
    static void dropFunction(void *function) { delete static_cast<HeldFunction *>(function); }

    std::shared_ptr<Connection> m_connection;
    int m_affected = 0;
    std::set<std::string> m_functions;
};

// At open, a file held exclusively is refused after this wait.
constexpr int kOpenBusyMilliseconds = 1000;

// Another format, or a file cut inside a page, is refused before the open. A file cut at a
// page boundary is refused by the engine's first read in configure(): it compares the
// header's page count with the pages it sees, under its own lock and with the pages still
// in the write-ahead log, whereas a size read here could race another program's checkpoint
// (it writes the header before the file grows). The file only ever grows by whole pages.
void checkFormat(const std::string &path, std::uintmax_t size)
{
    // Read here, so a read the system fails is a disk error, and only a file that was read
    // whole and is another format is told as one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == EACCES)
            throw error(errno == ENOENT ? errCouldNotOpen : errLocked, path);
        throw detail::diskError(path, errno);
    }
    unsigned char header[100] = {};
    std::size_t got = 0;
    while (got < sizeof header) {
        const ssize_t n = ::pread(fd, header + got, sizeof header - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int failure = errno;
            ::close(fd);
            throw detail::diskError(path, failure);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < sizeof header)
        throw error(errNotADatabase, path);
    // Sixteen bytes: the text and its terminating zero.
    static constexpr std::string_view magic("SQLite format 3\0", 16);
    if (std::string_view(reinterpret_cast<const char *>(header), magic.size()) != magic)
        throw error(errNotADatabase, path);
    std::uint32_t pageSize = (std::uint32_t(header[16]) << 8) | header[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0)
        throw error(errNotADatabase, path);
}

// The engine writes its log, its index and its journal beside the file under fixed names,
// beside the file every symbolic link resolved. A link there, symbolic or hard, would have it
// write the return into another file: the open is refused as a failing disk. Checked before
// the engine opens them and again once it has.
void refuseLinkedCompanions(const std::string &path)
{
    char *real = ::realpath(path.c_str(), nullptr);
    const std::string beside = real ? std::string(real) : path;
    std::free(real);
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        struct stat st {};
        const std::string name = beside + suffix;
        if (::lstat(name.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_nlink > 1))
            throw DaoError(errDisk, "El archivo '" + name
                                        + "', que la base de datos usa a su lado, es un enlace o"
                                          " no es un archivo común: no se escribe a través de él."
                                          " Revíselo y vuelva a intentarlo.");
    }
}

// A lock that outlasts the wait means another program holds the file, as does a lock the
// system refuses; a full disk or a failed read or write is told as such.
DaoError openError(const DaoError &e, int rc, const std::string &path)
{
    switch (rc) {
    case SQLITE_IOERR_LOCK:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_UNLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK:
    case SQLITE_IOERR_SHMLOCK:
    case SQLITE_IOERR_SHMOPEN: return error(errLocked, path);
    default: break;
    }
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN: return error(errLocked, path);
    default: return e;
    }
}

// Keys of text columns are ordered by SQLite's own NOCASE. Files written before that ordered
// them by the wider case rule; such a file (its user_version below this) is reindexed once,
// the first time it is opened, as is a new file at no cost.
constexpr int kFileVersion = 1;

int reindexOlderFile(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    int version = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
        rc = rc == SQLITE_ROW ? SQLITE_OK : sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK || version >= kFileVersion)
        return rc;
    const std::string repair = "BEGIN IMMEDIATE; REINDEX NOCASE; PRAGMA user_version = "
                               + std::to_string(kFileVersion) + "; COMMIT";
    rc = sqlite3_exec(db, repair.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

[[noreturn]] void refuseOpen(sqlite3 *db, int rc, const std::string &path)
{
    const DaoError e = detail::errorFor(db, rc, {}, path);
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    throw openError(e, extended, path);
}

// The tables of `required` that the file lacks, read before anything is written.
std::vector<std::string> missingTables(sqlite3 *db, const std::string &path,
                                       const std::vector<std::string> &required)
{
    std::vector<std::string> missing;
    if (required.empty())
        return missing;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT 1 FROM sqlite_master WHERE type = 'table'"
                                " AND name = ?1 COLLATE NOCASE",
                                -1, &stmt, nullptr);
    for (const std::string &table : required) {
        if (rc != SQLITE_OK)
            break;
        sqlite3_bind_text(stmt, 1, table.c_str(), static_cast<int>(table.size()),
                          SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            missing.push_back(table);
        rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? sqlite3_reset(stmt) : rc;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        refuseOpen(db, rc, path);
    return missing;
}

void configure(sqlite3 *db, const std::string &path, const std::vector<std::string> &required = {})
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenBusyMilliseconds);
    auto fail = [&](int rc) { refuseOpen(db, rc, path); };
    // Before the switch to WAL, the first write of an open.
    if (std::vector<std::string> missing = missingTables(db, path, required); !missing.empty()) {
        sqlite3_close_v2(db);
        throw MissingTables(path, std::move(missing));
    }
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        const bool wal = rc == SQLITE_ROW
                         && std::string_view(
                                reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                                == "wal";
        rc = rc == SQLITE_ROW ? (wal ? SQLITE_OK : SQLITE_BUSY) : sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        fail(rc);
    // FULL: a commit the program has acknowledged survives a power cut (under NORMAL, WAL
    // may lose the last transactions).
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master; PRAGMA synchronous=FULL", nullptr,
                      nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    sqlite3_busy_handler(db, detail::waitForLock, nullptr);
    detail::registerJetFunctions(db);
    rc = reindexOlderFile(db);
    if (rc != SQLITE_OK)
        fail(rc);
}

// 0, or why the effective user, as whom the engine opens its files, may not reach `name` so.
int accessError(const std::string &name, int mode)
{
    return ::faccessat(AT_FDCWD, name.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// `what` names the part that refuses; empty for the file itself.
[[noreturn]] void refuseWriting(const std::string &path, int error, const std::string &what,
                                const char *ask)
{
    const bool permission = error == 0 || error == EACCES || error == EPERM;
    std::string text = (permission ? "No tiene permiso para escribir en la base de datos '"
                                   : "No se puede escribir en la base de datos '")
                       + path + "'";
    if (!what.empty())
        text += ": " + what;
    if (permission)
        text += std::string(". Pida al administrador ") + ask;
    else
        text += (what.empty() ? ": " : " (") + files::systemReason(error)
                + (what.empty() ? "" : ")") + ". Consulte al administrador.";
    throw NotWritable(errLocked, text);
}

void refuseFile(const std::string &path, const struct stat &info)
{
    // Refused also for an account that the permissions would let through anyway.
    if ((info.st_mode & 0222) == 0 || (info.st_mode & 0444) == 0)
        refuseWriting(path, 0, {}, "permiso de lectura y escritura sobre el archivo.");
    if (const int error = accessError(path, R_OK | W_OK))
        refuseWriting(path, error, {}, "permiso de lectura y escritura sobre el archivo.");
}

} // namespace

void refuseUnwritableBeside(const std::string &path)
{
    // Where the engine cannot make or write its log and index, it opens the file read-only
    // and the first write fails.
    char *real = ::realpath(path.c_str(), nullptr);
    const std::string beside = real ? std::string(real) : path;
    std::free(real);
    const std::string::size_type slash = beside.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : beside.substr(0, slash + 1);
    if (const int error = accessError(folder, W_OK | X_OK))
        refuseWriting(path, error,
                      "no puede crear en su carpeta " + folder
                          + " los archivos -wal y -shm, donde se guardan sus cambios",
                      "permiso de escritura sobre la carpeta.");
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        struct stat st {};
        const std::string name = beside + suffix;
        // A link or no file there is refuseLinkedCompanions()' to tell.
        if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1)
            continue;
        if (const int error = accessError(name, R_OK | W_OK))
            refuseWriting(path, error,
                          "no puede escribir en el archivo " + name
                              + ", que la base de datos usa a su lado",
                          "permiso de lectura y escritura sobre ese archivo.");
    }
}

void refuseUnwritableFile(const std::string &path)
{
    struct stat info {};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        refuseFile(path, info);
}

// Process-wide settings of the engine, before its first use.
void configureEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A page cache takes its pages one by one instead of twenty at a time: a statement's
        // temporary table of a row or two (an INSERT ... SELECT into a table with triggers)
        // then takes a page, not 90 KB that go back to the system at its end and are asked
        // for again at the next.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    });
}

std::unique_ptr<Database> Database::OpenDatabase(const std::string &path,
                                                 const std::string &workgroupFile,
                                                 const Account &account,
                                                 const std::vector<std::string> &required)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        throw error(errCouldNotOpen, path);
    struct stat groupInfo {};
    const bool groupThere = ::stat(workgroupFile.c_str(), &groupInfo) == 0;
    if (groupThere && !S_ISREG(groupInfo.st_mode))
        throw DaoError(errReservedWorkgroup,
                       files::notAFileText("El archivo de información del grupo de trabajo",
                                           workgroupFile));
    if (!groupThere || ::access(workgroupFile.c_str(), R_OK) != 0)
        throw error(errReservedWorkgroup);
    if (!workgroup::check(workgroupFile, account))
        throw error(errNotWorkgroupAccount);
    if (!S_ISREG(info.st_mode))
        throw error(errLocked, path);
    refuseFile(path, info);
    checkFormat(path, static_cast<std::uintmax_t>(info.st_size));
    // The engine keeps its log and index beside the name it opened: a program that opens the
    // file by another of its names neither sees nor keeps out the changes held there, and the
    // two overwrite each other's pages.
    if (info.st_nlink > 1)
        throw DaoError(errDisk,
                       "El archivo de base de datos '" + path
                           + "' tiene más de un nombre (un enlace duro): un programa que lo abra"
                             " por otro nombre perdería o dañaría sus datos. Deje un solo nombre"
                             " (borre los demás enlaces) y vuelva a intentarlo.");
    refuseLinkedCompanions(path);
    refuseUnwritableBeside(path);

    configureEngine();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE,
                                   detail::fileLayerName());
    if (rc != SQLITE_OK)
        refuseOpen(db, rc, path);
    configure(db, path, required);
    try {
        refuseLinkedCompanions(path);
    } catch (const DaoError &) {
        sqlite3_close_v2(db);
        throw;
    }
    return std::make_unique<SqliteDatabase>(std::make_shared<Connection>(db, path));
}

std::unique_ptr<Database> Database::CreateDatabase(const std::string &path)
{
    // A link under the name, even one to nothing, is never followed to create a file.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0)
        throw error(errDatabaseExists);
    // Made here so that it follows the umask as every other new file does (the engine asks for
    // 0644 at most); the engine takes the empty file as a new database, and gives its log and
    // index the same permissions. Where this fails the engine's own open says why.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
    else if (errno == EEXIST)
        throw error(errDatabaseExists);
    configureEngine();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                       | SQLITE_OPEN_NOFOLLOW,
                                   detail::fileLayerName());
    if (rc != SQLITE_OK)
        refuseOpen(db, rc, path);
    configure(db, path);
    auto connection = std::make_shared<Connection>(db, path);
    detail::createMetaTables(*connection);
    return std::make_unique<SqliteDatabase>(connection);
}

} // namespace dao
