#include "db/working_copies.h"

#include "db/control_number.h"
#include "db/names.h"
#include "platform/format/text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>

namespace db {

namespace {

struct Range {
    int first;
    int last;
};

// Boxes 103 and 105, then the class boxes of 317, 417, 328 and 428.
constexpr Range kAssistantBoxes[] = {{520, 552}, {318, 319}, {321, 324}, {395, 397},
                                     {418, 419}, {421, 424}, {495, 497}, {555, 559},
                                     {594, 597}, {655, 659}, {694, 697}};

// The leading columns every annex row copies from its source row.
constexpr std::string_view kAnnexKey[] = {col::tip_doc_d, col::doc_id_d, col::periodo,
                                          col::formulario, col::semana};

// A field type as the copies' SQL functions take it: the number of its FieldType, which
// numero_control reads as one digit.
int typeNumber(dao::FieldType type)
{
    return static_cast<int>(type);
}

std::optional<dao::FieldType> typeOfDigit(char c)
{
    if (c < '0' || c > '0' + typeNumber(dao::FieldType::Memo))
        return std::nullopt;
    return static_cast<dao::FieldType>(c - '0');
}

struct Column {
    std::string name;
    dao::FieldType type;
};

// A table's columns in order, with the types a recordset over it reads.
std::vector<Column> columnsOf(dao::Database &db, std::string_view table)
{
    auto rs = db.OpenRecordset("SELECT * FROM " + std::string(table) + " WHERE 0");
    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(rs->fieldCount()));
    for (int i = 0; i < rs->fieldCount(); ++i)
        columns.push_back({rs->fieldName(i), rs->fieldType(i)});
    return columns;
}

const Column *find(const std::vector<Column> &columns, std::string_view name)
{
    const auto it = std::find_if(columns.begin(), columns.end(), [name](const Column &c) {
        return text::equalsFolded(c.name, name);
    });
    return it == columns.end() ? nullptr : &*it;
}

bool listed(const std::vector<const char *> &names, std::string_view name)
{
    return std::any_of(names.begin(), names.end(),
                       [name](const char *n) { return text::equalsFolded(n, name); });
}

// Copies whose columns are matched by name between the copy and its table.
bool byName(const WorkingCopy &w)
{
    return w.kind == CopyKind::AssistantBoxes || w.kind == CopyKind::Rows;
}

bool fromSent(const WorkingCopy &w)
{
    return w.kind == CopyKind::Payments || w.kind == CopyKind::Annex;
}

bool isKey(std::string_view name)
{
    return std::any_of(std::begin(kAnnexKey), std::end(kAnnexKey),
                       [name](std::string_view k) { return text::equalsFolded(k, name); });
}

// A value of a statement's "?": a constant, or one of the return key's values (its index in
// ReturnKey::params()).
struct Slot {
    dao::Value constant;
    int key = -1;
};

// A statement's text and its "?" in order; built once, run for any return.
struct Statement {
    std::string sql;
    std::vector<Slot> slots;

    dao::Params params(const dao::Params &keyValues) const
    {
        dao::Params p;
        p.reserve(slots.size());
        for (const Slot &s : slots)
            p.push_back(s.key < 0 ? s.constant : keyValues[static_cast<std::size_t>(s.key)]);
        return p;
    }
};

// The condition on the return key of a return being prepared, or of a sent one. HACTA was
// always read without the document type.
Statement returnCondition(const WorkingCopy &w, bool sent)
{
    Statement s{" WHERE " + ReturnKey::condition(sent), {}};
    for (int k = 0; k < ReturnKey::valueCount(sent); ++k)
        s.slots.push_back({{}, k});
    if (sent && w.kind == CopyKind::Payments) {
        s.sql = " WHERE doc_id_d = ? AND periodo = ? AND formulario = ? AND correl = ?";
        s.slots.erase(s.slots.begin());
    }
    if (w.kind == CopyKind::AssistantBoxes)
        s.sql += " AND casilla_asistente(casilla)";
    return s;
}

// What a target column receives: an expression with its "?" (at most one), or nothing.
struct Source {
    std::string expression;
    std::optional<Slot> slot;
};
using SourceOf = std::vector<Source>; // one per target column; "" leaves it Null

// A source's value as a recordset's field of the given type would hold it (valor_campo). A
// text field's Null or text is passed on by the engine itself, which the function would copy:
// a text, whatever its collation, sorts from '' up and before every blob.
std::string storedValue(dao::FieldType type, const Source &s)
{
    std::string converted = "valor_campo(" + std::to_string(typeNumber(type)) + ", " + s.expression
                            + ")";
    const bool text = type == dao::FieldType::Text || type == dao::FieldType::Memo;
    // A "?" written twice would take two values.
    if (!text || s.slot)
        return converted;
    const std::string &e = s.expression;
    return "CASE WHEN " + e + " IS NULL OR (" + e + " >= '' AND " + e + " < x'') THEN " + e
           + " ELSE " + converted + " END";
}

// INSERT INTO target SELECT ... FROM source + condition. With `control` > 0 the column cnumero
// receives the control number of the row as fNumeroControl reads it over the target's columns
// (every column before the last, Null where nothing is set), and every value is stored as a
// recordset's field of its column would hold it.
Statement insertSelect(std::string_view target, const std::vector<Column> &columns,
                       const SourceOf &sources, int control, std::string_view source,
                       const Statement &condition)
{
    const auto valueName = [](std::size_t i) { return "v" + std::to_string(i); };
    std::string into;
    std::string select;
    std::string stored; // with `control`: what the outer select stores
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Source &s = sources[i];
        if (s.expression.empty())
            continue;
        const std::string_view comma = into.empty() ? "" : ", ";
        into += comma;
        into += columns[i].name;
        select += comma;
        if (control > 0) {
            select += storedValue(columns[i].type, s) + " AS " + valueName(i);
            stored += comma;
            stored += valueName(i);
        } else {
            select += s.expression;
        }
        if (s.slot)
            slots.push_back(*s.slot);
    }
    slots.insert(slots.end(), condition.slots.begin(), condition.slots.end());
    const std::string from = " FROM " + std::string(source) + condition.sql;
    if (control == 0) {
        return {"INSERT INTO " + std::string(target) + " (" + into + ") SELECT " + select + from,
                std::move(slots)};
    }
    // Each value is converted once, into a table of the statement's own, and both stored and
    // numbered from there. Were the conversions written in the select itself, or in a subquery
    // that the engine may merge into it, numero_control would take the values unconverted and
    // convert each a second time.
    std::string types;
    std::string args;
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        types += static_cast<char>('0' + typeNumber(columns[i].type));
        args += ", " + (sources[i].expression.empty() ? std::string("NULL") : valueName(i));
    }
    slots.push_back({dao::Value(control)});
    slots.push_back({dao::Value(types)});
    return {"WITH valores AS MATERIALIZED (SELECT " + select + from + ") INSERT INTO "
                + std::string(target) + " (" + into + ", " + std::string(col::cnumero)
                + ") SELECT " + stored + ", numero_control(?, ?" + args + ") FROM valores",
            std::move(slots)};
}

// The name an annex grid shows for a person block: a legal entity's company name, else
// "surname surname, names" cut at 60 characters.
std::string displayName(const std::string &suffix)
{
    const auto part = [&suffix](const char *column) {
        return "coalesce(" + std::string(column) + suffix + ", '')";
    };
    return "CASE WHEN tipo_des" + suffix + " = '0' THEN des_razon" + suffix + " ELSE substr("
           + part("des_apellido_p") + " || ' ' || " + part("des_apellido_m") + " || ', ' || "
           + part("des_nombres") + ", 1, 60) END";
}

// Where each column of the copy comes from as the opening fills it.
SourceOf fillSources(const WorkingCopy &w, const std::vector<Column> &copy,
                     const std::vector<Column> &stored)
{
    SourceOf sources(copy.size());
    for (std::size_t i = 0; i < copy.size(); ++i) {
        const std::string &name = copy[i].name;
        switch (w.kind) {
        case CopyKind::Payments:
            if (listed(w.columns, name))
                sources[i].expression = name;
            break;
        case CopyKind::Annex:
            if (isKey(name) || listed(w.columns, name)) {
                sources[i].expression = name;
            } else if (text::equalsFolded(name, col::cnumero)) {
                sources[i] = {"?", Slot{dao::Value("000000")}};
            } else {
                for (const char *suffix : w.names) {
                    if (text::equalsFolded(name, "des_nom_razon" + std::string(suffix)))
                        sources[i].expression = displayName(suffix);
                }
            }
            break;
        case CopyKind::AssistantBoxes:
        case CopyKind::Rows:
            if (const Column *c = find(stored, name))
                sources[i].expression = c->name;
            break;
        }
    }
    return sources;
}

// Where each column of the stored table comes from as the save stores it; cnumero aside.
SourceOf storeSources(const WorkingCopy &w, const std::vector<Column> &stored,
                      const std::vector<Column> &copy)
{
    SourceOf sources(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::string &name = stored[i].name;
        if (text::equalsFolded(name, col::cnumero))
            continue;
        switch (w.kind) {
        case CopyKind::Payments: {
            // The copy has no return key: the stored rows take the open return's.
            const std::string_view keyColumns[] = {col::tip_doc_d, col::doc_id_d, col::periodo,
                                                   col::formulario};
            for (std::size_t k = 0; k < std::size(keyColumns); ++k) {
                if (text::equalsFolded(name, keyColumns[k]))
                    sources[i] = {"?", Slot{{}, static_cast<int>(k)}};
            }
            if (listed(w.columns, name))
                sources[i] = {name, std::nullopt};
            break;
        }
        case CopyKind::Annex:
            if (isKey(name) || listed(w.columns, name))
                sources[i].expression = name;
            break;
        case CopyKind::AssistantBoxes:
        case CopyKind::Rows:
            if (const Column *c = find(copy, name))
                sources[i].expression = c->name;
            break;
        }
    }
    return sources;
}

// The statements of one working copy.
struct CopyStatements {
    Statement empty;        // empties the copy
    Statement fill;         // from the stored rows of a return being prepared
    Statement fillFromSent; // from a sent return's copies (payments and annex lists)
    Statement deleteStored;
    Statement store;
};

std::vector<CopyStatements> buildStatements(dao::Database &db)
{
    std::vector<CopyStatements> out;
    for (const WorkingCopy &w : workingCopies()) {
        CopyStatements s;
        const std::vector<Column> copy = columnsOf(db, w.copy);
        const std::vector<Column> stored = columnsOf(db, w.table);
        const std::vector<Column> none;
        const Statement condition = returnCondition(w, false);
        s.empty.sql = "DELETE FROM " + std::string(w.copy);
        s.fill = insertSelect(w.copy, copy, fillSources(w, copy, byName(w) ? stored : none), 0,
                              w.table, condition);
        if (fromSent(w)) {
            const std::string sent = "H" + std::string(w.table);
            s.fillFromSent = insertSelect(w.copy, copy, fillSources(w, copy, none), 0, sent,
                                          returnCondition(w, true));
        }
        s.deleteStored = {"DELETE FROM " + std::string(w.table) + condition.sql, condition.slots};
        s.store = insertSelect(w.table, stored, storeSources(w, stored, byName(w) ? copy : none),
                               w.controlColumns, w.copy,
                               w.kind == CopyKind::Payments ? Statement{} : condition);
        out.push_back(std::move(s));
    }
    return out;
}

// The statements follow the tables' columns: built again for another connection, even to a
// file under the same name, or once a program has changed the tables.
const std::vector<CopyStatements> &statementsFor(dao::Database &db)
{
    struct Built {
        std::uint64_t connection = 0;
        std::int64_t schema = -1;
        std::vector<CopyStatements> statements;
    };
    static Built built;
    const std::uint64_t connection = db.Serial();
    const std::int64_t schema = db.OpenRecordset("PRAGMA schema_version")->field(0).toInt();
    if (built.schema != schema || built.connection != connection)
        built = {connection, schema, buildStatements(db)};
    return built.statements;
}

void run(dao::Database &db, const Statement &s, const dao::Params &keyValues)
{
    db.Execute(s.sql, s.params(keyValues));
}

dao::Value numeroControlOf(const std::vector<dao::Value> &args)
{
    const auto refuse = [] {
        return dao::DaoError(dao::errInvalidOperation,
                             dao::standardMessage(dao::errInvalidOperation));
    };
    if (args.size() < 2)
        throw refuse();
    const std::string other = args[1].isText() ? std::string() : args[1].toString();
    const std::string *types = args[1].isText() ? args[1].text() : &other;
    if (types->size() != args.size() - 2)
        throw refuse();
    std::vector<dao::FieldType> typeOf;
    typeOf.reserve(types->size());
    for (const char c : *types) {
        const std::optional<dao::FieldType> type = typeOfDigit(c);
        if (!type)
            throw refuse();
        typeOf.push_back(*type);
    }
    // The values come as the fields hold them (valor_campo): read as they are.
    return dao::Value(
        numeroControl(static_cast<int>(args[0].toInt()), typeOf, std::span(args).subspan(2)));
}

} // namespace

const std::vector<WorkingCopy> &workingCopies()
{
    static const std::vector<WorkingCopy> copies{
        {table::ACTA,
         table::TMPACTA,
         CopyKind::Payments,
         5,
         {"per_pag", "saluti", "compen", "otrcre", "pago_r", "tipo_asist", "factor"},
         {}},
        {table::F863CASEF,
         table::TMPF863CASEF,
         CopyKind::Annex,
         8,
         {"Casilla", "tipo_doc", "nro_doc", "tipo_des", "des_apellido_p", "des_apellido_m",
          "des_nombres", "des_razon", "saldo"},
         {""}},
        {table::F863REDUIT,
         table::TMPF863REDUIT,
         CopyKind::Annex,
         9,
         {"tipo_doc", "nro_doc", "tipo_des", "des_apellido_p", "des_apellido_m", "des_nombres",
          "des_razon", "fec_dist_div", "mto_imp_base", "mto_retenc", "fec_pago"},
         {""}},
        {table::F863GNDOMRRTA,
         table::TMPF863GNDOMRRTA,
         CopyKind::Annex,
         8,
         {"tipo_doc", "nro_doc", "cod_denom", "mto_tasa", "mto_gasto_costo", "mto_base",
          "mto_retenc"},
         {}},
        {table::F863INVEXT,
         table::TMPF863INVEXT,
         CopyKind::Annex,
         9,
         {"des_emp_ext", "cod_pais", "cod_vinc", "tipo_oper", "mto_porc", "mto_saldo"},
         {}},
        {table::F863FIDEICO,
         table::TMPF863FIDEICO,
         CopyKind::Annex,
         10,
         {"tipo_doc_fide", "nro_doc_fide", "tipo_des_fide", "des_apellido_p_fide",
          "des_apellido_m_fide", "des_nombres_fide", "des_razon_fide", "tip_emp_fidu",
          "des_razon_fidu", "tipo_doc_ben", "nro_doc_ben", "tipo_des_ben", "des_apellido_p_ben",
          "des_apellido_m_ben", "des_nombres_ben", "des_razon_ben", "cod_pat_fide", "mto_saldo"},
         {"_fide", "_ben"}},
        {table::F863VEHIC,
         table::TMPF863VEHIC,
         CopyKind::Annex,
         7,
         {"cod_categ", "des_placa", "des_marca", "anho_adquisic", "por_deprec"},
         {}},
        // The beneficiary goes with its services (F863GNDOMRRTA): both stored by the save,
        // neither by leaving the return without it.
        {table::F863NODOMIC,
         table::TMPF863NODOMIC,
         CopyKind::Annex,
         7,
         {"tipo_doc", "nro_doc", "Beneficiario", "cod_pais", "direccion", "No_retencion",
          "retencion", "mto_retenido"},
         {}},
        {table::DET, table::TMPDET, CopyKind::AssistantBoxes, 6, {}, {}},
        {table::F863MOV_IME, table::TMPF863MOV_IME, CopyKind::Rows, 7, {}, {}},
        {table::F863MOVDA_IME, table::TMPF863MOVDA_IME, CopyKind::Rows, 7, {}, {}},
        {table::F863PTCEA, table::TMPF863PTCEA, CopyKind::Rows, 5, {}, {}},
    };
    return copies;
}

bool isAssistantBox(int casilla)
{
    return std::any_of(std::begin(kAssistantBoxes), std::end(kAssistantBoxes),
                       [casilla](const Range &r) {
                           return casilla >= r.first && casilla <= r.last;
                       });
}

bool isAssistantBox(std::string_view casilla)
{
    const std::string_view t = text::trimView(casilla);
    int n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    return ec == std::errc() && end == t.data() + t.size() && isAssistantBox(n);
}

void registerFunctions(dao::Database &db)
{
    db.CreateFunction("casilla_asistente", 1, [](const std::vector<dao::Value> &args) {
        return dao::Value(isAssistantBox(args[0].toString()) ? 1 : 0);
    });
    db.CreateFunction("numero_control", -1, numeroControlOf);
}

std::string missingWorkingCopy(const dao::Database &db)
{
    const std::vector<std::string> tables = db.TableNames();
    for (const WorkingCopy &w : workingCopies()) {
        const bool there = std::any_of(tables.begin(), tables.end(), [&w](const std::string &t) {
            return text::equalsFolded(t, w.copy);
        });
        if (!there)
            return std::string(w.copy);
    }
    return {};
}

void fillWorkingCopies(dao::Database &db, const ReturnKey &key)
{
    registerFunctions(db);
    const std::vector<CopyStatements> &statements = statementsFor(db);
    for (const CopyStatements &s : statements)
        run(db, s.empty, {});
    const dao::Params keyValues = key.params();
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const WorkingCopy &w = workingCopies()[i];
        if (!key.isSent())
            run(db, statements[i].fill, keyValues);
        else if (fromSent(w))
            run(db, statements[i].fillFromSent, keyValues);
    }
}

void storeWorkingCopies(dao::Database &db, const ReturnKey &key)
{
    // A sent return's rows are never replaced.
    if (key.isSent())
        throw dao::DaoError(dao::errInvalidOperation,
                            dao::standardMessage(dao::errInvalidOperation));
    registerFunctions(db);
    const dao::Params keyValues = key.params();
    for (const CopyStatements &s : statementsFor(db)) {
        run(db, s.deleteStored, keyValues);
        run(db, s.store, keyValues);
    }
}

} // namespace db
