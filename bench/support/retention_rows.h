#pragma once
// Retention rows of the demo return in its working copy (TMPF863REDUIT), as the benchmarks of
// a large save add them: one person each, told apart by the document number.

#include "famdb/famdb.h"
#include "platform/dao/dao.h"

#include <cstdio>
#include <string>

namespace bench_support {

// `rows` rows, the document numbers `prefix` followed by the row's number written with
// `digits` digits; in one transaction.
inline void addRetentionRows(dao::Database &db, int rows, const std::string &prefix, int digits)
{
    dao::Transaction t(db);
    for (int i = 0; i < rows; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%0*d", digits, i);
        db.Execute("INSERT INTO TMPF863REDUIT (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                   " tipo_doc, nro_doc, tipo_des, des_nom_razon, des_apellido_p, des_apellido_m,"
                   " des_nombres, fec_dist_div, mto_imp_base, mto_retenc, fec_pago, cnumero)"
                   " VALUES (6, ?, '2003', '0863', 0, 1, ?, '1', 'RAMIREZ TORRES, ANA LUCIA',"
                   " 'RAMIREZ', 'TORRES', 'ANA LUCIA', '2003-06-30 00:00:00', '50000', '2050',"
                   " '2003-07-15 00:00:00', '000000')",
                   {dao::Value(famdb::kRucUnsent), dao::Value(prefix + number)});
    }
    t.commit();
}

} // namespace bench_support
