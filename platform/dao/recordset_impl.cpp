// Recordsets: the rows of a SELECT, copied when it is opened. A dynaset over one table also
// remembers each row's rowid, through which it writes the row back.

#include "platform/dao/recordset_impl.h"

#include "platform/dao/dao_text.h"
#include "platform/dao/field_value.h"
#include "platform/dao/schema.h"
#include "platform/format/numfmt.h"

#include <sqlite3.h>

#include <cmath>
#include <regex>
#include <unordered_map>

namespace dao::detail {

// One result column of a statement. The type and size come from typeFromDeclared when the engine
// reports a declared type. Otherwise they stay Text and 255 and typed stays false, for guessTypes
// to settle.
struct Column {
    std::string name;
    FieldType type = FieldType::Text;
    int size = 255;
    bool typed = false; // from the column's declaration, not guessed from its values
    std::string origin; // the table's column it reads, "" for an expression
};

// A statement's columns from `first` on, with their names looked up without regard to case.
class Description {
public:
    // Reads the columns from first to the end. The keyed statement, whose column 0 is the rowid,
    // passes 1, so its description lines up with the plain statement's. A column with no declared
    // type clears m_allTyped. One with no origin keeps origin empty, and setField refuses to write
    // it.
    Description(sqlite3_stmt *stmt, int first)
    {
        const int count = sqlite3_column_count(stmt);
        for (int i = first; i < count; ++i) {
            Column c;
            c.name = sqlite3_column_name(stmt, i);
            if (const char *declared = sqlite3_column_decltype(stmt, i)) {
                c.type = typeFromDeclared(declared, c.size);
                c.typed = true;
            } else {
                m_allTyped = false;
            }
            if (const char *origin = sqlite3_column_origin_name(stmt, i))
                c.origin = origin;
            m_columns.push_back(std::move(c));
        }
        m_index.reserve(m_columns.size());
        // Two columns of one name: the first is the one found, as the platform finds it.
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            m_index.emplace(m_columns[i].name, static_cast<int>(i));
    }

    const std::vector<Column> &columns() const { return m_columns; }
    bool allTyped() const { return m_allTyped; }

    // Gives the column's index, or -1 when no name matches; fieldIndex turns -1 into
    // errNoSuchField.
    int find(std::string_view name) const
    {
        const auto found = m_index.find(name);
        return found == m_index.end() ? -1 : found->second;
    }

private:
    // is_transparent on both functors lets m_index.find take a string_view without building a
    // std::string. hashNoCase must give equal hashes to names that equalsNoCase calls equal, or a
    // lookup that differs only in case misses.
    struct NoCaseHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return hashNoCase(text); }
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const
        {
            return equalsNoCase(a, b);
        }
    };

    std::vector<Column> m_columns;
    std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> m_index;
    bool m_allTyped = true;
};

namespace {

// Whether the text leaves a SELECT whose rows map one to one onto rows of its table.
bool mayBeUpdatable(std::string_view sql)
{
    // A plain word search over the whole text, string literals and comments included, so any of
    // these words anywhere makes the recordset read-only. icase and the word boundaries make group
    // by match but DISTINCTNESS not.
    static const std::regex words(R"(\b(DISTINCT|GROUP\s+BY|UNION|HAVING|INTERSECT|EXCEPT)\b)",
                                  std::regex::icase);
    const std::string text(sql);
    return !std::regex_search(text, words);
}

// Fields stay -1 until read. digits also yields -1 for a short or non-digit run, so the single
// range check at the end rejects both.
struct DateParts {
    int y;
    int m;
    int d;
    std::string_view time; // "hh:mm:ss", empty where the text has none
};

// Accepts three shapes only: yyyy-mm-dd, yyyy-mm-dd hh:mm:ss (exactly 19 characters, hours 0 to
// 23) and dd/mm/yyyy with no time. Text that starts like the first shape but has another length,
// or has its space and colons misplaced, is refused rather than cut short.
std::optional<DateParts> readDate(std::string_view text)
{
    auto digits = [&](std::size_t at, std::size_t n) {
        if (at + n > text.size())
            return -1;
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    DateParts p{-1, -1, -1, {}};
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        p.y = digits(0, 4);
        p.m = digits(5, 2);
        p.d = digits(8, 2);
        if (text.size() == 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':') {
            const int h = digits(11, 2);
            const int min = digits(14, 2);
            const int s = digits(17, 2);
            if (h < 0 || h > 23 || min < 0 || min > 59 || s < 0 || s > 59)
                return std::nullopt;
            p.time = text.substr(11);
        } else if (text.size() != 10) {
            return std::nullopt;
        }
    } else if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        // The platform reads typed dates day first, as the Spanish settings write them.
        p.d = digits(0, 2);
        p.m = digits(3, 2);
        p.y = digits(6, 4);
    } else {
        return std::nullopt;
    }
    if (p.y < 0 || p.m < 1 || p.m > 12 || p.d < 1 || p.d > 31)
        return std::nullopt;
    // February allows 29 here, and the leap test below refuses it in other years: a year divisible
    // by 100 is leap only when 400 also divides it.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (p.y % 4 == 0 && p.y % 100 != 0) || p.y % 400 == 0;
    if (p.d > days[p.m - 1] || (p.m == 2 && p.d == 29 && !leap))
        return std::nullopt;
    return p;
}

// A date without a time is rewritten as yyyy-mm-dd 00:00:00, so dd/mm/yyyy text with day 05 and
// month 03 comes out with 03 before 05. The year is read from four digits, so the 19 characters
// and the terminator fit the buffer.
std::optional<std::string> dateValue(std::string_view text)
{
    const std::optional<DateParts> p = readDate(text);
    if (!p)
        return std::nullopt;
    // A date written in full is held as it is written.
    if (!p->time.empty())
        return std::string(text);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d 00:00:00", p->y, p->m, p->d);
    return std::string(buffer);
}

} // namespace

// True only for the 19-character yyyy-mm-dd hh:mm:ss shape, the one dateValue keeps unchanged.
bool isFullDate(std::string_view text)
{
    const std::optional<DateParts> p = readDate(text);
    return p && !p->time.empty();
}

namespace {

// A value assigned to a field becomes the field's type, as the platform converts it.
Value convertForField(FieldType type, const Value &value)
{
    // Null passes through for every type. A Date must be text that readDate accepts, so a number
    // is never turned into a date. Text bound for a numeric field goes through numfmt::CDbl and
    // fails with errTypeConversion when it does not parse.
    if (value.isNull())
        return value;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: return value.isText() ? value : Value(value.toString());
    case FieldType::Date: {
        if (!value.isText())
            throw error(errTypeConversion);
        const std::optional<std::string> date = dateValue(value.toString());
        if (!date)
            throw error(errTypeConversion);
        return Value(*date);
    }
    default: break;
    }
    double d = 0;
    if (value.isText()) {
        const std::optional<double> read = numfmt::CDbl(value.toString());
        if (!read)
            throw error(errTypeConversion);
        d = *read;
    } else if (value.isInteger()) {
        if (type == FieldType::Boolean)
            return Value(value.toInt() != 0 ? -1 : 0);
        if (type == FieldType::Single || type == FieldType::Double)
            return Value(value.toDouble());
        return value;
    } else {
        d = value.toDouble();
    }
    if (!std::isfinite(d))
        throw error(errTypeConversion);
    switch (type) {
    case FieldType::Boolean: return Value(d != 0 ? -1 : 0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        // The bound keeps the cast inside the 64-bit range. nearbyint rounds under the current
        // rounding mode, so by default 2.5 becomes 2 and 3.5 becomes 4.
        if (std::fabs(d) > 9.0e18)
            throw error(errValidation);
        return Value(static_cast<std::int64_t>(std::nearbyint(d)));
    // Currency keeps four decimals: 1.23456 becomes 12345.6, rounds to 12346 and comes back as
    // 1.2346.
    case FieldType::Currency: return Value(std::nearbyint(d * 10000.0) / 10000.0);
    default: return Value(d);
    }
}

// A recordset over rows copied when it opened. m_pos runs from -1 (before the first row) to size()
// (after the last), and m_rowids runs parallel to m_rows when m_table names a table. AddNew or
// Edit fills m_pending; each setField marks m_dirty, and Update writes only the marked columns
// before copying the pending row into m_rows.
class SqlRecordset final : public Recordset {
public:
    SqlRecordset(std::shared_ptr<Connection> connection,
                 std::shared_ptr<const Description> description, std::vector<FieldType> types,
                 std::vector<std::vector<Value>> rows, std::vector<std::int64_t> rowids,
                 std::string table)
        : m_connection(std::move(connection))
        , m_description(std::move(description))
        , m_columns(m_description->columns())
        , m_types(std::move(types))
        , m_rows(std::move(rows))
        , m_rowids(std::move(rowids))
        , m_table(std::move(table))
    {}

    bool EOF_() const override { return m_rows.empty() || m_pos >= size(); }
    bool BOF_() const override { return m_rows.empty() || m_pos < 0; }

    void MoveFirst() override
    {
        leaveRow();
        if (m_rows.empty())
            throw error(errNoCurrentRecord);
        m_pos = 0;
    }

    void MoveLast() override
    {
        leaveRow();
        if (m_rows.empty())
            throw error(errNoCurrentRecord);
        m_pos = size() - 1;
    }

    // Reads m_deleted before leaveRow clears it. When the deleted row was last, m_pos already
    // equals size(), so EOF_ holds without a step.
    void MoveNext() override
    {
        const bool deleted = m_deleted;
        leaveRow();
        if (deleted)
            return; // the row after the deleted one is already in its place
        if (EOF_())
            throw error(errNoCurrentRecord);
        ++m_pos;
    }

    void MovePrevious() override
    {
        const bool deleted = m_deleted;
        leaveRow();
        // Stepping back from a deleted row lands on the row before it; deleting the first row
        // leaves m_pos at -1, which is BOF_.
        if (deleted) {
            --m_pos;
            return;
        }
        if (BOF_())
            throw error(errNoCurrentRecord);
        --m_pos;
    }

    int RecordCount() const override
    {
        checkOpen();
        return size();
    }

    // Zero-based, and -1 on a deleted row or off either end.
    int AbsolutePosition() const override
    {
        if (m_deleted || m_pos < 0 || m_pos >= size())
            return -1;
        return m_pos;
    }

    void setAbsolutePosition(int position) override
    {
        leaveRow();
        if (position < 0 || position >= size())
            throw DaoError(3001, "Argumento no válido.");
        m_pos = position;
    }

    int fieldCount() const override { return static_cast<int>(m_columns.size()); }

    std::string fieldName(int index) const override { return column(index).name; }
    FieldType fieldType(int index) const override { return typeOf(index); }
    int fieldSize(int index) const override
    {
        return fieldSizeOf(typeOf(index), column(index).size);
    }

    int fieldIndex(std::string_view name) const override
    {
        const int index = m_description->find(name);
        if (index < 0)
            throw error(errNoSuchField);
        return index;
    }

    Value field(int index) const override
    {
        // The index is checked before the open state, so a bad index reports errNoSuchField even
        // after Close. While an AddNew or Edit is pending, the pending value is returned rather
        // than the stored one.
        column(index);
        checkOpen();
        if (m_mode != Mode::None)
            return m_pending[static_cast<std::size_t>(index)];
        if (m_deleted)
            throw error(errRecordDeleted);
        if (m_pos < 0 || m_pos >= size())
            throw error(errNoCurrentRecord);
        return m_rows[static_cast<std::size_t>(m_pos)][static_cast<std::size_t>(index)];
    }

    void AddNew() override
    {
        checkUpdatable();
        m_pending.assign(m_columns.size(), Value());
        m_dirty.assign(m_columns.size(), false);
        m_mode = Mode::Add;
    }

    void Edit() override
    {
        checkUpdatable();
        if (m_deleted)
            throw error(errRecordDeleted);
        if (m_pos < 0 || m_pos >= size())
            throw error(errNoCurrentRecord);
        m_pending = m_rows[static_cast<std::size_t>(m_pos)];
        m_dirty.assign(m_columns.size(), false);
        m_mode = Mode::Edit;
    }

    // Only a column read straight from a table column can be set. The value is converted now, so a
    // conversion error is raised at assignment, not at Update.
    void setField(int index, const Value &value) override
    {
        const Column &c = column(index);
        checkOpen();
        if (m_mode == Mode::None)
            throw error(errUpdateWithoutEdit);
        if (c.origin.empty())
            throw error(errFieldNotUpdatable);
        m_pending[static_cast<std::size_t>(index)] = convertForField(typeOf(index), value);
        m_dirty[static_cast<std::size_t>(index)] = true;
    }

    void Update() override
    {
        checkOpen();
        if (m_mode == Mode::None)
            throw error(errUpdateWithoutEdit);
        m_connection->checkWritable();
        // The dirty values in column order, the same order writeSql lists their columns in, so the
        // marks and the parameters line up.
        Params params;
        params.reserve(m_columns.size() + 1);
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            if (m_dirty[i])
                params.push_back(m_pending[i]);
        if (m_mode == Mode::Add) {
            m_connection->run(writeSql(m_insert), params);
            // atEnd is read before the push. At EOF, m_pos equals the old size, and leaving it
            // there would land it on the new row; moving it to the new size keeps EOF_.
            const bool atEnd = m_pos >= size();
            m_rows.push_back(m_pending);
            // last_insert_rowid belongs to the connection, so it is read right after the INSERT.
            // The row kept in memory holds the values as set, not as read back.
            m_rowids.push_back(sqlite3_last_insert_rowid(m_connection->handle()));
            // The row that was current before AddNew stays current.
            if (atEnd)
                m_pos = size();
        } else if (!params.empty()) {
            // An Edit with no field set runs nothing. Otherwise the row's rowid is the last
            // parameter, for WHERE rowid = ?, and no row changed means the row is gone, so
            // errRecordDeleted.
            const std::int64_t rowid = m_rowids[static_cast<std::size_t>(m_pos)];
            params.emplace_back(rowid);
            if (m_connection->run(writeSql(m_update), params) == 0)
                throw error(errRecordDeleted);
            m_rows[static_cast<std::size_t>(m_pos)] = m_pending;
        }
        m_mode = Mode::None;
        m_pending.clear();
        m_dirty.clear();
    }

    void CancelUpdate() override
    {
        if (m_mode == Mode::None)
            throw error(errUpdateWithoutEdit);
        m_mode = Mode::None;
        m_pending.clear();
        m_dirty.clear();
    }

    void Delete() override
    {
        checkUpdatable();
        // A pending AddNew or Edit is dropped first, even when a check below then throws.
        m_mode = Mode::None;
        if (m_deleted)
            throw error(errRecordDeleted);
        if (m_pos < 0 || m_pos >= size())
            throw error(errNoCurrentRecord);
        m_connection->checkWritable();
        const std::size_t at = static_cast<std::size_t>(m_pos);
        m_connection->run("DELETE FROM " + quoteIdent(m_table) + " WHERE rowid = ?",
                          {Value(m_rowids[at])});
        m_rows.erase(m_rows.begin() + m_pos);
        m_rowids.erase(m_rowids.begin() + m_pos);
        // m_deleted makes field, Edit and Delete fail until the next move.
        m_deleted = true;
    }

    void Close() override
    {
        // Rows are freed but the description stays, so field names and counts still answer while
        // calls that check the open state throw.
        m_closed = true;
        m_mode = Mode::None;
        m_rows.clear();
        m_rowids.clear();
    }

private:
    enum class Mode { None, Add, Edit };

    int size() const { return static_cast<int>(m_rows.size()); }

    FieldType typeOf(int index) const
    {
        const Column &c = column(index);
        // Looks up the column first, so an out-of-range index throws before m_types is indexed.
        return m_types.empty() ? c.type : m_types[static_cast<std::size_t>(index)];
    }

    // The INSERT or UPDATE for the fields set, written again only when another set of
    // fields is written: a loop of AddNew and Update runs one text.
    struct WriteText {
        bool insert;
        std::vector<bool> fields;
        std::string sql;
    };

    const std::string &writeSql(WriteText &text)
    {
        // The cached text holds while the same columns are marked; an empty sql means nothing has
        // been built yet.
        if (!text.sql.empty() && text.fields == m_dirty)
            return text.sql;
        text.fields = m_dirty;
        std::string &sql = text.sql;
        std::size_t n = 0;
        if (text.insert) {
            std::string names;
            std::string marks;
            for (std::size_t i = 0; i < m_columns.size(); ++i) {
                if (!m_dirty[i])
                    continue;
                // Columns are named by origin, the table's column, not by their result name, so an
                // aliased column writes back to its source. n is already raised when marks is
                // extended, so the first mark is ? and the later ones are , ?.
                names += (n++ > 0 ? ", " : "") + quoteIdent(m_columns[i].origin);
                marks += n > 1 ? ", ?" : "?";
            }
            sql = "INSERT INTO " + quoteIdent(m_table);
            // Marked columns B and C give INSERT INTO "t" ("B", "C") VALUES (?, ?); an AddNew with
            // nothing set inserts DEFAULT VALUES.
            sql += n == 0 ? std::string(" DEFAULT VALUES")
                          : " (" + names + ") VALUES (" + marks + ")";
        } else {
            sql = "UPDATE " + quoteIdent(m_table) + " SET ";
            for (std::size_t i = 0; i < m_columns.size(); ++i)
                if (m_dirty[i])
                    sql += (n++ > 0 ? ", " : "") + quoteIdent(m_columns[i].origin) + " = ?";
            sql += " WHERE rowid = ?";
        }
        return sql;
    }

    const Column &column(int index) const
    {
        if (index < 0 || index >= static_cast<int>(m_columns.size()))
            throw error(errNoSuchField);
        return m_columns[static_cast<std::size_t>(index)];
    }

    void checkOpen() const
    {
        if (m_closed)
            throw error(3420);
    }

    void checkUpdatable() const
    {
        checkOpen();
        if (m_table.empty())
            throw error(errReadOnly);
        m_connection->handle();
    }

    // Moving off a row drops a pending AddNew or Edit, as the platform does.
    void leaveRow()
    {
        checkOpen();
        m_mode = Mode::None;
        m_pending.clear();
        m_dirty.clear();
        m_deleted = false;
    }

    std::shared_ptr<Connection> m_connection;
    std::shared_ptr<const Description> m_description;
    // A reference into the vector that *m_description owns. m_description is declared first, so it
    // is set before this binds.
    const std::vector<Column> &m_columns;
    std::vector<FieldType> m_types; // guessed from the values; empty when all are declared
    WriteText m_insert{true, {}, {}};
    WriteText m_update{false, {}, {}};
    std::vector<std::vector<Value>> m_rows;
    std::vector<std::int64_t> m_rowids;
    std::string m_table; // "" for a read-only recordset
    int m_pos = 0;
    Mode m_mode = Mode::None;
    std::vector<Value> m_pending;
    std::vector<bool> m_dirty;
    bool m_deleted = false;
    bool m_closed = false;
};

// Expressions have no declared type: their first value tells it.
std::vector<FieldType> guessTypes(const Description &description,
                                  const std::vector<std::vector<Value>> &rows)
{
    // The first non-Null value in row order decides a column's type; an untyped column holding
    // only Nulls stays Text.
    if (description.allTyped())
        return {};
    const std::vector<Column> &columns = description.columns();
    std::vector<FieldType> types;
    types.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        types.push_back(columns[i].type);
        if (columns[i].typed)
            continue;
        for (const auto &row : rows) {
            const Value &v = row[i];
            if (v.isNull())
                continue;
            types.back() = v.isInteger()  ? FieldType::Long
                           : v.isDouble() ? FieldType::Double
                                          : FieldType::Text;
            break;
        }
    }
    return types;
}

// The single table every column of the statement reads, if there is one.
std::string sourceTable(sqlite3_stmt *stmt)
{
    // Columns with no table, such as expressions, are skipped. Two tables that differ other than
    // by case give the empty name, and so does a statement made only of expressions.
    std::string table;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char *t = sqlite3_column_table_name(stmt, i);
        if (!t)
            continue;
        if (table.empty())
            table = t;
        else if (!equalsNoCase(table, t))
            return {};
    }
    return table;
}

// Whether the statement with the row's identity in front still reads `table` alone.
bool keyedReads(sqlite3_stmt *keyed, const std::string &table)
{
    // Column 0 must be the rowid of table, and every other column must read that table too.
    const char *keyTable = sqlite3_column_table_name(keyed, 0);
    return keyTable && equalsNoCase(keyTable, table) && equalsNoCase(sourceTable(keyed), table);
}

// Decides once per text whether a dynaset over it may write.
void plan(Connection &connection, Statement &entry, std::string_view sql)
{
    // plannedAt records the compile this decision was made on, so openRecordset can tell later
    // whether the schema has changed since.
    entry.planned = true;
    entry.plannedAt = sqlite3_stmt_status(entry.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (!mayBeUpdatable(sql))
        return;
    std::string table = sourceTable(entry.stmt);
    if (table.empty())
        return;
    // The rowid column goes right after the first SELECT, found without regard to case: select a
    // from t becomes select rowid AS __dao_rowid, a from t.
    const std::size_t select = upper(sql).find("SELECT");
    std::string withKey(sql);
    withKey.insert(select + 6, " rowid AS __dao_rowid,");
    sqlite3_stmt *keyed = connection.compile(withKey);
    // A text that fails to compile with the extra column, reads another table or gains more than
    // one column leaves entry.keyed null, so recordsets over it stay read-only. sqlite3_finalize
    // of a null statement does nothing.
    if (!keyed || !keyedReads(keyed, table)
        || sqlite3_column_count(keyed) != sqlite3_column_count(entry.stmt) + 1) {
        sqlite3_finalize(keyed);
        return;
    }
    entry.keyed = keyed;
    entry.table = std::move(table);
}

// The statement's description, read again when the engine has compiled it anew since.
const std::shared_ptr<const Description> &describe(Described &described, sqlite3_stmt *stmt,
                                                   int first)
{
    // SQLITE_STMTSTATUS_REPREPARE counts the engine's recompiles of the statement, which follow
    // schema changes. Recordsets already open keep their old description through its shared_ptr.
    const int compiles = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (!described.description || described.compiles != compiles) {
        described.description = std::make_shared<const Description>(stmt, first);
        described.compiles = compiles;
    }
    return described.description;
}

void fetch(Connection &connection, sqlite3_stmt *stmt, std::string_view sql, int first,
           std::vector<std::vector<Value>> &rows, std::vector<std::int64_t> *rowids)
{
    const int count = sqlite3_column_count(stmt);
    int rc = SQLITE_OK;
    // With rowids, column 0 holds the rowid and the values start at first, which the caller sets
    // to 1.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rowids)
            rowids->push_back(sqlite3_column_int64(stmt, 0));
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(count - first));
        for (int i = first; i < count; ++i)
            row.push_back(columnValue(stmt, i));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        // The error is built before the reset, which could change what the connection reports.
        // Reset and clear leave the cached statement ready, without old bindings, whether or not
        // the read failed.
        const DaoError e = errorFor(connection.handle(), rc, sql, connection.path());
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        throw e;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

} // namespace

std::unique_ptr<Recordset> openRecordset(const std::shared_ptr<Connection> &connection,
                                         std::string_view sql, const Params &params,
                                         RecordsetType type)
{
    // Whether a dynaset may write is decided from the statement before it runs; when running
    // it showed a schema other than the one decided on, it is decided and read once more.
    for (int attempt = 0;; ++attempt) {
        // connection->statement hands back the cached entry for this text, so plan runs once per
        // text, not once per open. A statement with no columns is not a query.
        Statement &entry = connection->statement(sql);
        if (sqlite3_column_count(entry.stmt) == 0)
            throw error(errInvalidOperation);
        const bool dynaset = type == RecordsetType::Dynaset;
        if (dynaset && !entry.planned)
            plan(*connection, entry, sql);

        std::vector<std::vector<Value>> rows;
        std::vector<std::int64_t> rowids;
        std::string table;
        std::shared_ptr<const Description> description;
        bool decidedOnAnotherSchema = false;
        // Only this path sets table; every other path returns a read-only recordset.
        if (dynaset && entry.keyed) {
            connection->bind(entry.keyed, params);
            fetch(*connection, entry.keyed, sql, 1, rows, &rowids);
            // Described after the rows are read, by the compile that read them.
            const int before = entry.keyedDescribed.compiles;
            description = describe(entry.keyedDescribed, entry.keyed, 1);
            // When describe did not recompile, the plan still holds. When it did, the keyed text
            // must still read the table alone, or it is dropped and the plan is made again.
            if (entry.keyedDescribed.compiles == before || keyedReads(entry.keyed, entry.table)) {
                table = entry.table;
            } else {
                sqlite3_finalize(entry.keyed);
                entry.keyed = nullptr;
                entry.keyedDescribed = {};
                decidedOnAnotherSchema = true;
            }
        } else {
            connection->bind(entry.stmt, params);
            fetch(*connection, entry.stmt, sql, 0, rows, nullptr);
            description = describe(entry.described, entry.stmt, 0);
            // A dynaset whose plan was made under an earlier compile is planned again.
            decidedOnAnotherSchema = dynaset && entry.plannedAt != entry.described.compiles;
        }
        if (decidedOnAnotherSchema) {
            entry.planned = false;
            // Only one retry: on the second pass the rows just read are returned, read-only if the
            // plan still did not hold.
            if (attempt == 0)
                continue;
        }
        std::vector<FieldType> types = guessTypes(*description, rows);
        return std::make_unique<SqlRecordset>(connection, std::move(description), std::move(types),
                                              std::move(rows), std::move(rowids),
                                              std::move(table));
    }
}

} // namespace dao::detail

namespace dao {

Value fieldValue(FieldType type, const Value &value)
{
    return detail::convertForField(type, value);
}

} // namespace dao
