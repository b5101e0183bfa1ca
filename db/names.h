/*
 * Compile-time string_view constants, inline so each has one definition across translation units.
 * They are grouped into table names, column names, PARAM table codes and SPOOL report codes.
 * connection.cpp builds familyTables() from the table group, and ReturnKey's conditions spell the
 * key columns the same way.
 */
#pragma once
// Names of the family's shared tables and of the columns the programs read and write by name.
// The database compares names without regard to case; these are written as the tables hold
// them.

#include <string_view>

namespace db {

namespace table {
// CONT through HACTA are the thirteen tables familyTables() requires; a database lacking any of
// them is refused in notTheFamilysText's words.
inline constexpr std::string_view CONT = "CONT";
inline constexpr std::string_view CLAVES = "CLAVES";
// Only the C++ name carries the trailing underscore; the table name used in familyTables() and in
// queries is "ERROR".
inline constexpr std::string_view ERROR_ = "ERROR";
inline constexpr std::string_view PARAM = "PARAM";
inline constexpr std::string_view SPOOL = "SPOOL";
// The two mixed-case names are written exactly as the tables hold them, in keeping with the file's
// rule.
inline constexpr std::string_view Reportes = "Reportes";
inline constexpr std::string_view envio_t = "envio_t";
inline constexpr std::string_view CAB = "CAB";
inline constexpr std::string_view DET = "DET";
inline constexpr std::string_view ACTA = "ACTA";
inline constexpr std::string_view HCAB = "HCAB";
inline constexpr std::string_view HDET = "HDET";
inline constexpr std::string_view HACTA = "HACTA";
// TMPACTA is not in familyTables(), so the check for family tables does not require it.
inline constexpr std::string_view TMPACTA = "TMPACTA";

// The module's own tables: live rows, sent copies and working copies.
inline constexpr std::string_view F863PTCEA = "F863PTCEA";
// None of the module's own tables are in familyTables(); a database missing them passes that
// check.
inline constexpr std::string_view F863NODOMIC = "F863NODOMIC";
inline constexpr std::string_view F863MOV_IME = "F863MOV_IME";
inline constexpr std::string_view F863MOVDA_IME = "F863MOVDA_IME";
inline constexpr std::string_view F863CASEF = "F863CASEF";
inline constexpr std::string_view F863REDUIT = "F863REDUIT";
inline constexpr std::string_view F863GNDOMRRTA = "F863GNDOMRRTA";
inline constexpr std::string_view F863INVEXT = "F863INVEXT";
inline constexpr std::string_view F863FIDEICO = "F863FIDEICO";
inline constexpr std::string_view F863VEHIC = "F863VEHIC";
// Each of the ten F863 tables has exactly one H counterpart and one TMP counterpart. The TMP group
// below is listed in a different order, so pair them by name, not by position.
inline constexpr std::string_view HF863PTCEA = "HF863PTCEA";
inline constexpr std::string_view HF863NODOMIC = "HF863NODOMIC";
inline constexpr std::string_view HF863MOV_IME = "HF863MOV_IME";
inline constexpr std::string_view HF863MOVDA_IME = "HF863MOVDA_IME";
inline constexpr std::string_view HF863CASEF = "HF863CASEF";
inline constexpr std::string_view HF863REDUIT = "HF863REDUIT";
inline constexpr std::string_view HF863GNDOMRRTA = "HF863GNDOMRRTA";
inline constexpr std::string_view HF863INVEXT = "HF863INVEXT";
inline constexpr std::string_view HF863FIDEICO = "HF863FIDEICO";
inline constexpr std::string_view HF863VEHIC = "HF863VEHIC";
inline constexpr std::string_view TMPF863CASEF = "TMPF863CASEF";
inline constexpr std::string_view TMPF863REDUIT = "TMPF863REDUIT";
inline constexpr std::string_view TMPF863GNDOMRRTA = "TMPF863GNDOMRRTA";
inline constexpr std::string_view TMPF863INVEXT = "TMPF863INVEXT";
inline constexpr std::string_view TMPF863FIDEICO = "TMPF863FIDEICO";
inline constexpr std::string_view TMPF863VEHIC = "TMPF863VEHIC";
inline constexpr std::string_view TMPF863PTCEA = "TMPF863PTCEA";
inline constexpr std::string_view TMPF863MOV_IME = "TMPF863MOV_IME";
inline constexpr std::string_view TMPF863MOVDA_IME = "TMPF863MOVDA_IME";
inline constexpr std::string_view TMPF863NODOMIC = "TMPF863NODOMIC";
// The assistants' box rows of the open return (DET's columns).
inline constexpr std::string_view TMPDET = "TMPDET";
} // namespace table

namespace col {
// Return key and the columns every return table shares.
inline constexpr std::string_view tip_doc_d = "tip_doc_d";
// tip_doc_d, doc_id_d, periodo and formulario are, in that order, the columns of
// ReturnKey::condition(). correl is added only for a sent return.
inline constexpr std::string_view doc_id_d = "doc_id_d";
inline constexpr std::string_view periodo = "periodo";
inline constexpr std::string_view formulario = "formulario";
// Empty in a ReturnKey for a return still being prepared; only a sent return's rows are selected
// by it.
inline constexpr std::string_view correl = "correl";
inline constexpr std::string_view semana = "semana";
// Holds the six digits of fNumeroControl. It must be the recordset's last field, because that
// function leaves the last field out of its own sum.
inline constexpr std::string_view cnumero = "cnumero";

// CONT
inline constexpr std::string_view Nombre = "Nombre";
inline constexpr std::string_view Usuario = "Usuario";
// CLAVES
inline constexpr std::string_view Tipo = "Tipo";
// ERROR
inline constexpr std::string_view CodError = "CodError";
inline constexpr std::string_view DescError = "DescError";
// PARAM
inline constexpr std::string_view Numero = "Numero";
inline constexpr std::string_view Argumento = "Argumento";
inline constexpr std::string_view Funcion = "Funcion";
// A PARAM column, distinct from the return key's correl despite the similar name.
inline constexpr std::string_view Correl_param = "Correl_param";
// SPOOL and Reportes
inline constexpr std::string_view CodRep = "CodRep";
inline constexpr std::string_view Secuencia = "Secuencia";
inline constexpr std::string_view Archivo = "Archivo";
inline constexpr std::string_view Fecha = "Fecha";
inline constexpr std::string_view DescRep = "DescRep";
// CAB and HCAB
inline constexpr std::string_view fec_pro = "fec_pro";
inline constexpr std::string_view bcolibrad = "bcolibrad";
inline constexpr std::string_view nrocheque = "nrocheque";
inline constexpr std::string_view cheque = "cheque";
inline constexpr std::string_view efectivo = "efectivo";
inline constexpr std::string_view estado = "estado";
inline constexpr std::string_view rectifica = "rectifica";
inline constexpr std::string_view norden = "norden";
inline constexpr std::string_view fec_env = "fec_env";
inline constexpr std::string_view control = "control";
// DET and HDET
inline constexpr std::string_view casilla = "casilla";
inline constexpr std::string_view i_valor = "i_valor";
inline constexpr std::string_view idcasilla = "idcasilla";
// ACTA, HACTA and TMPACTA
inline constexpr std::string_view per_pag = "per_pag";
inline constexpr std::string_view tipo_asist = "tipo_asist";
inline constexpr std::string_view saluti = "saluti";
inline constexpr std::string_view compen = "compen";
inline constexpr std::string_view otrcre = "otrcre";
inline constexpr std::string_view pago_r = "pago_r";
inline constexpr std::string_view factor = "factor";
} // namespace col

// PARAM tables the module reads.
namespace param {
// PARAM codes are kept as three-character texts, so their leading zeros survive when compared or
// bound.
inline constexpr std::string_view distritos = "001";
inline constexpr std::string_view bancos = "004";
inline constexpr std::string_view departamentos = "030";
inline constexpr std::string_view provincias = "031";
inline constexpr std::string_view tiposDocumento = "044";
inline constexpr std::string_view uit = "404";
inline constexpr std::string_view tasaRetencion = "916";
inline constexpr std::string_view serviciosNoDomic = "917";
inline constexpr std::string_view vinculos = "918";
inline constexpr std::string_view operaciones = "919";
inline constexpr std::string_view bienesFideicomiso = "926";
inline constexpr std::string_view empresasFiduciarias = "927";
inline constexpr std::string_view indicePrecios = "975";
inline constexpr std::string_view paises = "976";
} // namespace param

// Report codes registered in SPOOL.
namespace report {
// The four report codes share one prefix and differ only in their last digits.
inline constexpr std::string_view declaracion = "RPJ010";
inline constexpr std::string_view resumenEnvio = "RPJ011";
inline constexpr std::string_view declaracionAnexos = "RPJ012";
inline constexpr std::string_view erroresImportacion = "RPJ013";
} // namespace report

} // namespace db
