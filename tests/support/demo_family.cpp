/*
 * Builds a demo family database in a temporary folder of its own and opens it as the program-wide
 * database held in app_state(), where code under test looks for it. Each installer step goes
 * through runTabload. That function points a fresh Tabload at the open database and the folder,
 * then returns the Tabload's failure count and whatever it wrote on its error stream. open() must
 * come before db(), the tabload steps, addDemoAnnexes and copyToSent, because all of them reach
 * the database through app_state(). sharedDemoFamily makes one such family per process, and opens
 * and installs it on its first call.
 */
#include "demo_family.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "shell/app_state.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

// Read in binary, so the file's "\r\n" line ends reach the caller unchanged; throws when the file
// cannot be opened.
std::string demoTransferDefinitions()
{
    const std::string path = std::string(RENTFORM_SOURCE_DIR) + "/installer/demo/env863.txt";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

DemoFamily::DemoFamily(const std::string &prefix) : m_folder(prefix)
{
    famdb::createFamily(dir());
}

DemoFamily::~DemoFamily()
{
    close();
}

// Replaces whatever database app_state() held, and returns the one it now holds.
dao::Database &DemoFamily::open()
{
    AppState &app = app_state();
    app.gdbBase = db::openShared(dir(), dir() + famdb::kDatabaseName);
    app.gsSysPath = dir();
    app.gsUsuario = famdb::kAdminUser;
    return *app.gdbBase;
}

// Close() runs only when a database is held, and reset then drops the handle, so calling close()
// twice, or without open(), is harmless; gsSysPath keeps the folder.
void DemoFamily::close()
{
    AppState &app = app_state();
    if (app.gdbBase)
        app.gdbBase->Close();
    app.gdbBase.reset();
    app.gsUsuario.clear();
}

// Valid only between open() and close(): it dereferences the held database as it stands.
dao::Database &DemoFamily::db()
{
    return *app_state().gdbBase;
}

namespace {

// The error text goes to a local stream and is returned with failures() once `steps` has run; an
// exception from `steps` passes to the caller.
template<typename Steps>
TabloadRun runTabload(dao::Database &database, const std::string &sysPath, Steps steps)
{
    std::ostringstream err;
    installer::Tabload tabload(err);
    tabload.setDatabase(&database);
    tabload.setSysPath(sysPath);
    steps(tabload);
    return {tabload.failures(), err.str()};
}

} // namespace

TabloadRun DemoFamily::createModuleTables()
{
    return runTabload(db(), dir(), [](installer::Tabload &t) { t.pCreaTablas(); });
}

// A StopRun from loading the reference rows is caught, so the failures and error text gathered up
// to that point still come back; any other exception propagates.
TabloadRun DemoFamily::createModuleTablesWithReferenceRows()
{
    return runTabload(db(), dir(), [](installer::Tabload &t) {
        t.pCreaTablas();
        try {
            t.pCargaParametros();
        } catch (const installer::StopRun &) {}
    });
}

// pActualizaModulo reads tmp/env863.txt under the folder, so the file is written before it runs.
TabloadRun DemoFamily::installModule(const std::string &env863)
{
    writeTransferDefinitions(env863);
    return runTabload(db(), dir(), [](installer::Tabload &t) { t.pActualizaModulo(); });
}

bool DemoFamily::addDemoAnnexes()
{
    return famdb::addDemoAnnexes(db());
}

void DemoFamily::copyToSent(const std::string &ruc, const std::string &correl,
                            const std::string &control)
{
    // The order follows the placeholders: correl and control fill the two ? in the select list,
    // and ruc fills doc_id_d.
    const dao::Params clave = {dao::Value(correl), dao::Value(control), dao::Value(ruc)};
    db().Execute("INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, correl, control,"
                 " fec_pro, bcolibrad, nrocheque, cheque, efectivo, estado, rectifica, cnumero)"
                 " SELECT tip_doc_d, doc_id_d, periodo, formulario, ?, ?, fec_pro,"
                 " bcolibrad, nrocheque, cheque, efectivo, estado, rectifica, cnumero FROM CAB"
                 " WHERE doc_id_d=?",
                 clave);
    // Boxes and payments take only correl and ruc; HDET rows get estado 0 in place of DET's value.
    const dao::Params fila = {dao::Value(correl), dao::Value(ruc)};
    db().Execute("INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, correl, casilla,"
                 " i_valor, idcasilla, estado, cnumero) SELECT tip_doc_d, doc_id_d, periodo,"
                 " formulario, ?, casilla, i_valor, idcasilla, 0, cnumero FROM DET"
                 " WHERE doc_id_d=?",
                 fila);
    db().Execute("INSERT INTO HACTA (tip_doc_d, doc_id_d, periodo, formulario, correl, per_pag,"
                 " tipo_asist, saluti, compen, otrcre, pago_r, factor, cnumero) SELECT"
                 " tip_doc_d, doc_id_d, periodo, formulario, ?, per_pag, tipo_asist, saluti,"
                 " compen, otrcre, pago_r, factor, cnumero FROM ACTA WHERE doc_id_d=?",
                 fila);
}

void DemoFamily::writeTransferDefinitions(const std::string &env863)
{
    std::filesystem::create_directories(dir() + "tmp");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // tabload reads the file.
    std::ofstream(dir() + "tmp/env863.txt", std::ios::binary) << env863;
}

void DemoFamily::pointSettingsHere()
{
    // emplace ends any earlier ScopedEnv before it makes the new one.
    m_windir.emplace("TRIVOX_WINDIR", dir().c_str());
}

DemoFamily &sharedDemoFamily()
{
    // Statics end in the reverse order of their start, and the family's end closes the
    // program-wide database: the program-wide values must start first to end after it.
    app_state();
    static DemoFamily family("demo");
    // The lambda runs once, on the first call; its result is kept only to force that run, and
    // callers never see it.
    static const bool ready = [] {
        family.open();
        family.installModule(kOneTransferDefinition);
        return family.addDemoAnnexes();
    }();
    (void)ready;
    return family;
}

} // namespace test_support
