/*
 * Prepares each assistant test and tears it down: SetUp makes sure the Qt application exists,
 * opens the demo family, installs the module's transfer definitions and sets app_state's
 * gsFactorDic, while TearDown closes the family and clears that value. The query helpers read
 * through the family's database, and the insert helpers seed TMPDET and TMPACTA rows that a screen
 * then loads in Form_Load.
 */
#include "assistant_fixture.h"

#include "shell/app_state.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"

void AssistantTest::SetUp()
{
    test_support::application();
    m_family.open();
    // The installer reads its transfer definitions from the work folder.
    const test_support::TabloadRun run = m_family.installModule(
        test_support::demoTransferDefinitions());
    // A failed install stops the test here with the installer's errors, before any screen reads
    // missing tables.
    ASSERT_EQ(run.failures, 0) << run.errors;
    app_state().gsFactorDic = "157.506072";
}

void AssistantTest::TearDown()
{
    m_family.close();
    // Cleared so no later test inherits this test's value.
    app_state().gsFactorDic.clear();
}

dao::Database &AssistantTest::db()
{
    return m_family.db();
}

std::vector<std::map<std::string, std::string>> AssistantTest::rows(const std::string &sql,
                                                                    const dao::Params &params)
{
    return test_support::namedRows(db(), sql, params);
}

int AssistantTest::count(const std::string &sql, const dao::Params &params)
{
    // Counts by reading every row, which is enough for the small test tables.
    return static_cast<int>(rows(sql, params).size());
}

void AssistantTest::addDet(const std::string &ruc, const std::string &casilla,
                           const std::string &valor)
{
    db().Execute("INSERT INTO TMPDET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                 " idcasilla, cnumero) VALUES (6, ?, '2003', '0863', ?, ?, '01', '000000')",
                 {dao::Value(ruc), dao::Value(casilla), dao::Value(valor)});
}

void AssistantTest::addTmpActa(const std::string &perPag, const std::string &tipo,
                               const std::string &saluti, const std::string &compen,
                               const std::string &otrcre, const std::string &pagoR)
{
    // Empty arguments are inserted as null rather than as empty text; factor is always inserted as
    // 1.
    auto text = [](const std::string &s) { return s.empty() ? dao::Value() : dao::Value(s); };
    db().Execute("INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r, tipo_asist,"
                 " factor) VALUES (?, ?, ?, ?, ?, ?, 1)",
                 {dao::Value(perPag), text(saluti), text(compen), text(otrcre), text(pagoR),
                  dao::Value(tipo)});
}
