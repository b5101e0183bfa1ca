#include "frm863_fixture.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/controls/vb.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pages_test {

QApplication &testApplication()
{
    static int argc = 1;
    static char name[] = "return_form_pages_test";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

void Frm863Test::SetUp()
{
    testApplication();
    std::string pattern = (std::filesystem::temp_directory_path() / "frm863XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern + "/";
    famdb::createFamily(m_dir);
    std::filesystem::create_directories(m_dir + "tmp");
    std::ofstream(m_dir + "tmp/env863.txt", std::ios::binary)
        << "|  T1 |T2||1|0|6|1|2|3|4|5|6|\r\n";
    AppState &app = app_state();
    app.gdbBase = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
    app.gsSysPath = m_dir;
    app.gsBaseDatos = m_dir + famdb::kDatabaseName;
    app.gsUsuario = famdb::kAdminUser;
    app.gsUbigeo.clear();
    app.giOpcion = 0;
    std::ostringstream err;
    installer::Tabload tabload(err);
    tabload.setDatabase(app.gdbBase.get());
    tabload.setSysPath(m_dir);
    tabload.pActualizaModulo();
    ASSERT_TRUE(famdb::addDemoAnnexes(*app.gdbBase)) << err.str();
}

void Frm863Test::TearDown()
{
    if (m_form)
        m_form->close();
    m_form.reset();
    AppState &app = app_state();
    if (app.gdbBase)
        app.gdbBase->Close();
    app.gdbBase.reset();
    app.gsUsuario.clear();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

Frm863 &Frm863Test::abre(const DatosDeclaracion &datos)
{
    if (m_form)
        m_form->close();
    m_form = std::make_unique<Frm863>();
    m_form->setDatos(datos);
    m_form->show();
    m_form->activateWindow();
    (void)QTest::qWaitForWindowActive(m_form.get());
    QApplication::processEvents();
    return *m_form;
}

Frm863 &Frm863Test::abreNueva()
{
    app_state().giOpcion = 0;
    return abre(DatosDeclaracion());
}

Frm863 &Frm863Test::abreModificar(const std::string &ruc, const std::string &razon)
{
    app_state().giOpcion = 1;
    DatosDeclaracion d;
    d.iAccion = 1;
    d.sRuc = ruc;
    d.sRazon = razon;
    return abre(d);
}

controls::TextBox *Frm863Test::casilla(int n) const
{
    return m_form->TxtValor->item(n);
}

QString Frm863Test::textoCasilla(int n) const
{
    return casilla(n)->text();
}

void Frm863Test::entra(int n)
{
    // The pages that hold the box come to the front first, as the user's clicks would.
    for (QWidget *w = casilla(n)->parentWidget(); w; w = w->parentWidget()) {
        auto *strip = qobject_cast<controls::TabStrip *>(w);
        for (int i = 0; strip && i < strip->Tabs(); ++i) {
            if (strip->widget(i)->isAncestorOf(casilla(n)) && strip->Tab() != i)
                strip->setTab(i);
        }
    }
    casilla(n)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void Frm863Test::clicPestana(int pagina)
{
    QTabBar *barra = m_form->SSTab1->tabBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(pagina).center());
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

std::vector<std::string> Frm863Test::mensajes() const
{
    std::vector<std::string> textos;
    for (const msg::Message &m : m_script.shown())
        textos.push_back(m.text);
    return textos;
}

} // namespace pages_test
