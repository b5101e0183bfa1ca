#include "load_save_fixture.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "shell/app_state.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace loadsave_test {

void prepareFamily(const std::string &dir)
{
    famdb::createFamily(dir);
    // The installer also loads transfer definitions; one line is enough here.
    std::filesystem::create_directories(dir + "tmp");
    std::ofstream(dir + "tmp/env863.txt", std::ios::binary)
        << "|  T1 |T2||1|0|6|1|2|3|4|5|6|\r\n";
    AppState &app = app_state();
    app.gdbBase = db::openShared(dir, dir + famdb::kDatabaseName);
    app.gsSysPath = dir;
    app.gsUsuario = famdb::kAdminUser;
    app.gsUbigeo.clear();
    std::ostringstream err;
    installer::Tabload tabload(err);
    tabload.setDatabase(app.gdbBase.get());
    tabload.setSysPath(dir);
    tabload.pActualizaModulo();
    if (!famdb::addDemoAnnexes(*app.gdbBase))
        throw std::runtime_error("module tables missing: " + err.str());
}

void LoadSaveTest::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "loadsaveXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern + "/";
    prepareFamily(m_dir);
}

void LoadSaveTest::TearDown()
{
    m_ls.reset();
    m_form.reset();
    AppState &app = app_state();
    if (app.gdbBase)
        app.gdbBase->Close();
    app.gdbBase.reset();
    app.gsUsuario.clear();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

dao::Database &LoadSaveTest::db()
{
    return *app_state().gdbBase;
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
    m_form->iAccion = 0;
    return open();
}

bool LoadSaveTest::openModify(const std::string &ruc, const std::string &razon)
{
    m_ls.reset();
    m_form = std::make_unique<boxcalc::Frm863Model>();
    m_ls = std::make_unique<loadsave::Frm863LoadSave>(*m_form);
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
    Rows out;
    auto rs = db().OpenRecordset(sql, params);
    for (; !rs->EOF_(); rs->MoveNext()) {
        std::vector<std::string> row;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const dao::Value v = rs->field(i);
            row.push_back(v.isNull() ? "<null>" : v.toString());
        }
        out.push_back(row);
    }
    return out;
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
    std::vector<std::string> t;
    for (const msg::Message &m : m_script.shown())
        t.push_back(m.text);
    return t;
}

} // namespace loadsave_test
