// Recordsets: the rows of a SELECT, copied when it is opened. A dynaset over one table also
// remembers each row's rowid, through which it writes the row back.

#include "platform/dao/recordset_impl.h"

#include "platform/dao/dao_text.h"
#include "platform/dao/schema.h"
#include "platform/format/numfmt.h"

#include <sqlite3.h>

#include <cmath>
#include <regex>

namespace dao::detail {

namespace {

struct Column
{
    std::string name;
    FieldType type = FieldType::Text;
    int size = 255;
    bool typed = false;  // from the column's declaration, not guessed from its values
    std::string origin;  // the table's column it reads, "" for an expression
};

// Whether the text leaves a SELECT whose rows map one to one onto rows of its table.
bool mayBeUpdatable(std::string_view sql)
{
    static const std::regex words(R"(\b(DISTINCT|GROUP\s+BY|UNION|HAVING|INTERSECT|EXCEPT)\b)",
                                  std::regex::icase);
    const std::string text(sql);
    return !std::regex_search(text, words);
}

std::optional<std::string> dateValue(const std::string &text)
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
    int y = -1;
    int m = -1;
    int d = -1;
    std::string time = "00:00:00";
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        y = digits(0, 4);
        m = digits(5, 2);
        d = digits(8, 2);
        if (text.size() == 19 && text[10] == ' ')
            time = text.substr(11);
        else if (text.size() != 10)
            return std::nullopt;
    } else if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
        // The platform reads typed dates day first, as the Spanish settings write them.
        d = digits(0, 2);
        m = digits(3, 2);
        y = digits(6, 4);
    } else {
        return std::nullopt;
    }
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > days[m - 1] || (m == 2 && d == 29 && !leap))
        return std::nullopt;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %s", y, m, d, time.c_str());
    return std::string(buffer);
}

// A value assigned to a field becomes the field's type, as the platform converts it.
Value convertForField(FieldType type, const Value &value)
{
    if (value.isNull())
        return value;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return value.isText() ? value : Value(value.toString());
    case FieldType::Date: {
        if (!value.isText())
            throw error(errTypeConversion);
        const std::optional<std::string> date = dateValue(value.toString());
        if (!date)
            throw error(errTypeConversion);
        return Value(*date);
    }
    default:
        break;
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
    case FieldType::Boolean:
        return Value(d != 0 ? -1 : 0);
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        if (std::fabs(d) > 9.0e18)
            throw error(errValidation);
        return Value(static_cast<std::int64_t>(std::nearbyint(d)));
    case FieldType::Currency:
        return Value(std::nearbyint(d * 10000.0) / 10000.0);
    default:
        return Value(d);
    }
}

class SqlRecordset final : public Recordset {
public:
    SqlRecordset(std::shared_ptr<Connection> connection, std::vector<Column> columns,
                 std::vector<std::vector<Value>> rows, std::vector<std::int64_t> rowids,
                 std::string table)
        : m_connection(std::move(connection))
        , m_columns(std::move(columns))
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
    FieldType fieldType(int index) const override { return column(index).type; }
    int fieldSize(int index) const override
    {
        const Column &c = column(index);
        return fieldSizeOf(c.type, c.size);
    }

    int fieldIndex(std::string_view name) const override
    {
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            if (equalsNoCase(m_columns[i].name, name))
                return static_cast<int>(i);
        throw error(errNoSuchField);
    }

    Value field(int index) const override
    {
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

    void setField(int index, const Value &value) override
    {
        const Column &c = column(index);
        checkOpen();
        if (m_mode == Mode::None)
            throw error(errUpdateWithoutEdit);
        if (c.origin.empty())
            throw error(errFieldNotUpdatable);
        m_pending[static_cast<std::size_t>(index)] = convertForField(c.type, value);
        m_dirty[static_cast<std::size_t>(index)] = true;
    }

    void Update() override
    {
        checkOpen();
        if (m_mode == Mode::None)
            throw error(errUpdateWithoutEdit);
        m_connection->checkWritable();
        Params params;
        std::string names;
        std::string marks;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (!m_dirty[i])
                continue;
            names += (params.empty() ? "" : ", ") + quoteIdent(m_columns[i].origin);
            marks += params.empty() ? "?" : ", ?";
            params.push_back(m_pending[i]);
        }
        if (m_mode == Mode::Add) {
            std::string sql = "INSERT INTO " + quoteIdent(m_table);
            sql += params.empty() ? std::string(" DEFAULT VALUES")
                                  : " (" + names + ") VALUES (" + marks + ")";
            m_connection->run(sql, params);
            const bool atEnd = m_pos >= size();
            m_rows.push_back(m_pending);
            m_rowids.push_back(sqlite3_last_insert_rowid(m_connection->handle()));
            // The row that was current before AddNew stays current.
            if (atEnd)
                m_pos = size();
        } else if (!params.empty()) {
            std::string sql = "UPDATE " + quoteIdent(m_table) + " SET ";
            std::size_t n = 0;
            for (std::size_t i = 0; i < m_columns.size(); ++i)
                if (m_dirty[i])
                    sql += (n++ > 0 ? ", " : "") + quoteIdent(m_columns[i].origin) + " = ?";
            sql += " WHERE rowid = ?";
            const std::int64_t rowid = m_rowids[static_cast<std::size_t>(m_pos)];
            params.emplace_back(rowid);
            if (m_connection->run(sql, params) == 0)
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
        m_deleted = true;
    }

    void Close() override
    {
        m_closed = true;
        m_mode = Mode::None;
        m_rows.clear();
        m_rowids.clear();
    }

private:
    enum class Mode { None, Add, Edit };

    int size() const { return static_cast<int>(m_rows.size()); }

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
    std::vector<Column> m_columns;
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

std::vector<Column> describe(sqlite3_stmt *stmt, int first)
{
    std::vector<Column> columns;
    const int count = sqlite3_column_count(stmt);
    for (int i = first; i < count; ++i) {
        Column c;
        c.name = sqlite3_column_name(stmt, i);
        if (const char *declared = sqlite3_column_decltype(stmt, i)) {
            c.type = typeFromDeclared(declared, c.size);
            c.typed = true;
        }
        if (const char *origin = sqlite3_column_origin_name(stmt, i))
            c.origin = origin;
        columns.push_back(std::move(c));
    }
    return columns;
}

// Expressions have no declared type: their first value tells it.
void guessTypes(std::vector<Column> &columns, const std::vector<std::vector<Value>> &rows)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].typed)
            continue;
        for (const auto &row : rows) {
            const Value &v = row[i];
            if (v.isNull())
                continue;
            columns[i].type = v.isInteger() ? FieldType::Long
                              : v.isDouble() ? FieldType::Double
                                             : FieldType::Text;
            break;
        }
    }
}

// The single table every column of the statement reads, if there is one.
std::string sourceTable(sqlite3_stmt *stmt)
{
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

void fetch(Connection &connection, sqlite3_stmt *stmt, std::string_view sql, int first,
           std::vector<std::vector<Value>> &rows, std::vector<std::int64_t> *rowids)
{
    const int count = sqlite3_column_count(stmt);
    int rc = SQLITE_OK;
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
    sqlite3_stmt *stmt = connection->prepare(sql);
    if (sqlite3_column_count(stmt) == 0)
        throw error(errInvalidOperation);

    std::string table;
    sqlite3_stmt *keyed = nullptr;
    if (type == RecordsetType::Dynaset && mayBeUpdatable(sql)) {
        table = sourceTable(stmt);
        if (!table.empty()) {
            // The same statement with the row's identity in front of its columns.
            const std::string u = upper(sql);
            const std::size_t select = u.find("SELECT");
            std::string withKey(sql);
            withKey.insert(select + 6, " rowid AS __dao_rowid,");
            keyed = connection->tryPrepare(withKey);
            const char *keyTable = keyed ? sqlite3_column_table_name(keyed, 0) : nullptr;
            if (!keyTable || !equalsNoCase(keyTable, table)
                || sqlite3_column_count(keyed) != sqlite3_column_count(stmt) + 1)
                keyed = nullptr;
        }
        if (!keyed)
            table.clear();
        // Preparing the second text may have emptied the cache of statements.
        stmt = connection->prepare(sql);
    }

    std::vector<std::vector<Value>> rows;
    std::vector<std::int64_t> rowids;
    std::vector<Column> columns;
    if (keyed) {
        connection->bind(keyed, params);
        columns = describe(keyed, 1);
        fetch(*connection, keyed, sql, 1, rows, &rowids);
    } else {
        connection->bind(stmt, params);
        columns = describe(stmt, 0);
        fetch(*connection, stmt, sql, 0, rows, nullptr);
        for (Column &c : columns)
            c.origin.clear();
    }
    guessTypes(columns, rows);
    return std::make_unique<SqlRecordset>(connection, std::move(columns), std::move(rows),
                                          std::move(rowids), std::move(table));
}

} // namespace dao::detail
