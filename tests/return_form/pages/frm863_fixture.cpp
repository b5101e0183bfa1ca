/*
 * Builds the return form for tests on the demo family and drives it as a user would. SetUp opens
 * the family's database, points the app state at it, and installs the module and demo annexes.
 * Each opening helper closes any earlier form, loads the declaration data, shows the form and
 * waits for it to be the active window. The other helpers reach boxes by number through TxtValor,
 * pick taxpayers and tabs by keyboard and mouse, and read back messages, stored CAB, DET and ACTA
 * rows, and control states. TearDown closes the form before it drops dispatched screens and closes
 * the family.
 */
#include "frm863_fixture.h"

#include "famdb/famdb.h"
#include "platform/controls/combo.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "shell/app_state.h"
#include "tests/support/dispatched_screens.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

#include <set>

namespace pages_test {

void Frm863Test::SetUp()
{
    test_support::application();
    m_family.open();
    AppState &app = app_state();
    app.gsBaseDatos = m_family.dir() + famdb::kDatabaseName;
    app.gsUbigeo.clear();
    app.giOpcion = 0;
    const test_support::TabloadRun run = m_family.installModule(
        test_support::kOneTransferDefinition);
    // When adding the annexes fails, the message prints the module install's errors.
    ASSERT_TRUE(m_family.addDemoAnnexes()) << run.errors;
}

void Frm863Test::TearDown()
{
    // The form is closed while it still exists, and its dispatched screens are dropped before the
    // family's database closes under them.
    if (m_form)
        m_form->close();
    m_form.reset();
    test_support::dropDispatchedScreens();
    m_family.close();
}

Frm863 &Frm863Test::abre(const DatosDeclaracion &datos)
{
    if (m_form)
        m_form->close();
    m_form = std::make_unique<Frm863>();
    m_form->setDatos(datos);
    m_form->show();
    m_form->activateWindow();
    // This is an EXPECT, not an ASSERT, so the form is returned even when activation fails.
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get())) << "the return form was not activated";
    QApplication::processEvents();
    return *m_form;
}

Frm863 &Frm863Test::abreNueva()
{
    app_state().giOpcion = 0;
    return abre(DatosDeclaracion());
}

int Frm863Test::indiceRuc(const char *ruc) const
{
    const controls::Combo *combo = m_form->CmbRuc;
    int indice = -1;
    // The loop keeps the last match, so if items 3 and 5 both start with the ruc, 5 is returned.
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(QString::fromLatin1(ruc)))
            indice = i;
    }
    return indice;
}

int Frm863Test::eligeRuc(const char *ruc)
{
    controls::Combo *combo = m_form->CmbRuc;
    const int indice = indiceRuc(ruc);
    if (indice < 0)
        return indice;
    combo->setFocus();
    // The index is set one above the entry so that a Down key press, rather than a direct set,
    // moves onto it.
    combo->setCurrentIndex(indice - 1);
    QTest::keyClick(combo, Qt::Key_Down);
    processEvents();
    return indice;
}

Frm863 &Frm863Test::abreModificar(const std::string &ruc, const std::string &razon)
{
    // Modify mode sets both giOpcion and the data's iAccion to 1, while abreNueva sets giOpcion to
    // 0.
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

void Frm863Test::alFrente(QWidget *control)
{
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        auto *strip = qobject_cast<controls::TabStrip *>(w);
        // Every ancestor is checked, so each level of nested tab strips brings its holding page to
        // the front.
        for (int i = 0; strip && i < strip->Tabs(); ++i) {
            if (strip->widget(i)->isAncestorOf(control) && strip->Tab() != i)
                strip->setTab(i);
        }
    }
}

void Frm863Test::entra(int n)
{
    // The pages that hold the box come to the front first, as the user's clicks would.
    alFrente(casilla(n));
    casilla(n)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

void processEvents()
{
    // Ten passes let events posted by the handlers of earlier events run as well.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

void Frm863Test::clicPestana(int pagina)
{
    QTabBar *barra = m_form->SSTab1->tabBar();
    // Clicking the centre of the tab's rectangle runs the tab bar's own click handling.
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(pagina).center());
    processEvents();
}

std::vector<std::string> Frm863Test::mensajes() const
{
    return test_support::shownTexts(m_script);
}

test_support::Rows Frm863Test::filas(const std::string &ruc) const
{
    test_support::Rows r;
    // The rows come in CAB, DET, ACTA order, each table sorted by its first six columns.
    for (const char *t : {"CAB", "DET", "ACTA"}) {
        for (auto &f : test_support::rows(*app_state().gdbBase,
                                          std::string("SELECT * FROM ") + t
                                              + " WHERE doc_id_d=? ORDER BY 1,2,3,4,5,6",
                                          {dao::Value(ruc)}))
            r.push_back(f);
    }
    return r;
}

std::map<int, std::string> Frm863Test::estadoCasillas() const
{
    std::map<int, std::string> estados;
    for (int n : boxcalc::Frm863Model::aCasillas()) {
        const controls::TextBox *t = casilla(n);
        std::string e = t->isEnabled() ? "open" : "closed";
        if (t->isReadOnly())
            e += " locked";
        if (t->isHidden())
            e += " hidden";
        if (!(t->focusPolicy() & Qt::TabFocus))
            e += " no-tab";
        // The box's Base colour is added as #rrggbb after the state words.
        e += " " + t->palette().color(QPalette::Active, QPalette::Base).name().toStdString();
        estados[n] = e;
    }
    return estados;
}

std::map<std::string, std::string> Frm863Test::estadoCampos() const
{
    std::set<const QWidget *> casillas;
    for (int n : boxcalc::Frm863Model::boxNumbers())
        casillas.insert(casilla(n));
    std::map<std::string, std::string> estados;
    for (const QWidget *w : m_form->findChildren<QWidget *>()) {
        const std::string nombre = w->objectName().toStdString();
        // Unnamed widgets, Qt's internal "qt_" ones and the numbered boxes are skipped.
        if (nombre.empty() || nombre.rfind("qt_", 0) == 0 || casillas.count(w))
            continue;
        std::string clave = nombre;
        // Repeated names get suffixes, so a second "Label1" becomes "Label1#2" and a third
        // "Label1#3".
        for (int i = 2; estados.count(clave); ++i)
            clave = nombre + "#" + std::to_string(i);
        // WA_ForceDisabled and isHidden reflect the widget's own setting, not a disabled or hidden
        // parent.
        std::string e = w->testAttribute(Qt::WA_ForceDisabled) ? "closed" : "open";
        if (w->isHidden())
            e += " hidden";
        estados[clave] = e;
    }
    return estados;
}

} // namespace pages_test
