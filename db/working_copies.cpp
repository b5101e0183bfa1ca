#include "db/working_copies.h"

#include "db/control_number.h"
#include "db/names.h"
#include "platform/format/text.h"

#include <algorithm>
#include <array>
#include <charconv>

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

constexpr std::array<dao::FieldType, 10> kFieldTypes{
    dao::FieldType::Boolean, dao::FieldType::Byte,     dao::FieldType::Integer,
    dao::FieldType::Long,    dao::FieldType::Currency, dao::FieldType::Single,
    dao::FieldType::Double,  dao::FieldType::Date,     dao::FieldType::Text,
    dao::FieldType::Memo};
constexpr char kTypeCodes[] = "bBILCSDdTM";

struct Column {
    std::string name;
    dao::FieldType type;
};

// A table's columns in order, with the types a recordset over it reads; the statement is
// prepared once, so this costs no look-up of the schema.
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

bool isKey(std::string_view name)
{
    return std::any_of(std::begin(kAnnexKey), std::end(kAnnexKey),
                       [name](const char *k) { return text::equalsFolded(k, name); });
}

// A statement's text and the values of its "?", in order.
struct Statement {
    std::string sql;
    dao::Params params;
};

// A condition on the return key, with its values. HACTA was always read without the
// document type.
Statement returnCondition(const WorkingCopy &w, const ReturnKey &key)
{
    Statement s{" WHERE " + key.condition(), key.params()};
    if (key.isSent() && w.kind == CopyKind::Payments) {
        s.sql = " WHERE doc_id_d = ? AND periodo = ? AND formulario = ? AND correl = ?";
        s.params.erase(s.params.begin());
    }
    if (w.kind == CopyKind::AssistantBoxes)
        s.sql += " AND casilla_asistente(casilla)";
    return s;
}

// What a target column receives: a source column's name, "?" with a value, or nothing.
struct Source {
    std::string expression;
    dao::Value value;
};
using SourceOf = std::vector<Source>; // one per target column; "" leaves it Null

// INSERT INTO target SELECT ... FROM source + condition. With `control` > 0 the column cnumero
// receives the control number of the row as fNumeroControl reads it over the target's columns
// (every column before the last, Null where nothing is set).
Statement insertSelect(std::string_view target, const std::vector<Column> &columns,
                       const SourceOf &sources, int control, std::string_view source,
                       const Statement &condition)
{
    std::string into;
    std::string select;
    dao::Params params;
    const auto add = [&](const std::string &name, const Source &s) {
        into += (into.empty() ? "" : ", ") + name;
        select += (select.empty() ? "" : ", ") + s.expression;
        if (s.expression == "?")
            params.push_back(s.value);
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!sources[i].expression.empty())
            add(columns[i].name, sources[i]);
    }
    if (control > 0) {
        std::string types;
        std::string args;
        dao::Params argParams;
        for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
            types += fieldTypeCode(columns[i].type);
            const Source &s = sources[i];
            args += ", " + (s.expression.empty() ? std::string("NULL") : s.expression);
            if (s.expression == "?")
                argParams.push_back(s.value);
        }
        into += ", " + std::string(col::cnumero);
        select += ", numero_control(?, ?" + args + ")";
        params.emplace_back(control);
        params.emplace_back(types);
        params.insert(params.end(), argParams.begin(), argParams.end());
    }
    params.insert(params.end(), condition.params.begin(), condition.params.end());
    return {"INSERT INTO " + std::string(target) + " (" + into + ") SELECT " + select + " FROM "
                + std::string(source) + condition.sql,
            std::move(params)};
}

void run(dao::Database &db, const Statement &s)
{
    db.Execute(s.sql, s.params);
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
                sources[i] = {"?", dao::Value("000000")};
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
                      const std::vector<Column> &copy, const ReturnKey &key)
{
    const dao::Params keyValues = key.params();
    SourceOf sources(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::string &name = stored[i].name;
        if (text::equalsFolded(name, col::cnumero))
            continue;
        switch (w.kind) {
        case CopyKind::Payments: {
            constexpr const char *keyColumns[] = {"tip_doc_d", "doc_id_d", "periodo",
                                                  "formulario"};
            for (std::size_t k = 0; k < std::size(keyColumns); ++k) {
                if (text::equalsFolded(name, keyColumns[k]))
                    sources[i] = {"?", keyValues[k]};
            }
            if (listed(w.columns, name))
                sources[i].expression = name;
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

dao::Value numeroControlOf(const std::vector<dao::Value> &args)
{
    const auto refuse = [] {
        return dao::DaoError(dao::errInvalidOperation,
                             dao::standardMessage(dao::errInvalidOperation));
    };
    if (args.size() < 2)
        throw refuse();
    const std::string types = args[1].toString();
    std::vector<dao::FieldType> typeOf;
    for (const char c : types) {
        const std::string_view codes(kTypeCodes);
        const std::size_t at = codes.find(c);
        if (at == std::string_view::npos)
            throw refuse();
        typeOf.push_back(kFieldTypes[at]);
    }
    if (typeOf.size() != args.size() - 2)
        throw refuse();
    return dao::Value(numeroControl(static_cast<int>(typeOf.size()),
                                    static_cast<int>(args[0].toInt()), [&](int i) {
                                        const auto at = static_cast<std::size_t>(i);
                                        return controlFieldText(typeOf[at], args[at + 2]);
                                    }));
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

char fieldTypeCode(dao::FieldType type)
{
    const auto it = std::find(kFieldTypes.begin(), kFieldTypes.end(), type);
    return kTypeCodes[it - kFieldTypes.begin()];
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
    for (const WorkingCopy &w : workingCopies())
        db.Execute("DELETE FROM " + std::string(w.copy));
    for (const WorkingCopy &w : workingCopies()) {
        const bool fromSent = w.kind == CopyKind::Payments || w.kind == CopyKind::Annex;
        if (key.isSent() && !fromSent)
            continue;
        const std::string source = (key.isSent() ? "H" : "") + std::string(w.table);
        const std::vector<Column> copy = columnsOf(db, w.copy);
        const SourceOf sources = fillSources(w, copy,
                                             byName(w) ? columnsOf(db, source)
                                                       : std::vector<Column>());
        run(db, insertSelect(w.copy, copy, sources, 0, source, returnCondition(w, key)));
    }
}

void storeWorkingCopies(dao::Database &db, const ReturnKey &key)
{
    registerFunctions(db);
    for (const WorkingCopy &w : workingCopies()) {
        Statement condition = returnCondition(w, key);
        run(db, {"DELETE FROM " + std::string(w.table) + condition.sql, condition.params});
        const std::vector<Column> stored = columnsOf(db, w.table);
        const SourceOf sources = storeSources(w, stored,
                                              byName(w) ? columnsOf(db, w.copy)
                                                        : std::vector<Column>(),
                                              key);
        if (w.kind == CopyKind::Payments)
            condition = {};
        run(db, insertSelect(w.table, stored, sources, w.controlColumns, w.copy, condition));
    }
}

} // namespace db
