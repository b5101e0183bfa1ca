/*
 * Builds the SQL for the two lists of returns and runs the deletes of one return or one sent copy.
 * Both queries join the header table with CONT on DOC_ID_D for document type 6, filtered by the
 * period and form in app_state(). For a user whose type is not "0", agregaUsuario narrows the
 * lists and verificaAcceso guards the deletes. eliminaDe runs each table's DELETE with the same
 * condition and parameters inside a single transaction.
 */
#include "shell/lista_declaraciones.h"

#include "platform/dao/dao.h"
#include "shell/app_state.h"

namespace {

const char kAccesoDenegado[] = "El contribuyente no está registrado para el usuario.";

// The user condition the lists add for a user who does not see every taxpayer.
void agregaUsuario(SqlStatement &s)
{
    // The user placeholder is appended after PERIODO and FORMULARIO, and its value after theirs,
    // so the order of parameters matches. It must run before ORDER BY is added.
    if (fTipoUsuario() != "0") {
        s.sql += " AND B.USUARIO=?";
        s.params.emplace_back(app_state().gsUsuario);
    }
}

void verificaAcceso(const std::string &sRuc)
{
    if (!fContribuyenteDelUsuario(sRuc))
        throw AccesoDenegado(kAccesoDenegado);
}

// Deletes from each table in turn inside one transaction; the first failure undoes them all.
void eliminaDe(const char *const *tablas, size_t n, const std::string &condicion,
               const dao::Params &params)
{
    // Dereferences gdbBase: the database must already be open.
    dao::Database &db = *app_state().gdbBase;
    dao::Transaction tr(db);
    for (size_t i = 0; i < n; ++i)
        db.Execute(std::string("DELETE FROM ") + tablas[i] + condicion, params);
    // If an Execute throws, commit is never reached.
    tr.commit();
}

} // namespace

SqlStatement fSqlDeclaraciones()
{
    const AppState &st = app_state();
    SqlStatement s;
    s.sql = "SELECT A.DOC_ID_D, B.NOMBRE, A.PERIODO, A.FORMULARIO, A.ESTADO"
            " FROM CAB AS A, CONT AS B"
            " WHERE A.DOC_ID_D=B.DOC_ID_D AND A.TIP_DOC_D=6 AND B.TIP_DOC_D=6"
            " AND A.PERIODO=? AND A.FORMULARIO=?";
    s.params = {dao::Value(st.gsPeriodo), dao::Value(st.gsFormulario)};
    agregaUsuario(s);
    s.sql += " ORDER BY A.DOC_ID_D ASC";
    return s;
}

SqlStatement fSqlDeclaracionesEnviadas()
{
    const AppState &st = app_state();
    SqlStatement s;
    s.sql = "SELECT A.DOC_ID_D, B.NOMBRE, A.PERIODO, A.FORMULARIO, A.NORDEN, A.FEC_ENV,"
            " A.CONTROL, A.CORREL FROM HCAB AS A, CONT AS B"
            " WHERE A.DOC_ID_D=B.DOC_ID_D AND A.TIP_DOC_D=6 AND B.TIP_DOC_D=6"
            " AND A.PERIODO=? AND A.FORMULARIO=?";
    s.params = {dao::Value(st.gsPeriodo), dao::Value(st.gsFormulario)};
    agregaUsuario(s);
    s.sql += " ORDER BY A.DOC_ID_D ASC, A.FEC_ENV DESC";
    return s;
}

bool fContribuyenteDelUsuario(const std::string &sRuc)
{
    // A type "0" user reaches every taxpayer without any query.
    if (fTipoUsuario() == "0")
        return true;
    auto rs = app_state().gdbBase->OpenRecordset(
        "SELECT DOC_ID_D FROM CONT WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND USUARIO=?",
        {dao::Value(sRuc), dao::Value(app_state().gsUsuario)});
    // Any matching row means the taxpayer is registered under this user.
    const bool propio = !rs->EOF_();
    rs->Close();
    return propio;
}

void pEliminaDeclaracion(const std::string &sRuc)
{
    // The check comes first, so a refused delete runs no statement at all.
    verificaAcceso(sRuc);
    const AppState &st = app_state();
    const dao::Params params{dao::Value(sRuc), dao::Value(st.gsPeriodo),
                             dao::Value(st.gsFormulario)};
    // CAB is deleted last. All thirteen deletes share the condition below, so each table must have
    // TIP_DOC_D, DOC_ID_D, PERIODO and FORMULARIO.
    static const char *const tablas[] = {
        "F863VEHIC",   "F863FIDEICO",   "F863INVEXT", "F863GNDOMRRTA", "F863REDUIT", "F863CASEF",
        "F863MOV_IME", "F863MOVDA_IME", "F863PTCEA",  "F863NODOMIC",   "ACTA",       "DET",
        "CAB"};
    eliminaDe(tablas, std::size(tablas),
              " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?", params);
}

void pEliminaDeclaracionEnviada(const std::string &sRuc, const std::string &sCorrel)
{
    verificaAcceso(sRuc);
    const AppState &st = app_state();
    // The order follows the placeholders: DOC_ID_D, then PERIODO, FORMULARIO and CORREL; TIP_DOC_D
    // is fixed in the text.
    const dao::Params params{dao::Value(sRuc), dao::Value(st.gsPeriodo),
                             dao::Value(st.gsFormulario), dao::Value(sCorrel)};
    static const char *const tablas[] = {"HACTA",          "HDET",           "HCAB",
                                         "HF863NODOMIC",   "HF863PTCEA",     "HF863MOV_IME",
                                         "HF863MOVDA_IME", "HF863VEHIC",     "HF863FIDEICO",
                                         "HF863INVEXT",    "HF863GNDOMRRTA", "HF863REDUIT",
                                         "HF863CASEF"};
    eliminaDe(tablas, std::size(tablas),
              " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=? AND CORREL=?",
              params);
}
