// Table definitions: the engine keeps columns and key; the properties it lacks (the
// platform's types and sizes, AllowZeroLength, Required, the key's name) live in two tables
// of the same file, so that every program that opens it obeys them. The platform's rules on
// writing are triggers generated from the definition, so that a recordset's Update and an
// executed INSERT or UPDATE are refused alike, with the platform's number.

#include "platform/dao/schema.h"

#include "platform/dao/dao_text.h"

#include <algorithm>
#include <regex>

namespace dao::detail {

namespace {

// Names starting __dao_ are reserved, so these metadata and scratch tables never show among the
// user's tables, and createTable and dropTable refuse them.
constexpr const char *kTablesMeta = "__dao_tables";
constexpr const char *kFieldsMeta = "__dao_fields";
constexpr const char *kRebuild = "__dao_rebuild";

bool reservedName(std::string_view name)
{
    // rfind with position 0 only tests a prefix, after upper-casing, so __Dao_x is reserved too.
    const std::string u = upper(name);
    return u.rfind("__DAO_", 0) == 0 || u.rfind("SQLITE_", 0) == 0;
}

const char *typeName(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return "Boolean";
    case FieldType::Byte: return "Byte";
    case FieldType::Integer: return "Integer";
    case FieldType::Long: return "Long";
    case FieldType::Currency: return "Currency";
    case FieldType::Single: return "Single";
    case FieldType::Double: return "Double";
    case FieldType::Date: return "Date";
    case FieldType::Text: return "Text";
    case FieldType::Memo: return "Memo";
    }
    return "Text";
}

// Reverses typeName exactly, case included. An unknown stored name gives nullopt, and tableDef
// then keeps the type the declaration gives.
std::optional<FieldType> typeFromName(std::string_view name)
{
    static const FieldType all[] = {FieldType::Boolean, FieldType::Byte,     FieldType::Integer,
                                    FieldType::Long,    FieldType::Currency, FieldType::Single,
                                    FieldType::Double,  FieldType::Date,     FieldType::Text,
                                    FieldType::Memo};
    for (FieldType t : all)
        if (name == typeName(t))
            return t;
    return std::nullopt;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

std::string literal(std::string_view text)
{
    // Doubles each single quote, so it's becomes 'it''s'.
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::string raiseClause(int number, std::string_view item)
{
    // The raised message is the number, a bar, then the standard text for the item, as one quoted
    // literal.
    return " THEN RAISE(ABORT, "
           + literal(std::to_string(number) + "|" + standardMessage(number, item)) + ")";
}

bool metaExists(Connection &connection)
{
    // Tests __dao_tables alone; a file whose tables were made elsewhere has none.
    return storedTableName(connection, kTablesMeta).has_value();
}

bool inKey(const TableDef &def, std::string_view column)
{
    return std::any_of(def.primaryKey.begin(), def.primaryKey.end(),
                       [&](const std::string &k) { return equalsNoCase(k, column); });
}

std::string createSql(const TableDef &def, std::string_view tableName)
{
    // A key Text field A of size 50 and a Long field B give CREATE TABLE "t" ("A" VARCHAR(50)
    // COLLATE NOCASE NOT NULL, "B" INT, CONSTRAINT "PK" PRIMARY KEY ("A")). madeAs compares the
    // engine's stored text with this string, so any change here stops existing tables from
    // counting as made by their definition.
    std::string sql = "CREATE TABLE " + quoteIdent(tableName) + " (";
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        if (i > 0)
            sql += ", ";
        sql += quoteIdent(f.name) + " " + declaredType(f);
        if (isTextType(f.type))
            sql += " COLLATE NOCASE";
        if (inKey(def, f.name))
            sql += " NOT NULL";
    }
    if (!def.primaryKey.empty()) {
        sql += ", CONSTRAINT " + quoteIdent(def.primaryKeyName) + " PRIMARY KEY (";
        for (std::size_t i = 0; i < def.primaryKey.size(); ++i)
            sql += (i > 0 ? ", " : "") + quoteIdent(def.primaryKey[i]);
        sql += ")";
    }
    return sql + ")";
}

// One CASE over the new row: the first rule it breaks raises, in column order.
std::string ruleCase(const TableDef &def)
{
    std::string cases;
    for (const FieldDef &f : def.fields) {
        const std::string col = "NEW." + quoteIdent(f.name);
        const std::string qualified = def.name + "." + f.name;
        // A key column's Null is reported as errNullKey and its Required check is skipped, since
        // the else makes the two exclusive.
        if (inKey(def, f.name))
            cases += " WHEN " + col + " IS NULL" + raiseClause(errNullKey, qualified);
        else if (f.required)
            cases += " WHEN " + col + " IS NULL" + raiseClause(errRequired, qualified);
        switch (f.type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (!f.allowZeroLength)
                cases += " WHEN " + col + " = ''" + raiseClause(errZeroLength, qualified);
            if (f.type == FieldType::Text)
                cases += " WHEN length(" + col + ") > " + std::to_string(f.size)
                         + raiseClause(errTooLong, qualified);
            break;
        case FieldType::Date:
            // Any non-Null value must begin with four, two and two digits joined by hyphens, and a
            // number, read as its text, fails that shape. GLOB checks the shape only, so the rest
            // of the value is not examined.
            cases += " WHEN typeof(" + col + ") <> 'null' AND " + col
                     + " NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'"
                     + raiseClause(errTypeConversion, qualified);
            break;
        // Every other type refuses text and blobs. The three integer types also get their range;
        // Boolean, Currency, Single and Double get no range here.
        default: {
            cases += " WHEN typeof(" + col + ") IN ('text', 'blob')"
                     + raiseClause(errTypeConversion, qualified);
            const char *range = nullptr;
            if (f.type == FieldType::Byte)
                range = "0 AND 255";
            else if (f.type == FieldType::Integer)
                range = "-32768 AND 32767";
            else if (f.type == FieldType::Long)
                range = "-2147483648 AND 2147483647";
            if (range)
                cases += " WHEN " + col + " NOT BETWEEN " + range
                         + raiseClause(errValidation, qualified);
            break;
        }
        }
    }
    return cases;
}

struct Rule {
    std::string name;
    std::string sql;
};

// The triggers that enforce the definition's rules, as they are created.
std::vector<Rule> rules(const TableDef &def)
{
    const std::string cases = ruleCase(def);
    if (cases.empty())
        return {};
    const std::string body = " ON " + quoteIdent(def.name) + " BEGIN SELECT CASE" + cases
                             + " END; END";
    const std::string insertName = std::string("__dao_ins_") + def.name;
    const std::string updateName = std::string("__dao_upd_") + def.name;
    return {{insertName, "CREATE TRIGGER " + quoteIdent(insertName) + " BEFORE INSERT" + body},
            {updateName, "CREATE TRIGGER " + quoteIdent(updateName) + " BEFORE UPDATE" + body}};
}

void writeRules(Connection &connection, const TableDef &def)
{
    // Both names are dropped first, so a definition that now has no rules leaves no old trigger
    // behind.
    for (const char *prefix : {"__dao_ins_", "__dao_upd_"})
        connection.run("DROP TRIGGER IF EXISTS " + quoteIdent(prefix + def.name));
    for (const Rule &rule : rules(def))
        connection.run(rule.sql);
}

std::string keyColumnsText(const TableDef &def)
{
    std::string keyColumns;
    // Joined with bare commas, as in A,B. madeAs compares this stored text, while tableDef reads
    // the key from the engine instead.
    for (std::size_t i = 0; i < def.primaryKey.size(); ++i)
        keyColumns += (i > 0 ? "," : "") + def.primaryKey[i];
    return keyColumns;
}

// One row of __dao_fields for each column, in order.
std::vector<Params> fieldRows(const TableDef &def)
{
    std::vector<Params> out;
    int position = 0;
    // pos counts from 0 in field order, sizes are stored as given even for non-text types, and the
    // flags as 0 or 1. writeMeta inserts these rows and madeAs compares against them.
    for (const FieldDef &f : def.fields)
        out.push_back({Value(def.name), Value(position++), Value(f.name), Value(typeName(f.type)),
                       Value(f.size), Value(f.allowZeroLength ? 1 : 0),
                       Value(f.required ? 1 : 0)});
    return out;
}

void writeMeta(Connection &connection, const TableDef &def)
{
    // Deletes, then inserts, so the rows under the name are replaced whole. The name columns
    // collate NOCASE, so rows under another spelling of the same table are replaced too.
    createMetaTables(connection);
    connection.run("DELETE FROM __dao_tables WHERE name = ?", {Value(def.name)});
    connection.run("DELETE FROM __dao_fields WHERE tbl = ?", {Value(def.name)});
    connection.run("INSERT INTO __dao_tables (name, pk_name, pk_columns) VALUES (?, ?, ?)",
                   {Value(def.name), Value(def.primaryKeyName), Value(keyColumnsText(def))});
    for (const Params &row : fieldRows(def))
        connection.run("INSERT INTO __dao_fields (tbl, pos, name, type, size, allow_zero,"
                       " required) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       row);
}

void validate(const TableDef &def)
{
    // A name is refused when empty, holding a NUL, or reserved. A Text size must be 1 to 255, and
    // field names must differ ignoring case. A key needs a name, and every key column must be a
    // field, the last check failing with errNoSuchField.
    auto badName = [](const std::string &name) {
        return name.empty() || name.find('\0') != std::string::npos || reservedName(name);
    };
    if (badName(def.name) || def.fields.empty())
        throw error(errInvalidOperation);
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &f = def.fields[i];
        if (badName(f.name) || (f.type == FieldType::Text && (f.size < 1 || f.size > 255)))
            throw error(errInvalidOperation);
        for (std::size_t j = 0; j < i; ++j)
            if (equalsNoCase(def.fields[j].name, f.name))
                throw error(errInvalidOperation);
    }
    if (!def.primaryKey.empty() && def.primaryKeyName.empty())
        throw error(errInvalidOperation);
    for (const std::string &k : def.primaryKey) {
        const bool known = std::any_of(def.fields.begin(), def.fields.end(),
                                       [&](const FieldDef &f) { return equalsNoCase(f.name, k); });
        if (!known)
            throw error(errNoSuchField);
    }
}

// Builds the table anew under `def` and moves its rows over; any failure (duplicate or
// Null keys) leaves the table, its rows and its old key exactly as they were.
void rebuild(Connection &connection, const TableDef &def)
{
    connection.atomically([&] {
        // A leftover scratch table is dropped first. The copy runs before writeRules, so the rows
        // moved over meet only the key's NOT NULL and uniqueness, not the Required or length
        // rules. Dropping the old table drops its triggers with it.
        connection.run(std::string("DROP TABLE IF EXISTS ") + kRebuild);
        connection.run(createSql(def, kRebuild));
        std::string columns;
        for (std::size_t i = 0; i < def.fields.size(); ++i)
            columns += (i > 0 ? ", " : "") + quoteIdent(def.fields[i].name);
        connection.run(std::string("INSERT INTO ") + kRebuild + " (" + columns + ") SELECT "
                       + columns + " FROM " + quoteIdent(def.name));
        connection.run("DROP TABLE " + quoteIdent(def.name));
        connection.run(std::string("ALTER TABLE ") + kRebuild + " RENAME TO "
                       + quoteIdent(def.name));
        writeMeta(connection, def);
        writeRules(connection, def);
    });
}

std::string keyNameFromSql(Connection &connection, const std::string &table)
{
    // tableDef calls this only for tables with no metadata row: the key's name is taken from the
    // CONSTRAINT clause of the CREATE text.
    const auto rows = connection.rows("SELECT sql FROM sqlite_master WHERE type = 'table'"
                                      " AND name = ?",
                                      {Value(table)});
    if (rows.empty())
        return {};
    // The name may be wrapped in double quotes, brackets or backquotes and holds no spaces. A key
    // with no CONSTRAINT clause is called PrimaryKey, and a missing table gives the empty name.
    static const std::regex pattern(
        R"re(CONSTRAINT\s+["\[`]?([^"\]`\s]+)["\]`]?\s+PRIMARY\s+KEY)re", std::regex::icase);
    std::smatch match;
    const std::string sql = rows[0][0].toString();
    if (std::regex_search(sql, match, pattern))
        return match[1];
    return "PrimaryKey";
}

} // namespace

std::string quoteIdent(std::string_view name)
{
    // Doubles each double quote inside the name: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string declaredType(const FieldDef &field)
{
    // Each declared name maps back to the same type through typeFromDeclared. VARCHAR(n), unlisted
    // there, falls to Text with size n, so a table made here reads back with its types.
    switch (field.type) {
    case FieldType::Boolean: return "BIT";
    case FieldType::Byte: return "TINYINT";
    case FieldType::Integer: return "SMALLINT";
    case FieldType::Long: return "INT";
    case FieldType::Currency: return "CURRENCY";
    case FieldType::Single: return "REAL";
    case FieldType::Double: return "DOUBLE";
    case FieldType::Date: return "DATETIME";
    case FieldType::Text: return "VARCHAR(" + std::to_string(field.size) + ")";
    case FieldType::Memo: return "LONGTEXT";
    }
    return "LONGTEXT";
}

FieldType typeFromDeclared(std::string_view declared, int &size)
{
    // Reads the number after ( as the size, keeping 255 when it is missing or not positive, then
    // drops the parentheses and trailing spaces. DECIMAL(10,2) gives size 10 and Double, and
    // VARCHAR (40) gives Text of 40. Leading spaces are not removed, and any name not listed is
    // Text.
    std::string d = upper(declared);
    size = 255;
    const auto open = d.find('(');
    if (open != std::string::npos) {
        const int n = std::atoi(d.c_str() + open + 1);
        if (n > 0)
            size = n;
        d = d.substr(0, open);
    }
    while (!d.empty() && d.back() == ' ')
        d.pop_back();
    if (d == "BIT" || d == "BOOLEAN" || d == "YESNO" || d == "LOGICAL")
        return FieldType::Boolean;
    if (d == "TINYINT" || d == "BYTE" || d == "INTEGER1")
        return FieldType::Byte;
    if (d == "SMALLINT" || d == "SHORT" || d == "INTEGER2")
        return FieldType::Integer;
    if (d == "INT" || d == "INTEGER" || d == "LONG" || d == "INTEGER4" || d == "BIGINT"
        || d == "COUNTER" || d == "AUTOINCREMENT")
        return FieldType::Long;
    if (d == "CURRENCY" || d == "MONEY")
        return FieldType::Currency;
    if (d == "REAL" || d == "SINGLE" || d == "FLOAT4" || d == "IEEESINGLE")
        return FieldType::Single;
    if (d == "DOUBLE" || d == "FLOAT" || d == "FLOAT8" || d == "NUMBER" || d == "NUMERIC"
        || d == "DECIMAL" || d == "IEEEDOUBLE")
        return FieldType::Double;
    if (d == "DATETIME" || d == "DATE" || d == "TIME" || d == "TIMESTAMP")
        return FieldType::Date;
    if (d == "LONGTEXT" || d == "MEMO" || d == "LONGCHAR" || d == "NOTE")
        return FieldType::Memo;
    return FieldType::Text;
}

int fieldSizeOf(FieldType type, int textSize)
{
    // Bytes per value for each type; Text reports its declared size and Memo 0.
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte: return 1;
    case FieldType::Integer: return 2;
    case FieldType::Long:
    case FieldType::Single: return 4;
    case FieldType::Currency:
    case FieldType::Double:
    case FieldType::Date: return 8;
    case FieldType::Text: return textSize;
    case FieldType::Memo: return 0;
    }
    return 0;
}

void createMetaTables(Connection &connection)
{
    // IF NOT EXISTS lets every metadata write call this first. __dao_fields is keyed on table and
    // field name, both NOCASE, so two fields differing only in case cannot both be stored,
    // matching validate.
    connection.run("CREATE TABLE IF NOT EXISTS __dao_tables (name TEXT COLLATE NOCASE"
                   " PRIMARY KEY, pk_name TEXT, pk_columns TEXT)");
    connection.run("CREATE TABLE IF NOT EXISTS __dao_fields (tbl TEXT COLLATE NOCASE,"
                   " pos INTEGER, name TEXT COLLATE NOCASE, type TEXT, size INTEGER,"
                   " allow_zero INTEGER, required INTEGER, PRIMARY KEY (tbl, name))");
}

std::optional<std::string> storedTableName(Connection &connection, std::string_view table)
{
    // Finds the table without regard to case and returns the spelling the engine holds, so asking
    // for t finds a table stored as T and returns T.
    const auto rows = connection.rows("SELECT name FROM sqlite_master WHERE type = 'table'"
                                      " AND name = ? COLLATE NOCASE",
                                      {Value(table)});
    if (rows.empty())
        return std::nullopt;
    return rows[0][0].toString();
}

std::vector<std::string> tableNames(Connection &connection)
{
    std::vector<std::string> names;
    // Listed in the order of sqlite_master's rowid, with reserved tables left out.
    for (const auto &row : connection.rows("SELECT name FROM sqlite_master"
                                           " WHERE type = 'table' ORDER BY rowid")) {
        std::string name = row[0].toString();
        if (!reservedName(name))
            names.push_back(std::move(name));
    }
    return names;
}

TableDef tableDef(Connection &connection, std::string_view table)
{
    const std::optional<std::string> stored = storedTableName(connection, table);
    if (!stored || reservedName(*stored))
        throw error(errNoSuchField);
    TableDef def;
    def.name = *stored;
    std::vector<std::pair<int, std::string>> key;
    for (const auto &row : connection.rows("SELECT name, type, pk FROM pragma_table_info(?)"
                                           " ORDER BY cid",
                                           {Value(def.name)})) {
        FieldDef f;
        f.name = row[0].toString();
        f.type = typeFromDeclared(row[1].toString(), f.size);
        // Only Text keeps the size from its declaration; other types take their fixed byte size.
        if (f.type != FieldType::Text)
            f.size = fieldSizeOf(f.type, 0);
        if (row[2].toInt() > 0)
            key.emplace_back(static_cast<int>(row[2].toInt()), f.name);
        def.fields.push_back(std::move(f));
    }
    std::sort(key.begin(), key.end());

    const bool hasMeta = metaExists(connection);
    std::vector<std::vector<Value>> tableRow;
    if (hasMeta)
        tableRow = connection.rows("SELECT pk_name, pk_columns FROM __dao_tables"
                                   " WHERE name = ?",
                                   {Value(def.name)});
    // A stored row fills in type, size, Required and AllowZeroLength for the field of the same
    // name. Fields without a stored row keep what their declaration gives, and stored rows for
    // fields no longer in the table are ignored.
    if (!tableRow.empty()) {
        // The engine's columns are the truth; the stored properties fill in by name.
        for (const auto &row : connection.rows("SELECT name, type, size, allow_zero, required"
                                               " FROM __dao_fields WHERE tbl = ?",
                                               {Value(def.name)})) {
            for (FieldDef &f : def.fields) {
                if (!equalsNoCase(f.name, row[0].toString()))
                    continue;
                if (const auto t = typeFromName(row[1].toString()))
                    f.type = *t;
                f.size = f.type == FieldType::Text ? static_cast<int>(row[2].toInt())
                                                   : fieldSizeOf(f.type, 0);
                f.allowZeroLength = row[3].toInt() != 0;
                f.required = row[4].toInt() != 0;
            }
        }
        def.primaryKeyName = tableRow[0][0].toString();
    } else if (!key.empty()) {
        // Without metadata, the key's name comes from the CREATE text; the key's columns always
        // come from the engine.
        def.primaryKeyName = keyNameFromSql(connection, def.name);
    }
    for (const auto &k : key)
        def.primaryKey.push_back(k.second);
    // A stored key name is dropped when the engine has no key.
    if (def.primaryKey.empty())
        def.primaryKeyName.clear();
    return def;
}

namespace {

// The definition as createTable stores it: key columns spelt as their fields are.
TableDef asStored(const TableDef &def)
{
    TableDef stored = def;
    for (std::string &k : stored.primaryKey)
        for (const FieldDef &f : def.fields)
            if (equalsNoCase(f.name, k))
                k = f.name;
    return stored;
}

bool sameValues(const std::vector<Value> &a, const Params &b)
{
    // Values match when both are Null or neither is and their text forms agree, so integer 1 and
    // text 1 are equal. The lists must also be of equal length.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Value &x, const Value &y) {
        return x.isNull() == y.isNull() && x.toString() == y.toString();
    });
}

} // namespace

bool madeAs(Connection &connection, const TableDef &def)
{
    // True only when the file holds exactly what createTable would write for def. That means the
    // table with the same spelling and CREATE text, automatic indexes, the expected triggers, no
    // other object named after or on the table, and matching metadata rows.
    const TableDef stored = asStored(def);
    if (!metaExists(connection))
        return false;
    // Everything the engine keeps under the name or on the table: the table as created, the
    // index of its key (which the engine names and the table's text implies) and the rules.
    std::vector<Rule> expected = rules(stored);
    bool table = false;
    for (const auto &row : connection.rows("SELECT type, name, sql FROM sqlite_master"
                                           " WHERE name = ? COLLATE NOCASE"
                                           " OR tbl_name = ? COLLATE NOCASE",
                                           {Value(def.name), Value(def.name)})) {
        const std::string type = row[0].toString();
        const std::string name = row[1].toString();
        if (type == "table" && name == stored.name
            && row[2].toString() == createSql(stored, stored.name)) {
            table = true;
            continue;
        }
        // The key's automatic index has no CREATE text of its own and is skipped.
        if (type == "index" && row[2].isNull() && name.rfind("sqlite_autoindex_", 0) == 0)
            continue;
        // Each expected trigger matches once and is removed, so an extra or changed trigger, a
        // user index or a table spelt another way returns false.
        const auto rule = std::find_if(expected.begin(), expected.end(), [&](const Rule &r) {
            return type == "trigger" && r.name == name && r.sql == row[2].toString();
        });
        if (rule == expected.end())
            return false;
        expected.erase(rule);
    }
    if (!table || !expected.empty())
        return false;
    const auto tableRows = connection.rows("SELECT name, pk_name, pk_columns FROM __dao_tables"
                                           " WHERE name = ?",
                                           {Value(stored.name)});
    if (tableRows.size() != 1
        || !sameValues(tableRows[0], {Value(stored.name), Value(stored.primaryKeyName),
                                      Value(keyColumnsText(stored))}))
        return false;
    // Only a text column's size is its own; another's follows from its type, stored as 0 or as
    // that size alike.
    auto sized = [](std::vector<Value> row) {
        // row[3] is the type and row[4] the size. A non-Text size is cleared on both sides, so 4
        // stored for a Long equals the 0 a definition may carry.
        if (row[3].toString() != typeName(FieldType::Text))
            row[4] = Value();
        return row;
    };
    const auto fields = connection.rows("SELECT tbl, pos, name, type, size, allow_zero, required"
                                        " FROM __dao_fields WHERE tbl = ? ORDER BY pos",
                                        {Value(stored.name)});
    const std::vector<Params> wanted = fieldRows(stored);
    // Rows are compared in pos order, and their counts must match.
    return std::equal(fields.begin(), fields.end(), wanted.begin(), wanted.end(),
                      [&](const std::vector<Value> &a, const Params &b) {
                          return sameValues(sized(a), sized(b));
                      });
}

void createTable(Connection &connection, const TableDef &def)
{
    // The name is checked against existing tables ignoring case. The table, metadata and triggers
    // are then written in one atomic step from the stored spelling.
    connection.checkWritable();
    validate(def);
    if (storedTableName(connection, def.name))
        throw error(errTableExists, def.name);
    const TableDef stored = asStored(def);
    connection.atomically([&] {
        connection.run(createSql(stored, stored.name));
        writeMeta(connection, stored);
        writeRules(connection, stored);
    });
}

void dropTable(Connection &connection, std::string_view table)
{
    connection.checkWritable();
    const std::optional<std::string> stored = storedTableName(connection, table);
    // Reserved names are refused, so metadata tables cannot be dropped here. Dropping a table
    // drops its triggers, and metadata rows are deleted only when the metadata tables exist.
    if (!stored || reservedName(*stored))
        throw error(errDropMissingTable, table);
    connection.atomically([&] {
        connection.run("DROP TABLE " + quoteIdent(*stored));
        if (metaExists(connection)) {
            connection.run("DELETE FROM __dao_tables WHERE name = ?", {Value(*stored)});
            connection.run("DELETE FROM __dao_fields WHERE tbl = ?", {Value(*stored)});
        }
    });
}

void setAllowZeroLength(Connection &connection, std::string_view table, std::string_view field,
                        bool allow)
{
    connection.checkWritable();
    TableDef def = tableDef(connection, table);
    auto it = std::find_if(def.fields.begin(), def.fields.end(),
                           [&](const FieldDef &f) { return equalsNoCase(f.name, field); });
    if (it == def.fields.end())
        throw error(errNoSuchField);
    // Only Text and Memo fields carry this property. Metadata and triggers are rewritten without a
    // rebuild, so rows already stored are not checked against the new rule. A table without
    // metadata gains it here, from tableDef's reading.
    if (!isTextType(it->type))
        throw error(errInvalidOperation);
    it->allowZeroLength = allow;
    connection.atomically([&] {
        writeMeta(connection, def);
        writeRules(connection, def);
    });
}

void addPrimaryKey(Connection &connection, std::string_view table, std::string_view name,
                   const std::vector<std::string> &columns)
{
    connection.checkWritable();
    TableDef def = tableDef(connection, table);
    // A table may have one key. Each named column takes its field's spelling before rebuild moves
    // the rows under the new key.
    if (!def.primaryKey.empty())
        throw error(errPrimaryKeyExists);
    if (name.empty() || columns.empty())
        throw error(errInvalidOperation);
    def.primaryKeyName = std::string(name);
    for (const std::string &c : columns) {
        auto it = std::find_if(def.fields.begin(), def.fields.end(),
                               [&](const FieldDef &f) { return equalsNoCase(f.name, c); });
        if (it == def.fields.end())
            throw error(errNoSuchField);
        def.primaryKey.push_back(it->name);
    }
    rebuild(connection, def);
}

void dropConstraint(Connection &connection, std::string_view table, std::string_view name)
{
    connection.checkWritable();
    TableDef def = tableDef(connection, table);
    // The primary key is the only constraint known here, matched by name without regard to case;
    // the rebuild copies the rows to a table without it.
    if (def.primaryKey.empty() || !equalsNoCase(def.primaryKeyName, name))
        throw error(errNoSuchConstraint);
    def.primaryKey.clear();
    def.primaryKeyName.clear();
    rebuild(connection, def);
}

} // namespace dao::detail
