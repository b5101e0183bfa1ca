/*
 * Describes the seven annex tables as one list, built on the first call and kept for the life of
 * the program. Callers walk it in order to copy rows between each live table and its working and
 * sent copies, so the position of an entry decides when it is filled and written.
 */
#include "return_form/load_save/annex_tables.h"

namespace loadsave {

const std::vector<TablaAnexo> &TablasAnexos()
{
    // nombres is {""} for a table with one display name and {} for a table with none. The trust
    // table has two suffixes, because its columns come in a _fide set and a _ben set.
    static const std::vector<TablaAnexo> t = {
        {"F863CASEF",
         {"Casilla", "tipo_doc", "nro_doc", "tipo_des", "des_apellido_p", "des_apellido_m",
          "des_nombres", "des_razon", "saldo"},
         {""},
         8},
        {"F863REDUIT",
         {"tipo_doc", "nro_doc", "tipo_des", "des_apellido_p", "des_apellido_m", "des_nombres",
          "des_razon", "fec_dist_div", "mto_imp_base", "mto_retenc", "fec_pago"},
         {""},
         9},
        {"F863GNDOMRRTA",
         {"tipo_doc", "nro_doc", "cod_denom", "mto_tasa", "mto_gasto_costo", "mto_base",
          "mto_retenc"},
         {},
         8},
        {"F863INVEXT",
         {"des_emp_ext", "cod_pais", "cod_vinc", "tipo_oper", "mto_porc", "mto_saldo"},
         {},
         9},
        {"F863FIDEICO",
         {"tipo_doc_fide", "nro_doc_fide", "tipo_des_fide", "des_apellido_p_fide",
          "des_apellido_m_fide", "des_nombres_fide", "des_razon_fide", "tip_emp_fidu",
          "des_razon_fidu", "tipo_doc_ben", "nro_doc_ben", "tipo_des_ben", "des_apellido_p_ben",
          "des_apellido_m_ben", "des_nombres_ben", "des_razon_ben", "cod_pat_fide", "mto_saldo"},
         {"_fide", "_ben"},
         10},
        {"F863VEHIC",
         {"cod_categ", "des_placa", "des_marca", "anho_adquisic", "por_deprec"},
         {},
         7},
        // The beneficiary goes with its services (F863GNDOMRRTA): both stored by the save,
        // neither by leaving the return without it.
        {"F863NODOMIC",
         {"tipo_doc", "nro_doc", "Beneficiario", "cod_pais", "direccion", "No_retencion",
          "retencion", "mto_retenido"},
         {},
         7},
    };
    // The reference returned stays valid across every later call, since the list is a
    // function-local static.
    return t;
}

} // namespace loadsave
