/*
 * Each test gets the demo family opened, with the module definition installed and the demo annexes
 * added. The open helpers drop the previous engine, build a new Frm863Model and Frm863LoadSave,
 * set the mode members for new, modify or sent, and run Form_Load. The query helpers read the
 * family database back as text for the checks.
 */
#include "load_save_fixture.h"

#include "shell/app_state.h"

namespace loadsave_test {

void LoadSaveTest::SetUp()
{
    m_family.open();
    // gsUbigeo is application-wide, so it is emptied to keep a value from an earlier test out of
    // this one.
    app_state().gsUbigeo.clear();
    const test_support::TabloadRun run = m_family.installModule(
        test_support::kOneTransferDefinition);
    // The install's errors are only reported if adding the annexes then fails.
    ASSERT_TRUE(m_family.addDemoAnnexes()) << "module tables missing: " << run.errors;
}

void LoadSaveTest::TearDown()
{
    // The engine is built on *m_form, so it is dropped first and never outlives the form it was
    // given. The open helpers keep the same order.
    m_ls.reset();
    m_form.reset();
    m_family.close();
}

dao::Database &LoadSaveTest::db()
{
    return m_family.db();
}

bool LoadSaveTest::open()
{
    return m_ls->Form_Load();
}

bool LoadSaveTest::openNew()
{
    m_ls.reset();
    m_form = std::make_unique<boxcalc::Frm863Model>();
    m_ls = std::make_unique<loadsave::Frm863LoadSave>(*m_form);
    // iAccion 0 is the mode this helper opens as new.
    m_form->iAccion = 0;
    return open();
}

bool LoadSaveTest::openModify(const std::string &ruc, const std::string &razon)
{
    m_ls.reset();
    m_form = std::make_unique<boxcalc::Frm863Model>();
    m_ls = std::make_unique<loadsave::Frm863LoadSave>(*m_form);
    // Mode 1 with a RUC opens a stored return; the display name goes on the engine, not the form.
    m_form->iAccion = 1;
    m_form->sRuc = ruc;
    m_ls->sRazon = razon;
    return open();
}

bool LoadSaveTest::openSent(const std::string &ruc, const std::string &correl,
                            const std::string &numControl, const std::string &norden)
{
    m_ls.reset();
    m_form = std::make_unique<boxcalc::Frm863Model>();
    m_ls = std::make_unique<loadsave::Frm863LoadSave>(*m_form);
    // A sent return is mode 1 with bHistorico set. sCorrel picks which stored copy loads, and the
    // control and order numbers go on the engine.
    m_form->iAccion = 1;
    m_form->bHistorico = true;
    m_form->sRuc = ruc;
    m_form->sCorrel = correl;
    m_ls->sRazon = "RAZON";
    m_ls->sNumControl = numControl;
    m_ls->sNorden = norden;
    return open();
}

Rows LoadSaveTest::rows(const std::string &sql, const dao::Params &params)
{
    return test_support::rows(db(), sql, params);
}

std::string LoadSaveTest::one(const std::string &sql, const dao::Params &params)
{
    const Rows r = rows(sql, params);
    return r.empty() ? "<none>" : r.front().front();
}

int LoadSaveTest::count(const std::string &sql, const dao::Params &params)
{
    return static_cast<int>(rows(sql, params).size());
}

std::vector<std::string> LoadSaveTest::texts() const
{
    return test_support::shownTexts(m_script);
}

} // namespace loadsave_test
