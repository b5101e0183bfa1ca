/*
 * Describes the module's tables as data: for each annex its live table, its working copy (TMP
 * prefix) and its sent copy (H prefix) with a correl column, plus TMPDET, TMPACTA and the keys of
 * ACTA and HACTA. Small column makers are joined into column lists; table() names each key "PK_"
 * plus the table, and sentCopy derives the sent copy from the live one by inserting correl into
 * both its columns and its key. The list is built once on first use and then only read;
 * moduleTable finds a table by its exact name.
 */
#include "installer/module_schema.h"

#include <algorithm>
#include <stdexcept>

namespace installer {

namespace {

using dao::FieldDef;
using dao::FieldType;
using dao::TableDef;
using Columns = std::vector<FieldDef>;
using Names = std::vector<std::string>;

FieldDef byteCol(const std::string &name)
{
    // Byte, date and double columns carry size 0; only text columns have a size.
    return FieldDef{name, FieldType::Byte, 0};
}

FieldDef textCol(const std::string &name, int size)
{
    return FieldDef{name, FieldType::Text, size};
}

FieldDef dateCol(const std::string &name)
{
    return FieldDef{name, FieldType::Date, 0};
}

FieldDef doubleCol(const std::string &name)
{
    return FieldDef{name, FieldType::Double, 0};
}

Columns returnKeyColumns(const std::string &periodo = "periodo")
{
    // The four columns that open each return table; NODOMIC spells its period "Periodo", so that
    // name is a parameter.
    return {byteCol("tip_doc_d"), textCol("doc_id_d", 15), textCol(periodo, 6),
            textCol("formulario", 4)};
}

Columns personBlock(const std::string &suffix, bool withDisplayName)
{
    Columns c{byteCol("tipo_doc" + suffix), textCol("nro_doc" + suffix, 15),
              textCol("tipo_des" + suffix, 1)};
    // Working copies get the 60-character display name right after tipo_des; live and sent tables
    // do not have it.
    if (withDisplayName)
        c.push_back(textCol("des_nom_razon" + suffix, 60));
    c.push_back(textCol("des_apellido_p" + suffix, 20));
    c.push_back(textCol("des_apellido_m" + suffix, 20));
    c.push_back(textCol("des_nombres" + suffix, 20));
    c.push_back(textCol("des_razon" + suffix, 40));
    return c;
}

Columns join(std::initializer_list<Columns> parts)
{
    Columns all;
    for (const Columns &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Inserts `column` right after the column named `after`.
Columns insertAfter(Columns columns, const std::string &after, const FieldDef &column)
{
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [&](const FieldDef &f) { return f.name == after; });
    // Each sent copy's `after` column must be among the live columns, or building the list throws
    // logic_error.
    if (it == columns.end())
        throw std::logic_error("no column " + after);
    columns.insert(it + 1, column);
    return columns;
}

// A key without `after` is left as it is (the sent trust table's key is set on its own).
Names insertAfter(Names names, const std::string &after, const std::string &name)
{
    const auto it = std::find(names.begin(), names.end(), after);
    if (it != names.end())
        names.insert(it + 1, name);
    return names;
}

TableDef table(const std::string &name, Columns columns, Names key)
{
    // The key name is "PK_" plus the table name; addPtcea alone sets a different one afterwards.
    return TableDef{name, std::move(columns), "PK_" + name, std::move(key)};
}

// Sent copy: correl after `after`, in the columns and in the key.
TableDef sentCopy(const TableDef &live, const std::string &after,
                  const std::string &correl = "correl")
{
    // Built through table(), so its key name follows the pattern even where the live table's does
    // not. Example: after "formulario", the PTCEA key becomes tip_doc_d, doc_id_d, periodo,
    // formulario, correl, Anho, named PK_HF863PTCEA.
    TableDef h = table("H" + live.name, insertAfter(live.fields, after, textCol(correl, 3)),
                       insertAfter(live.primaryKey, after, correl));
    return h;
}

const FieldDef kSemana = byteCol("semana");
const FieldDef kCnumero = textCol("cnumero", 6);
const Names kReturnKey{"tip_doc_d", "doc_id_d", "periodo", "formulario"};

void addPtcea(std::vector<TableDef> &out)
{
    TableDef live = table("F863PTCEA",
                          join({returnKeyColumns(),
                                {textCol("Anho", 4), textCol("Importe", 15), kCnumero}}),
                          {"tip_doc_d", "doc_id_d", "periodo", "formulario", "Anho"});
    // Stored databases know this key by a name off the pattern; it stays.
    live.primaryKeyName = "PK_F857PTCEA";
    out.push_back(live);
    // Built through table() too, so this copy keeps the pattern name PK_TMPF863PTCEA.
    out.push_back(table("TMP" + live.name, live.fields, live.primaryKey));
    out.push_back(sentCopy(live, "formulario"));
}

void addNodomic(std::vector<TableDef> &out)
{
    // This table spells Periodo and Semana with capitals and its sent copy's column is "Correl";
    // insertAfter compares names exactly, so "Semana" must be passed as spelled here.
    const TableDef live = table(
        "F863NODOMIC",
        join({returnKeyColumns("Periodo"),
              {byteCol("Semana"), textCol("tipo_doc", 15), textCol("nro_doc", 15),
               textCol("Beneficiario", 25), textCol("cod_pais", 5), textCol("direccion", 30),
               textCol("No_retencion", 15), textCol("retencion", 15), textCol("mto_retenido", 15),
               kCnumero}}),
        {"tip_doc_d", "doc_id_d", "Periodo", "formulario", "Semana", "tipo_doc", "nro_doc"});
    out.push_back(live);
    out.push_back(table("TMP" + live.name, live.fields, live.primaryKey));
    out.push_back(sentCopy(live, "Semana", "Correl"));
}

Columns amountColumns(const Names &names)
{
    Columns c;
    for (const std::string &n : names)
        c.push_back(textCol(n, 15));
    return c;
}

void addMovements(std::vector<TableDef> &out)
{
    // Both movement tables share these opening columns and the same seven-column key; only their
    // amount columns differ, each a text of 15.
    const Columns head = join(
        {returnKeyColumns(), {kSemana, textCol("casilla", 3), textCol("claseact", 2)}});
    const Names key{"tip_doc_d", "doc_id_d", "periodo", "formulario",
                    "semana",    "casilla",  "claseact"};
    const TableDef mov = table(
        "F863MOV_IME",
        join({head,
              amountColumns({"saldoini", "AdiCompMej", "AdiAportes", "AdiCosto", "AdiIncMayorVal",
                             "AdiIncRevVol", "AdiOtras", "RetVentas", "RetOtros", "SaldoFin"}),
              {kCnumero}}),
        key);
    const TableDef movda
        = table("F863MOVDA_IME",
                join({head,
                      amountColumns({"saldoini", "Deprec", "CarDPSaldoIni", "CarDPCompMej",
                                     "CarDPCosto", "CarDPIncMayorVal", "CarDPIncRevVol",
                                     "CarDPOtras", "CarDPTotCarPer", "RetVentas", "SaldoFin"}),
                      {kCnumero}}),
                key);
    // Added in this order: both live tables, both working copies, then both sent copies.
    out.push_back(mov);
    out.push_back(movda);
    out.push_back(table("TMP" + mov.name, mov.fields, mov.primaryKey));
    out.push_back(table("TMP" + movda.name, movda.fields, movda.primaryKey));
    out.push_back(sentCopy(mov, "semana"));
    out.push_back(sentCopy(movda, "semana"));
}

// The box assistants' rows of the open return, with the columns of the family's DET.
void addDetailCopy(std::vector<TableDef> &out)
{
    out.push_back(table("TMPDET",
                        join({returnKeyColumns(),
                              {textCol("casilla", 3), textCol("i_valor", 255),
                               textCol("idcasilla", 2), byteCol("estado"), kCnumero}}),
                        {"tip_doc_d", "doc_id_d", "periodo", "formulario", "casilla"}));
}

using ColumnsOf = Columns (*)(bool workingCopy);

// Live table `name`, its working copy (columns with display names where the family has
// them) and its sent copy with correl after semana.
void addFamily(std::vector<TableDef> &out, const std::string &family, ColumnsOf columns,
               const Names &key)
{
    // The working copy shares the live key; its columns differ only where the family's column
    // maker adds display names when asked.
    const TableDef live = table("F863" + family, columns(false), key);
    out.push_back(live);
    out.push_back(table("TMPF863" + family, columns(true), key));
    out.push_back(sentCopy(live, "semana"));
}

Columns casefColumns(bool tmp)
{
    return join({returnKeyColumns(),
                 {kSemana, textCol("Casilla", 3)},
                 personBlock("", tmp),
                 {textCol("saldo", 15), kCnumero}});
}

Columns reduitColumns(bool tmp)
{
    return join({returnKeyColumns(),
                 {kSemana},
                 personBlock("", tmp),
                 {dateCol("fec_dist_div"), textCol("mto_imp_base", 15), textCol("mto_retenc", 15),
                  dateCol("fec_pago"), kCnumero}});
}

// The flag is ignored here, as in INVEXT and VEHIC: the working copy has exactly the live columns.
Columns gndomrrtaColumns(bool)
{
    return join({returnKeyColumns(),
                 {kSemana, textCol("tipo_doc", 15), textCol("nro_doc", 15),
                  textCol("cod_denom", 2), textCol("mto_tasa", 10), textCol("mto_base", 15),
                  textCol("mto_gasto_costo", 15), textCol("mto_retenc", 15), kCnumero}});
}

Columns invextColumns(bool)
{
    return join(
        {returnKeyColumns(),
         {kSemana, textCol("des_emp_ext", 40), textCol("cod_pais", 4), textCol("cod_vinc", 2),
          textCol("tipo_oper", 2), textCol("mto_porc", 6), textCol("mto_saldo", 15), kCnumero}});
}

Columns fideicoColumns(bool tmp)
{
    // Two person blocks, suffixed _fide and _ben, each getting its own display name in the working
    // copy, with tip_emp_fidu and des_razon_fidu between them.
    return join({returnKeyColumns(),
                 {kSemana},
                 personBlock("_fide", tmp),
                 {textCol("tip_emp_fidu", 2), textCol("des_razon_fidu", 40)},
                 personBlock("_ben", tmp),
                 {textCol("cod_pat_fide", 2), textCol("mto_saldo", 15), kCnumero}});
}

Columns vehicColumns(bool)
{
    return join(
        {returnKeyColumns(),
         {kSemana, textCol("cod_categ", 2), textCol("des_placa", 20), textCol("des_marca", 40),
          textCol("anho_adquisic", 4), textCol("por_deprec", 6), kCnumero}});
}

Names withReturnKey(const Names &rest)
{
    // The four return-key columns first, then `rest`: {"semana", "cod_categ", "des_placa"} gives a
    // seven-name key.
    Names key = kReturnKey;
    key.insert(key.end(), rest.begin(), rest.end());
    return key;
}

std::vector<TableDef> buildModuleTables()
{
    std::vector<TableDef> t;
    addPtcea(t);
    addNodomic(t);
    addMovements(t);
    addDetailCopy(t);
    addFamily(t, "CASEF", casefColumns,
              withReturnKey({"semana", "Casilla", "tipo_doc", "nro_doc"}));
    addFamily(t, "REDUIT", reduitColumns,
              withReturnKey({"semana", "tipo_doc", "nro_doc", "fec_dist_div", "fec_pago"}));
    addFamily(t, "GNDOMRRTA", gndomrrtaColumns,
              withReturnKey({"semana", "tipo_doc", "nro_doc", "cod_denom"}));
    addFamily(t, "INVEXT", invextColumns,
              withReturnKey({"semana", "des_emp_ext", "cod_pais", "cod_vinc", "tipo_oper"}));
    // This key has neither formulario nor semana, so sentCopy finds no "semana" in it and leaves
    // it as is; the loop below sets the sent copy's key.
    addFamily(t, "FIDEICO", fideicoColumns,
              {"tip_doc_d", "doc_id_d", "periodo", "tipo_doc_fide", "nro_doc_fide", "tip_emp_fidu",
               "des_razon_fidu", "tipo_doc_ben", "nro_doc_ben", "cod_pat_fide"});
    addFamily(t, "VEHIC", vehicColumns, withReturnKey({"semana", "cod_categ", "des_placa"}));

    // Two sent copies are keyed differently from their live tables.
    for (TableDef &def : t) {
        // HF863REDUIT drops semana from its key and puts correl after formulario, where sentCopy
        // had placed it after semana.
        if (def.name == "HF863REDUIT") {
            def.primaryKey = {"tip_doc_d", "doc_id_d", "periodo",      "formulario", "correl",
                              "tipo_doc",  "nro_doc",  "fec_dist_div", "fec_pago"};
        } else if (def.name == "HF863FIDEICO") {
            // HF863FIDEICO's key keeps only the first two return-key columns, then correl.
            def.primaryKey = {"tip_doc_d",    "doc_id_d",     "correl",         "tipo_doc_fide",
                              "nro_doc_fide", "tip_emp_fidu", "des_razon_fidu", "tipo_doc_ben",
                              "nro_doc_ben",  "cod_pat_fide"};
        }
    }
    return t;
}

} // namespace

const std::vector<TableDef> &moduleTables()
{
    // Built on the first call; later calls return the same vector.
    static const std::vector<TableDef> tables = buildModuleTables();
    return tables;
}

const TableDef &tmpActaTable()
{
    // TMPACTA is not among moduleTables; moduleTable looks for it on its own.
    static const TableDef def = table("TMPACTA",
                                      {textCol("per_pag", 6), textCol("saluti", 15),
                                       textCol("compen", 15), textCol("otrcre", 15),
                                       textCol("pago_r", 15), textCol("tipo_asist", 1),
                                       doubleCol("factor")},
                                      {"per_pag", "tipo_asist"});
    return def;
}

const TableDef &moduleTable(std::string_view name)
{
    // Names compare exactly, case included; an unknown name throws out_of_range.
    if (name == tmpActaTable().name)
        return tmpActaTable();
    for (const TableDef &def : moduleTables()) {
        if (def.name == name)
            return def;
    }
    throw std::out_of_range("no module table " + std::string(name));
}

const std::vector<std::string> &familiesWithWorkingCopy()
{
    // The same six families, in the same order, that buildModuleTables passes to addFamily.
    static const std::vector<std::string> families{"CASEF",  "REDUIT",  "GNDOMRRTA",
                                                   "INVEXT", "FIDEICO", "VEHIC"};
    return families;
}

const CoreKey &actaKey()
{
    static const CoreKey key{"ACTA",
                             "PK_ACTA",
                             {"tip_doc_d", "doc_id_d", "periodo", "formulario", "per_pag",
                              "tipo_asist"}};
    return key;
}

const CoreKey &hactaKey()
{
    // HACTA's key is ACTA's with correl after formulario.
    static const CoreKey key{"HACTA",
                             "PK_HACTA",
                             {"tip_doc_d", "doc_id_d", "periodo", "formulario", "correl",
                              "per_pag", "tipo_asist"}};
    return key;
}

} // namespace installer
