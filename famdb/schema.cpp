/*
 * Builds the table definitions of the demo family database. Small helpers make text and numeric
 * field definitions, and `table` names each primary key "PK_" plus the table name. `familyTables`
 * returns seven standalone tables, then the unsent header, box and payment tables, then their sent
 * copies. Every return table opens with the return key columns, and its sent copy adds correl to
 * that key. The field list and the key-name list are built separately, so a key column added to
 * one must also be added to the other.
 */
#include "famdb/famdb.h"

namespace famdb {

namespace {

using dao::FieldDef;
using dao::FieldType;

// allowZeroLength defaults to false, so a text column accepts an empty string only where the
// caller passes true.
FieldDef text(const char *name, int size, bool allowZeroLength = false)
{
    FieldDef f;
    f.name = name;
    f.type = FieldType::Text;
    f.size = size;
    f.allowZeroLength = allowZeroLength;
    return f;
}

// Used for Byte, Long, Integer, Double and Date columns alike; size stays zero because only text
// columns are given a width here.
FieldDef number(const char *name, FieldType type)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = 0;
    return f;
}

// The key names are not checked against the fields here; a name missing from `fields` passes
// through unnoticed. For example, table("CONT", ...) gives the key name "PK_CONT".
dao::TableDef table(const char *name, std::vector<FieldDef> fields, std::vector<std::string> key)
{
    dao::TableDef def;
    def.name = name;
    def.fields = std::move(fields);
    def.primaryKeyName = std::string("PK_") + name;
    def.primaryKey = std::move(key);
    return def;
}

// The return key that opens every return table.
std::vector<FieldDef> returnKey(bool withCorrel)
{
    // These four columns lead every header, box and payment table, in this order.
    std::vector<FieldDef> f{number("tip_doc_d", FieldType::Byte), text("doc_id_d", 15),
                            text("periodo", 6), text("formulario", 4)};
    // Only the sent copies carry correl, which makes their key five columns long instead of four.
    if (withCorrel)
        f.push_back(text("correl", 3));
    return f;
}

// Must name the same columns as returnKey for the same flag and in the same order, since these
// names become the primary key.
std::vector<std::string> returnKeyNames(bool withCorrel)
{
    std::vector<std::string> k{"tip_doc_d", "doc_id_d", "periodo", "formulario"};
    if (withCorrel)
        k.emplace_back("correl");
    return k;
}

// Takes `a` by value and appends `b`, so the order of the columns is kept: first all of `a`, then
// all of `b`.
template<typename T>
std::vector<T> joined(std::vector<T> a, const std::vector<T> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// With sent false, CAB gets 4 key columns plus 8 payment columns, 12 in all. With sent true, HCAB
// gets 5 key columns, 3 sent columns and the same 8, 16 in all.
dao::TableDef header(bool sent)
{
    std::vector<FieldDef> sentColumns;
    if (sent) {
        sentColumns = {number("norden", FieldType::Long), number("fec_env", FieldType::Date),
                       text("control", 10)};
    }
    const std::vector<FieldDef> payment{
        text("fec_pro", 10, true),  text("bcolibrad", 4, true), text("nrocheque", 15, true),
        text("cheque", 15, true),   text("efectivo", 15, true), number("estado", FieldType::Byte),
        text("rectifica", 1, true), text("cnumero", 6)};
    // The header's key is the return key alone, so each return has one header row.
    return table(sent ? "HCAB" : "CAB", joined(joined(returnKey(sent), sentColumns), payment),
                 returnKeyNames(sent));
}

dao::TableDef boxes(bool sent)
{
    const std::vector<FieldDef> columns{text("casilla", 3), text("i_valor", 255),
                                        text("idcasilla", 2), number("estado", FieldType::Byte),
                                        text("cnumero", 6)};
    // casilla joins the key, so a return holds at most one row per box.
    return table(sent ? "HDET" : "DET", joined(returnKey(sent), columns),
                 joined(returnKeyNames(sent), {"casilla"}));
}

dao::TableDef payments(bool sent)
{
    const std::vector<FieldDef> columns{text("per_pag", 6),
                                        text("tipo_asist", 1),
                                        text("saluti", 15),
                                        text("compen", 15),
                                        text("otrcre", 15),
                                        text("pago_r", 15),
                                        number("factor", FieldType::Double),
                                        text("cnumero", 6)};
    // per_pag and tipo_asist join the key: one row per paying period and assistance type within a
    // return.
    return table(sent ? "HACTA" : "ACTA", joined(returnKey(sent), columns),
                 joined(returnKeyNames(sent), {"per_pag", "tipo_asist"}));
}

} // namespace

// The order is fixed: the seven standalone tables, then CAB, DET and ACTA, then HCAB, HDET and
// HACTA.
std::vector<dao::TableDef> familyTables()
{
    std::vector<dao::TableDef> tables;

    // Taxpayers: the taxpayer list reads the number and the name as columns 2 and 4.
    tables.push_back(
        table("CONT",
              {number("Tip_doc_d", FieldType::Byte), text("Doc_id_d", 15),
               text("Tipo_cont", 2, true), text("Nombre", 60), text("Direccion", 60, true),
               text("Ubigeo", 6, true), text("Telefono", 15, true), text("Usuario", 20, true)},
              {"Tip_doc_d", "Doc_id_d"}));
    tables.push_back(table("CLAVES",
                           {text("Usuario", 20), text("Tipo", 1), text("Nombre", 40, true)},
                           {"Usuario"}));
    tables.push_back(table("ERROR", {text("CodError", 4), text("DescError", 255)}, {"CodError"}));
    tables.push_back(table("PARAM",
                           {text("Numero", 3), text("Argumento", 20), text("Funcion", 255),
                            text("Correl_param", 3, true)},
                           {"Numero", "Argumento"}));
    // The key of SPOOL is Archivo alone, so no two spool rows may share a file name, whatever
    // their report or sequence.
    tables.push_back(table("SPOOL",
                           {text("CodRep", 6), text("Secuencia", 6), text("Archivo", 12),
                            number("Fecha", FieldType::Date), text("Usuario", 20, true),
                            number("TIP_DOC_D", FieldType::Byte), text("Doc_id_d", 15, true)},
                           {"Archivo"}));
    tables.push_back(
        table("Reportes",
              {text("CodRep", 6), text("DescRep", 60), number("Activo", FieldType::Integer)},
              {"CodRep"}));
    // The key of envio_t is the form plus its source table, so a form may list several source
    // tables.
    tables.push_back(
        table("envio_t",
              {text("formulario", 4), text("tabla_o", 50), text("tabla_d", 50),
               text("tabla_ext", 50, true), number("indice", FieldType::Byte),
               number("obliga", FieldType::Byte), number("c_tip_doc_d", FieldType::Byte),
               number("c_doc_id_d", FieldType::Double), number("c_Formulario", FieldType::Double),
               number("c_periodo", FieldType::Double), number("c_estado", FieldType::Double),
               number("c_envio", FieldType::Double), number("c_semana", FieldType::Double)},
              {"formulario", "tabla_o"}));
    tables.push_back(header(false));
    tables.push_back(boxes(false));
    tables.push_back(payments(false));
    tables.push_back(header(true));
    tables.push_back(boxes(true));
    tables.push_back(payments(true));
    return tables;
}

} // namespace famdb
