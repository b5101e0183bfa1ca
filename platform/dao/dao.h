#pragma once
// The database layer: what the module uses of the family's database engine, over SQLite.
// Texts are UTF-8 in memory. Values from data or input travel only as bound parameters:
// nothing here splices a value into SQL text.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dao {

// Error numbers the callers test or show.
enum ErrorNumber : int {
    errDuplicateKey = 3022,        // primary key or unique index would hold two equal rows
    errCouldNotOpen = 3024,        // file not found
    errNotWorkgroupAccount = 3029, // wrong user or password for the workgroup file
    errLocked = 3051,              // held exclusively, read-only where writing is needed, denied
    errDiskFull = 3026,            // no room left on the disk
    errDisk = 3043,                // the disk or the network failed to read or write
    errTooLong = 3163,             // text longer than its column
    errZeroLength = 3315,          // empty text in a column that refuses it
    errNullKey = 3058,             // Null in a key column
    errValidation = 3316,          // value out of the column's range (Byte 0..255, ...)
    errNoCurrentRecord = 3021,
    errSyntax = 3075, // statement the engine cannot run
    errTableExists = 3010,
    errNoSuchTable = 3078,
    errNotADatabase = 3343, // unrecognised database format
    errNoSuchField = 3265,
    errGeneric = 3000,
    errReservedWorkgroup = 3028, // workgroup file missing or unreadable
    errReadOnly = 3027,          // recordset or database cannot be updated
    errUpdateWithoutEdit = 3020, // Update or setField without AddNew or Edit
    errNoTransaction = 3034,     // commit or rollback without BeginTrans
    errTooFewParameters = 3061,  // a "?" without a value, or an unknown column
    errSelectExecuted = 3065,    // Execute given a SELECT
    errUndefinedFunction = 3085,
    errTextAfterStatement = 3142, // more than one statement in one text
    errFieldNotUpdatable = 3164,
    errRecordDeleted = 3167,
    errDatabaseExists = 3204,
    errLockedForUpdate = 3218, // another program holds the write lock
    errInvalidOperation = 3219,
    errPrimaryKeyExists = 3283,
    errRequired = 3314, // Null in a Required column
    errNoSuchConstraint = 3371,
    errDropMissingTable = 3376,
    errTypeConversion = 3421, // value that the column's type cannot hold
};

class DaoError : public std::runtime_error {
public:
    DaoError(int number, const std::string &description);
    int number() const { return m_number; }
    const std::string &description() const { return m_description; }

private:
    int m_number;
    std::string m_description;
};

// A commit the disk failed to flush (its sync failed) after its changes were written: this
// connection has undone it, but a program that opens the file after a crash may find it
// stored. Its number and text are those of the failure.
class CommitUncertain : public DaoError {
public:
    using DaoError::DaoError;
};

// A database this user may not write, refused at the open as errLocked, with a text that
// names the file and says why.
class NotWritable : public DaoError {
public:
    using DaoError::DaoError;
};

// A database without tables its program needs, refused at the open before anything is written
// into it. Its text is the engine's for the first table missing: what such a file is, the
// program that needs the tables says.
class MissingTables : public DaoError {
public:
    // `missing`: at least one name, in the order the tables were asked for.
    MissingTables(std::string path, std::vector<std::string> missing);
    const std::string &path() const { return m_path; }
    const std::vector<std::string> &missing() const { return m_missing; }

private:
    std::string m_path;
    std::vector<std::string> m_missing;
};

// Raise NotWritable, naming the file and what refuses, when this user could open the database
// at `path` but not write it. The file itself: a file that is missing or not a regular file is
// the open's to tell.
void refuseUnwritableFile(const std::string &path);
// Its folder, where the engine makes its log and index, or a log or index already there, which
// may be the open log of a program that holds the database: asked once none does.
void refuseUnwritableBeside(const std::string &path);

// The platform's standard message text for an error number ("" when it has none). Where
// the text names an object ("No se encuentra el archivo '|'.") `item` takes the place of "|".
std::string standardMessage(int number, std::string_view item = {});

// A condition that a text column equals the next "?" parameter without regard to case by the
// one case rule of every text ("Ñ" and "ñ" are one). Text columns themselves compare by
// SQLite's own NOCASE, which ignores the case of A-Z only, so that every SQLite client reads,
// checks and reindexes the file alike; a key open to other letters is compared through this.
std::string sameTextSql(std::string_view column);

enum class FieldType { Boolean, Byte, Integer, Long, Currency, Single, Double, Date, Text, Memo };

// One field value: Null, a whole number, a float or a text. Dates travel as text
// "yyyy-mm-dd hh:mm:ss" in fields of type Date.
class Value {
public:
    Value() = default; // Null
    Value(std::nullptr_t) {}
    Value(int v) : m_v(static_cast<std::int64_t>(v)) {}
    Value(std::int64_t v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(std::string v) : m_v(std::move(v)) {}
    Value(std::string_view v) : m_v(std::string(v)) {}
    Value(const char *v) : m_v(std::string(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(m_v); }
    bool isDouble() const { return std::holds_alternative<double>(m_v); }
    bool isText() const { return std::holds_alternative<std::string>(m_v); }

    // Null reads as "" and 0; numbers as their plain decimal text; texts as numbers by Val.
    std::string toString() const;
    // The text held, without a copy; nullptr unless isText().
    const std::string *text() const { return std::get_if<std::string>(&m_v); }
    std::int64_t toInt() const;
    double toDouble() const;

    // Holds `text`, in the buffer of the text held before where it fits.
    void setText(std::string_view text);

    bool operator==(const Value &other) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string> m_v;
};

using Params = std::vector<Value>;

// A function that SQL text calls: its arguments in, its result out. A DaoError it raises
// fails the statement with that error.
using SqlFunction = std::function<Value(const std::vector<Value> &args)>;

// A column of a table definition.
struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 50;                // characters of a Text column; ignored for the other types
    bool allowZeroLength = false; // may a Text column hold ""?
    bool required = false;        // NOT NULL
};

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields; // in the table's column order
    std::string primaryKeyName;   // "" when the table has no primary key
    std::vector<std::string> primaryKey;
};

enum class RecordsetType { Snapshot, Dynaset };

// A recordset: the rows of one SELECT. A snapshot is a read-only copy; a dynaset over a
// single table also adds, edits and deletes rows. A new recordset stands on its first
// row (EOF and BOF both true when it has none).
class Recordset {
public:
    virtual ~Recordset() = default;

    virtual bool EOF_() const = 0;
    virtual bool BOF_() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual int RecordCount() const = 0;
    virtual int AbsolutePosition() const = 0; // 0-based; -1 off the rows
    virtual void setAbsolutePosition(int position) = 0;

    // Fields of the current row (or of the row being added or edited, before Update),
    // by position in the SELECT's column order or by name without regard to case.
    virtual int fieldCount() const = 0;
    virtual std::string fieldName(int index) const = 0;
    virtual FieldType fieldType(int index) const = 0;
    virtual int fieldSize(int index) const = 0;
    virtual int fieldIndex(std::string_view name) const = 0; // raises errNoSuchField
    virtual Value field(int index) const = 0;
    Value field(std::string_view name) const { return field(fieldIndex(name)); }

    // Dynaset only (a snapshot raises errReadOnly, 3027 "cannot update"). Moving to another
    // row cancels a pending AddNew or Edit, as the platform does.
    virtual void AddNew() = 0;
    virtual void Edit() = 0;
    virtual void setField(int index, const Value &value) = 0;
    void setField(std::string_view name, const Value &value) { setField(fieldIndex(name), value); }
    virtual void Update() = 0; // the Jet rules apply here; a failure keeps the edit open
    virtual void CancelUpdate() = 0;
    virtual void Delete() = 0;
    virtual void Close() = 0;
};

struct Account {
    std::string user;
    std::string password;
};

class Database {
public:
    // Opens an existing database file; never creates one. The account is checked against
    // the workgroup file (errNotWorkgroupAccount when it does not match, errReservedWorkgroup
    // when the file is missing, or naming it when a folder, a pipe or a device stands there). A
    // missing file raises errCouldNotOpen; a file held exclusively by another program or
    // unreadable errLocked, as NotWritable one that the refuseUnwritable functions refuse; another
    // format or a cut file errNotADatabase. The connection runs in WAL mode. A file without
    // every table of `required` (names without regard to case) raises MissingTables, read
    // before the open's first write, so such a file is left exactly as it was.
    static std::unique_ptr<Database> OpenDatabase(const std::string &path,
                                                  const std::string &workgroupFile,
                                                  const Account &account,
                                                  const std::vector<std::string> &required = {});
    // Creates an empty database file (famdb and tests only); errDatabaseExists when the
    // file is there already.
    static std::unique_ptr<Database> CreateDatabase(const std::string &path);

    virtual ~Database() = default;

    // Runs one statement; values are bound to its "?" placeholders in order (as many values
    // as placeholders, else errTooFewParameters). More than one statement in the text raises
    // errTextAfterStatement, a SELECT errSelectExecuted. Statements are prepared once per
    // text and reused. The platform's functions (mid, left, right, val, format, trim, len,
    // ucase, lcase, instr, iif, cstr, clng, cint, cdbl, nz) are available in every
    // statement; left( and right( may be written as in the platform's SQL.
    virtual void Execute(std::string_view sql, const Params &params = {}) = 0;
    virtual int RecordsAffected() const = 0;
    virtual std::unique_ptr<Recordset> OpenRecordset(std::string_view sql,
                                                     const Params &params = {},
                                                     RecordsetType type = RecordsetType::Snapshot)
        = 0;

    // Table definitions, kept in the database file. Text columns compare without regard
    // to the case of A-Z (sameTextSql for every letter). On every write (recordset Update and
    // executed INSERT or UPDATE alike) the platform's rules hold: Text(n) length in characters
    // (errTooLong), "" only where AllowZeroLength (errZeroLength), Byte 0..255 and Integer 16-bit
    // (errValidation), Required (errRequired), a text in a numeric or Date column
    // (errTypeConversion), key not Null (errNullKey) and unique (errDuplicateKey). CreateTable
    // raises errTableExists when the table is there; GetTableDef errNoSuchField when it is not;
    // DropTable errDropMissingTable.
    virtual std::vector<std::string> TableNames() const = 0;
    virtual bool HasTable(std::string_view table) const = 0;
    virtual TableDef GetTableDef(std::string_view table) const = 0;
    // True when the table stands exactly as CreateTable(def) makes it, with the AllowZeroLength
    // and Required that `def` gives: under that name, its columns in order with their declared
    // types and collation, its key, and beside it nothing of anyone else's (a trigger, an index).
    virtual bool IsMadeAs(const TableDef &def) const = 0;
    virtual void CreateTable(const TableDef &def) = 0;
    virtual void DropTable(std::string_view table) = 0;
    virtual void SetAllowZeroLength(std::string_view table, std::string_view field, bool allow)
        = 0;
    // Named primary-key constraints. Adding fails (and leaves the table as it was) when
    // the rows hold duplicate (errDuplicateKey) or Null (errNullKey) keys, or when the table
    // has a key already (errPrimaryKeyExists); dropping an absent name raises
    // errNoSuchConstraint.
    virtual void AddPrimaryKey(std::string_view table, std::string_view constraintName,
                               const std::vector<std::string> &columns)
        = 0;
    virtual void DropConstraint(std::string_view table, std::string_view constraintName) = 0;

    // All or nothing. Nested calls join the outer transaction: an inner Rollback undoes the
    // outer work too, and after it the outer transaction refuses writes and its commit.
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void Rollback() = 0;
    // One read transaction: every read until EndRead sees the file as it stood at BeginRead,
    // whatever other programs commit meanwhile. It holds no other program back, and this
    // connection writes nothing while it lasts (errReadOnly). Not inside a transaction
    // (errInvalidOperation).
    virtual void BeginRead() = 0;
    virtual void EndRead() = 0;

    // Makes `function` callable as `name` in this connection's SQL, taking `args` arguments
    // (-1: any number). A name this connection has already been given keeps its first
    // function, so callers may ask at each use: defining it again would make the engine
    // prepare every statement anew.
    virtual void CreateFunction(std::string_view name, int args, SqlFunction function) = 0;

    virtual void Close() = 0;
    virtual std::string Name() const = 0;
    // This connection's own number, never given to another connection of the process, even
    // one to a file under the same name: what is kept for one open file is kept under it.
    virtual std::uint64_t Serial() const = 0;
};

// Rolls back unless committed, so an exception never leaves half a write.
class Transaction {
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.BeginTrans(); }
    // Rolls back what was not committed; a rollback that fails is logged.
    ~Transaction();
    void commit()
    {
        m_db.CommitTrans();
        m_done = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

// One snapshot for the reads made while it lives.
class ReadTransaction {
public:
    explicit ReadTransaction(Database &db) : m_db(db) { m_db.BeginRead(); }
    ~ReadTransaction() { m_db.EndRead(); }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database &m_db;
};

// A statement that finds the file locked by another program waits for it, up to ten seconds,
// and then fails with errLockedForUpdate. The observer (one for the process, called on the
// waiting thread) hears of every wait while it lasts, so that a program can tell its user.
struct LockWait {
    bool starting = false; // the first call of this wait
    int waitedMs = 0;      // waited so far
};
using LockWaitObserver = std::function<void(const LockWait &)>;
// Returns the observer it replaces.
LockWaitObserver setLockWaitObserver(LockWaitObserver observer);
// An observer for a program without a window, or a terminal beside one: each wait that passes
// a second is told on `err` in one line, "<program>: la base de datos está bloqueada por otro
// programa; esperando...", so that a long silence is never a mystery.
LockWaitObserver lockWaitNotice(std::ostream &err, std::string program);

// The workgroup file: the family's accounts, kept as salted hashes.
namespace workgroup {
void createFile(const std::string &path, const std::vector<Account> &accounts);
bool check(const std::string &path, const Account &account);
} // namespace workgroup

} // namespace dao
