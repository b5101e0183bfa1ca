#include "anexo_fixture.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "platform/controls/combo.h"
#include "platform/controls/maskedbox.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

QApplication &testApplication()
{
    static int argc = 1;
    static char name[] = "annex_entry_test";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

} // namespace

void AnexoTest::SetUp()
{
    testApplication();
    char pattern[] = "/tmp/annex_entry_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = std::string(pattern) + "/";
    famdb::createFamily(m_dir);
    app_state().gdbBase = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
    app_state().gsUsuario = famdb::kAdminUser;
    // The installer also loads the transfer definitions; none are needed here.
    std::filesystem::create_directories(m_dir + "tmp");
    std::ofstream(m_dir + "tmp/env863.txt", std::ios::binary).flush();
    std::ostringstream err;
    installer::Tabload tabload(err);
    tabload.setDatabase(app_state().gdbBase.get());
    tabload.setSysPath(m_dir);
    tabload.pActualizaModulo();
    ASSERT_EQ(tabload.failures(), 0) << err.str();
    m_script = std::make_unique<msg::Script>();
}

void AnexoTest::TearDown()
{
    m_script.reset();
    app_state().gdbBase->Close();
    app_state().gdbBase.reset();
    std::filesystem::remove_all(m_dir);
}

dao::Database &AnexoTest::db()
{
    return *app_state().gdbBase;
}

std::vector<std::vector<std::string>> AnexoTest::filas(const std::string &sql,
                                                       const dao::Params &params)
{
    std::vector<std::vector<std::string>> out;
    auto rs = db().OpenRecordset(sql, params);
    for (; !rs->EOF_(); rs->MoveNext()) {
        std::vector<std::string> fila;
        for (int i = 0; i < rs->fieldCount(); ++i)
            fila.push_back(rs->field(i).toString());
        out.push_back(fila);
    }
    return out;
}

int AnexoTest::cuenta(const std::string &tabla)
{
    return static_cast<int>(filas("SELECT * FROM " + tabla).size());
}

void AnexoTest::elige(controls::Combo *combo, const QString &codigo, int ancho)
{
    for (int i = 0; i < combo->ListCount(); ++i) {
        if (combo->List(i).left(ancho).trimmed() == codigo) {
            combo->setListIndex(i);
            return;
        }
    }
    ADD_FAILURE() << "no entry " << codigo.toStdString();
}

void AnexoTest::teclea(QWidget *box, const QString &texto)
{
    // A masked box takes the keys from its first position, as after a click on it.
    if (auto *mask = qobject_cast<controls::MaskEdBox *>(box)) {
        if (!mask->Mask().isEmpty() && mask->ClipText().isEmpty())
            mask->setCursorPosition(0);
    }
    QTest::keyClicks(box, texto);
}

std::vector<std::string> AnexoTest::mensajes() const
{
    std::vector<std::string> out;
    for (const msg::Message &m : m_script->shown())
        out.push_back(m.text);
    return out;
}
