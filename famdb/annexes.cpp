/*
 * Adds demo annex rows to the module's tables: a vehicle, a counterpart, a dividend recipient and
 * a foreign investment for the unsent return of kRucUnsent, and one vehicle for the second sent
 * copy of kRucSent. addDemoAnnexes first checks that all five tables exist. Then, inside one
 * transaction, it deletes what an earlier run left and adds each row through addRow, which stamps
 * the control number once the row's columns are set.
 */
#include "famdb/famdb.h"

#include "db/control_number.h"

namespace famdb {

namespace {

using dao::Value;
using Column = std::pair<const char *, Value>;

// Opens a dynaset over the whole table for this single row and closes it after Update. The control
// number is computed from the recordset only after every listed column is set, so the columns it
// reads must be among those passed.
void addRow(dao::Database &database, const char *table, int n,
            std::initializer_list<Column> columns)
{
    auto rs = database.OpenRecordset("SELECT * FROM " + std::string(table), {},
                                     dao::RecordsetType::Dynaset);
    rs->AddNew();
    for (const auto &c : columns)
        rs->setField(c.first, c.second);
    rs->setField("cnumero", Value(db::fNumeroControl(*rs, n)));
    rs->Update();
    rs->Close();
}

// The tables whose rows belong to the unsent return; the history table HF863VEHIC is checked and
// cleared on its own key.
const char *const kLiveTables[] = {"F863VEHIC", "F863CASEF", "F863REDUIT", "F863INVEXT"};

} // namespace

bool addDemoAnnexes(dao::Database &database)
{
    // Any missing table returns false before the transaction starts, so nothing is deleted or
    // added.
    for (const char *table : kLiveTables) {
        if (!database.HasTable(table))
            return false;
    }
    if (!database.HasTable("HF863VEHIC"))
        return false;

    dao::Transaction transaction(database);

    // A second run replaces the demo rows instead of colliding with them.
    for (const char *table : kLiveTables) {
        // The delete does not filter on semana, so rows of every week of this return are removed.
        database.Execute("DELETE FROM " + std::string(table)
                             + " WHERE tip_doc_d = ? AND doc_id_d = ? AND periodo = ?"
                               " AND formulario = ?",
                         {Value(6), Value(kRucUnsent), Value("2003"), Value("0863")});
    }
    // Only the copy with correl kCorrelSecond loses its vehicle row; rows of other copies are left
    // alone.
    database.Execute("DELETE FROM HF863VEHIC WHERE tip_doc_d = ? AND doc_id_d = ?"
                     " AND periodo = ? AND formulario = ? AND correl = ?",
                     {Value(6), Value(kRucSent), Value("2003"), Value("0863"),
                      Value(kCorrelSecond)});

    // The five columns that each live-table row starts with; the history row spells out its own
    // because it carries the sent RUC and a correl.
    const Column key[] = {{"tip_doc_d", Value(6)},
                          {"doc_id_d", Value(kRucUnsent)},
                          {"periodo", Value("2003")},
                          {"formulario", Value("0863")},
                          {"semana", Value(0)}};

    addRow(database, "F863VEHIC", 7,
           {key[0],
            key[1],
            key[2],
            key[3],
            key[4],
            {"cod_categ", Value("A2")},
            {"des_placa", Value("PGA-457")},
            {"des_marca", Value("TOYOTA")},
            {"anho_adquisic", Value("2001")},
            {"por_deprec", Value("20")}});

    // The counterpart behind box 301 (clients).
    addRow(database, "F863CASEF", 8,
           {key[0],
            key[1],
            key[2],
            key[3],
            key[4],
            {"Casilla", Value("301")},
            {"tipo_doc", Value(6)},
            {"nro_doc", Value("20100045215")},
            {"tipo_des", Value("0")},
            {"des_razon", Value("DISTRIBUIDORA LOS ANDES S.A.")},
            {"saldo", Value("120000")}});

    addRow(database, "F863REDUIT", 9,
           {key[0],
            key[1],
            key[2],
            key[3],
            key[4],
            {"tipo_doc", Value(1)},
            {"nro_doc", Value("40123456")},
            {"tipo_des", Value("1")},
            {"des_apellido_p", Value("RAMIREZ")},
            {"des_apellido_m", Value("TORRES")},
            {"des_nombres", Value("ANA LUCIA")},
            {"fec_dist_div", Value("2003-06-30 00:00:00")},
            {"mto_imp_base", Value("50000")},
            {"mto_retenc", Value("2050")},
            {"fec_pago", Value("2003-07-15 00:00:00")}});

    addRow(database, "F863INVEXT", 9,
           {key[0],
            key[1],
            key[2],
            key[3],
            key[4],
            {"des_emp_ext", Value("ANDES HOLDING CORP.")},
            {"cod_pais", Value("9249")},
            {"cod_vinc", Value("02")},
            {"tipo_oper", Value("05")},
            {"mto_porc", Value("15")},
            {"mto_saldo", Value("80000")}});

    addRow(database, "HF863VEHIC", 8,
           {{"tip_doc_d", Value(6)},
            {"doc_id_d", Value(kRucSent)},
            {"periodo", Value("2003")},
            {"formulario", Value("0863")},
            {"semana", Value(0)},
            {"correl", Value(kCorrelSecond)},
            {"cod_categ", Value("B1")},
            {"des_placa", Value("BQX-902")},
            {"des_marca", Value("NISSAN")},
            {"anho_adquisic", Value("2000")},
            {"por_deprec", Value("20")}});

    // Committed only after all five rows are added, so a failure in any addRow leaves none of them
    // committed.
    transaction.commit();
    return true;
}

} // namespace famdb
