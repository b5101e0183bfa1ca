#include "assistant_fixture.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "shell/app_state.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <sstream>

QApplication &testApplication()
{
    static int argc = 1;
    static char name[] = "assistants_test";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

void AssistantTest::SetUp()
{
    testApplication();
    unsetenv("TRIVOX_DBUSER");
    unsetenv("TRIVOX_DBPASSWORD");
    char pattern[] = "/tmp/assistants_testXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = std::string(pattern) + "/";
    famdb::createFamily(m_dir);
    app_state().gdbBase = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
    app_state().gsUsuario = famdb::kAdminUser;
    // The installer reads its transfer definitions from the work folder.
    std::filesystem::copy_file(std::string(RENTFORM_SOURCE_DIR) + "/installer/demo/env863.txt",
                               m_dir + "tmp/env863.txt",
                               std::filesystem::copy_options::overwrite_existing);
    std::ostringstream err;
    installer::Tabload tabload(err);
    tabload.setDatabase(app_state().gdbBase.get());
    tabload.setSysPath(m_dir);
    tabload.pActualizaModulo();
    ASSERT_EQ(tabload.failures(), 0) << err.str();
    app_state().gsFactorDic = "157.506072";
}

void AssistantTest::TearDown()
{
    if (app_state().gdbBase)
        app_state().gdbBase->Close();
    app_state().gdbBase.reset();
    app_state().gsUsuario.clear();
    app_state().gsFactorDic.clear();
    std::filesystem::remove_all(m_dir);
}

dao::Database &AssistantTest::db()
{
    return *app_state().gdbBase;
}

std::vector<std::map<std::string, std::string>> AssistantTest::rows(const std::string &sql,
                                                                    const dao::Params &params)
{
    std::vector<std::map<std::string, std::string>> out;
    auto rs = db().OpenRecordset(sql, params);
    for (; !rs->EOF_(); rs->MoveNext()) {
        std::map<std::string, std::string> row;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const dao::Value v = rs->field(i);
            row[rs->fieldName(i)] = v.isNull() ? "<null>" : v.toString();
        }
        out.push_back(row);
    }
    return out;
}

int AssistantTest::count(const std::string &sql, const dao::Params &params)
{
    return static_cast<int>(rows(sql, params).size());
}

void AssistantTest::addDet(const std::string &ruc, const std::string &casilla,
                           const std::string &valor)
{
    db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                 " idcasilla, cnumero) VALUES (6, ?, '2003', '0863', ?, ?, '01', '000000')",
                 {dao::Value(ruc), dao::Value(casilla), dao::Value(valor)});
}

void AssistantTest::addTmpActa(const std::string &perPag, const std::string &tipo,
                               const std::string &saluti, const std::string &compen,
                               const std::string &otrcre, const std::string &pagoR)
{
    auto text = [](const std::string &s) { return s.empty() ? dao::Value() : dao::Value(s); };
    db().Execute("INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r, tipo_asist,"
                 " factor) VALUES (?, ?, ?, ?, ?, ?, 1)",
                 {dao::Value(perPag), text(saluti), text(compen), text(otrcre), text(pagoR),
                  dao::Value(tipo)});
}
