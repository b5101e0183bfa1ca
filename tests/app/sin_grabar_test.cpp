// What the clerk does not save is not stored: the box assistants worked through the real screens,
// then Salir with No, a new return never saved, or Grabar; and a stored detail that disagrees
// with its stored box.

#include "annex_entry/frmasiscasillasef.h"
#include "annex_entry/frmasiscasillasefing.h"
#include "annex_entry/frmdetvehiculos.h"
#include "annex_entry/frmfideicomiso.h"
#include "annex_entry/frminverextranjero.h"
#include "annex_entry/frmnodomic.h"
#include "annex_entry/frmperdidaejercant.h"
#include "annex_entry/frmretdistribucionutil.h"
#include "app/pantallas.h"
#include "tests/app/pantallas_registradas.h"
#include "famdb/famdb.h"
#include "platform/controls/barradeestadozrv.h"
#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/formadepagozrv.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/msg/msgbox.h"
#include "return_form/pages/frm863.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/shared_helpers.h"
#include "tests/support/case_name.h"
#include "tests/support/demo_family.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Filas = test_support::Rows;

const char *const kPreguntaGrabar
    = "¿La declaración ha sido modificada, desea guardar los cambios?";
const char *const kRazon = "INDUSTRIAS ANDINAS DEL SUR S.A.";

void processEvents()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// A step that opens a modal screen ends by its own deadline: a screen still open then (one
// whose store failed stays open) fails the case under the step's name and is closed, so the
// run goes on instead of hanging.
class PlazoModal {
public:
    PlazoModal(std::string paso, const QWidget *retorno) : m_paso(std::move(paso))
    {
        m_reloj.setSingleShot(true);
        QObject::connect(&m_reloj, &QTimer::timeout, [this, retorno] {
            for (int i = 0; i < 10; ++i) {
                auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!d || d == retorno)
                    return;
                ADD_FAILURE() << m_paso << ": \"" << d->windowTitle().toStdString()
                              << "\" still open at the step's deadline";
                d->done(0);
                d->hide();
                QApplication::processEvents();
            }
        });
        m_reloj.start(std::chrono::seconds(30));
    }

private:
    std::string m_paso;
    QTimer m_reloj;
};

controls::CommandButton *boton(QWidget *pantalla, const QString &titulo)
{
    for (auto *b : pantalla->findChildren<controls::CommandButton *>()) {
        if (b->text() == titulo && b->isVisible())
            return b;
    }
    return nullptr;
}

// Every row of every table of the database, the working copies apart or alone.
std::map<std::string, Filas> tablas(dao::Database &base, bool copias)
{
    std::map<std::string, Filas> filas;
    const Filas nombres = test_support::rows(
        base, std::string("SELECT name FROM sqlite_master WHERE type = 'table' AND upper(name) ")
                  + (copias ? "" : "NOT ") + "LIKE 'TMP%' ORDER BY name");
    for (const auto &n : nombres) {
        Filas &f = filas[n[0]];
        f = test_support::rows(base, "SELECT * FROM \"" + n[0] + "\"");
        std::sort(f.begin(), f.end());
    }
    return filas;
}

// The stored amount of a box of the demo's unsent return; "" without a row.
std::string det(dao::Database &base, const std::string &ruc, const std::string &casilla)
{
    const Filas f = test_support::rows(base,
                                       "SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla=?",
                                       {dao::Value(ruc), dao::Value(casilla)});
    return f.empty() ? "" : f[0][0];
}

double suma(dao::Database &base, const std::string &sql, const std::string &ruc)
{
    const Filas f = test_support::rows(base, sql, {dao::Value(ruc)});
    return f.empty() || f[0][0] == "<null>" ? 0 : std::stod(f[0][0]);
}

// Brings the pages that hold `control` to the front, from code or by the clerk's clicks on
// their tabs (a page whose list is bound as the clerk turns to it).
void alFrente(QWidget *control, bool comoElUsuario)
{
    std::vector<std::pair<controls::TabStrip *, int>> paginas;
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        auto *strip = qobject_cast<controls::TabStrip *>(w);
        for (int i = 0; strip && i < strip->Tabs(); ++i) {
            if (strip->widget(i)->isAncestorOf(control))
                paginas.emplace_back(strip, i);
        }
    }
    // The outer page first: a tab of a hidden page takes no click.
    for (auto p = paginas.rbegin(); p != paginas.rend(); ++p) {
        auto [strip, i] = *p;
        if (strip->Tab() == i)
            continue;
        if (comoElUsuario)
            strip->tabBar()->setCurrentIndex(i);
        else
            strip->setTab(i);
        processEvents();
    }
}

class SinGrabarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::application();
        app_test::pantallasRegistradas();
        m_familia.open();
        AppState &app = app_state();
        app.gsBaseDatos = m_familia.dir() + famdb::kDatabaseName;
        app.gsUbigeo.clear();
        const test_support::TabloadRun run = m_familia.installModule(
            test_support::kOneTransferDefinition);
        ASSERT_TRUE(m_familia.addDemoAnnexes()) << run.errors;
    }

    void TearDown() override
    {
        if (m_form)
            m_form->close();
        m_form.reset();
        m_familia.close();
    }

    dao::Database &base() { return *app_state().gdbBase; }

    Frm863 &abre(const DatosDeclaracion &datos)
    {
        if (m_form)
            m_form->close();
        app_state().giOpcion = datos.iAccion;
        m_form = std::make_unique<Frm863>();
        m_form->setDatos(datos);
        m_form->show();
        m_form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        processEvents();
        return *m_form;
    }

    Frm863 &abreDemo()
    {
        DatosDeclaracion d;
        d.iAccion = 1;
        d.sRuc = famdb::kRucUnsent;
        d.sRazon = kRazon;
        return abre(d);
    }

    QString caja(int n) const { return m_form->TxtValor->item(n)->text(); }

    static void muestra(QWidget *control) { alFrente(control, false); }

    // Enter in box n opens its assistant; `monto` goes into the cell the assistant puts the
    // focus in, and Aceptar closes it. The box then shows `total`, unless that is null.
    void asistente(int n, const char *monto, const QString &total)
    {
        SCOPED_TRACE(n);
        controls::TextBox *box = m_form->TxtValor->item(n);
        muestra(box);
        box->setFocus(Qt::MouseFocusReason);
        processEvents();
        bool abierto = false;
        QTimer sondeo;
        sondeo.setInterval(0);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || abierto || w == m_form.get())
                return;
            abierto = true;
            sondeo.stop();
            processEvents();
            auto *celda = qobject_cast<controls::TextBox *>(QApplication::focusWidget());
            EXPECT_NE(celda, nullptr);
            if (celda) {
                QTest::keyClicks(celda, QString::fromLatin1(monto));
                QTest::keyClick(celda, Qt::Key_Tab);
                processEvents();
            }
            controls::CommandButton *aceptar = boton(w, QStringLiteral("&Aceptar"));
            EXPECT_NE(aceptar, nullptr);
            if (aceptar)
                aceptar->click();
            else
                w->close();
        });
        sondeo.start();
        const PlazoModal plazo("the assistant of box " + std::to_string(n), m_form.get());
        QTest::keyClick(box, Qt::Key_Return);
        processEvents();
        sondeo.stop();
        EXPECT_TRUE(abierto) << "no assistant opened";
        if (!total.isNull()) {
            EXPECT_EQ(caja(n), total);
        }
    }

    // The four assistants of the demo's boxes, as the clerk tries them.
    void cuatroAsistentes()
    {
        asistente(103, "5000", QStringLiteral("5,000"));
        EXPECT_EQ(caja(113), QStringLiteral("28,350"));
        asistente(105, "2000", QStringLiteral("(2,000)"));
        asistente(317, "40000", QStringLiteral("40,000"));
        asistente(328, "10000", QStringLiteral("(10,000)"));
    }

    // The clerk's choice in the taxpayer list of a new return.
    void elige(const char *ruc)
    {
        SCOPED_TRACE(ruc);
        controls::Combo *combo = m_form->CmbRuc;
        int indice = -1;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(QString::fromLatin1(ruc)))
                indice = i;
        }
        ASSERT_GE(indice, 0);
        ASSERT_GE(combo->count(), 2);
        muestra(combo);
        combo->setFocus();
        const bool primero = indice == 0;
        combo->setCurrentIndex(primero ? 1 : indice - 1);
        QTest::keyClick(combo, primero ? Qt::Key_Up : Qt::Key_Down);
        processEvents();
        ASSERT_EQ(combo->currentIndex(), indice);
    }

    void grabar()
    {
        m_form->CmdGrabar->click();
        processEvents();
    }

    // The focus back in the taxpayer list of the identification page, no message shown yet.
    void vuelveALaLista()
    {
        m_form->SSTab1->setTab(0);
        m_form->SSTab2->setTab(0);
        m_form->CmbRuc->setFocus(Qt::MouseFocusReason);
        processEvents();
        m_script.clear();
    }

    // The clerk's typing in a field, over what it held.
    void teclea(controls::TextBox *campo, const char *texto)
    {
        alFrente(campo, false);
        campo->setFocus(Qt::MouseFocusReason);
        campo->selectAll();
        QTest::keyClicks(campo, QString::fromLatin1(texto));
        processEvents();
    }

    // A cheque of the first bank in the list, with its number.
    void pagaConCheque(const char *numero)
    {
        controls::FormaDePagoZRV *pago = m_form->FormaDePagoZRV1;
        alFrente(pago, true);
        pago->optCheque()->click();
        processEvents();
        pago->cboBanco()->setFocus();
        QTest::keyClick(pago->cboBanco(), Qt::Key_Down);
        processEvents();
        teclea(pago->txtCheque(), numero);
        ASSERT_EQ(m_form->model().FormaDePagoZRV1().formapago, "C");
        ASSERT_NE(m_form->model().FormaDePagoZRV1().banco, "");
    }

    // A stored return opened again: each box that totals a detail equals its stored detail,
    // or the opening would show the detail's total and mark the return changed.
    void cuadra(const char *ruc)
    {
        SCOPED_TRACE(ruc);
        DatosDeclaracion d;
        d.iAccion = 1;
        d.sRuc = ruc;
        d.sRazon = "CONTRIBUYENTE";
        abre(d);
        EXPECT_FALSE(m_form->model().AlgunCambio);
        m_form->close();
        m_form.reset();
    }

    // The prior-year losses' sub-page, as the clerk brings it up.
    void paginaPerdidas()
    {
        m_form->SSTab1->setTab(5);
        processEvents();
        ASSERT_TRUE(m_form->model().tabVisible("SSTab4", 2));
        m_form->SSTab4->tabBar()->setCurrentIndex(2);
        processEvents();
    }

    // A prior-year loss entered through its list's entry screen (the loss in box 108 shows
    // the list).
    void anotaPerdida(const char *anho, const char *importe)
    {
        m_form->model().setText(108, "(1,000)");
        ASSERT_NO_FATAL_FAILURE(paginaPerdidas());
        bool abierto = false;
        QTimer sondeo;
        sondeo.setInterval(0);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            auto *f = qobject_cast<anexo::frmPerdidaEjercAnt *>(QApplication::activeModalWidget());
            if (!f || abierto)
                return;
            abierto = true;
            sondeo.stop();
            f->MkeAnho->setFocus();
            f->MkeAnho->setCursorPosition(0);
            QTest::keyClicks(f->MkeAnho, QString::fromLatin1(anho));
            f->txtImporte->setFocus();
            QTest::keyClicks(f->txtImporte, QString::fromLatin1(importe));
            f->cmdAccion(0)->click();
        });
        sondeo.start();
        const PlazoModal plazo("the loss entry", m_form.get());
        m_form->cmdPerdida->item(0)->click();
        processEvents();
        sondeo.stop();
        ASSERT_TRUE(abierto) << "no loss entry opened";
    }

    void salir(msg::Answer respuesta)
    {
        m_script.clear();
        m_script.answer(respuesta);
        m_form->CmdCancelar->click();
        processEvents();
        const std::vector<std::string> textos = test_support::shownTexts(m_script);
        ASSERT_FALSE(textos.empty());
        EXPECT_EQ(textos.front(), kPreguntaGrabar);
        EXPECT_FALSE(m_form->isVisible());
    }

    test_support::DemoFamily m_familia{"sin_grabar"};
    msg::Script m_script;
    std::unique_ptr<Frm863> m_form;
};

TEST_F(SinGrabarTest, EveryAssistantsAceptarThenSalirNoLeavesEveryStoredTableAsItWas)
{
    const auto antes = tablas(base(), false);
    abreDemo();
    ASSERT_EQ(caja(103), QStringLiteral("0"));
    ASSERT_EQ(caja(330), QStringLiteral("415,000"));
    cuatroAsistentes();
    salir(msg::Answer::No);
    EXPECT_EQ(tablas(base(), false), antes);

    // Opened again, the return is the stored one, working copies included.
    abreDemo();
    EXPECT_EQ(caja(103), QStringLiteral("0"));
    EXPECT_EQ(caja(317), QStringLiteral("0"));
    EXPECT_EQ(caja(330), QStringLiteral("415,000"));
    EXPECT_EQ(caja(113), QStringLiteral("27,000"));
    EXPECT_FALSE(m_form->model().AlgunCambio);
    for (const char *copia : {"TMPDET", "TMPF863MOV_IME", "TMPF863MOVDA_IME"}) {
        EXPECT_TRUE(test_support::rows(base(),
                                       std::string("SELECT * FROM ") + copia + " WHERE doc_id_d=?",
                                       {dao::Value(famdb::kRucUnsent)})
                        .empty())
            << copia;
    }
}

TEST_F(SinGrabarTest, GrabarStoresEachBoxBesideTheDetailItTotals)
{
    const std::string ruc = famdb::kRucUnsent;
    abreDemo();
    cuatroAsistentes();
    const QString impuesto = caja(113);
    salir(msg::Answer::Yes);

    dao::Database &b = base();
    EXPECT_EQ(det(b, ruc, "103"), "5000");
    EXPECT_EQ(suma(b,
                   "SELECT sum(i_valor) FROM DET WHERE doc_id_d=? AND casilla BETWEEN '520'"
                   " AND '545'",
                   ruc),
              5000);
    EXPECT_EQ(suma(b,
                   "SELECT sum(i_valor) FROM DET WHERE doc_id_d=? AND casilla BETWEEN '546'"
                   " AND '552'",
                   ruc),
              2000);
    EXPECT_EQ(det(b, ruc, "317"), "40000");
    EXPECT_EQ(suma(b, "SELECT sum(SaldoFin) FROM F863MOV_IME WHERE doc_id_d=? AND casilla='317'",
                   ruc),
              40000);
    EXPECT_EQ(det(b, ruc, "318"), "40000");
    EXPECT_EQ(suma(b,
                   "SELECT sum(SaldoFin) FROM F863MOVDA_IME WHERE doc_id_d=?"
                   " AND casilla='328'",
                   ruc),
              10000);
    EXPECT_EQ(det(b, ruc, "555"), "10000");
    EXPECT_EQ(det(b, ruc, "330"), "445000");
    EXPECT_EQ(det(b, ruc, "110"), "103000");
    EXPECT_EQ(impuesto, QStringLiteral("27,810"));
    EXPECT_EQ(det(b, ruc, "113"), "27810");

    // Opened again it shows what is stored, and a second Grabar changes nothing.
    const auto guardadas = tablas(b, false);
    abreDemo();
    EXPECT_FALSE(m_form->model().AlgunCambio);
    EXPECT_EQ(caja(113), impuesto);
    m_form->CmdGrabar->click();
    processEvents();
    auto despues = tablas(b, false);
    // The header carries the day of the save.
    despues.erase("CAB");
    auto esperadas = guardadas;
    esperadas.erase("CAB");
    EXPECT_EQ(despues, esperadas);
}

TEST_F(SinGrabarTest, ANewReturnNeverSavedLeavesNoRowAnywhere)
{
    const auto antes = tablas(base(), false);
    abre(DatosDeclaracion());
    controls::Combo *combo = m_form->CmbRuc;
    int indice = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(QString::fromLatin1(famdb::kRucOtherUser)))
            indice = i;
    }
    ASSERT_GE(indice, 0);
    combo->setFocus();
    combo->setCurrentIndex(indice - 1);
    QTest::keyClick(combo, Qt::Key_Down);
    processEvents();
    ASSERT_EQ(m_form->model().sRuc, famdb::kRucOtherUser);
    asistente(317, "40000", QStringLiteral("40,000"));
    asistente(103, "5000", QStringLiteral("5,000"));
    asistente(128, "5000", QString());
    EXPECT_NE(caja(128), QStringLiteral("0"));
    salir(msg::Answer::No);
    EXPECT_EQ(tablas(base(), false), antes);
}

// A prior-year loss entered through its screen stays in the working copy: Salir with No
// stores nothing, Grabar stores it.
TEST_F(SinGrabarTest, ALossEnteredThenSalirNoIsNotStoredAndGrabarStoresIt)
{
    const std::string ruc = famdb::kRucUnsent;
    const auto antes = tablas(base(), false);
    for (msg::Answer respuesta : {msg::Answer::No, msg::Answer::Yes}) {
        SCOPED_TRACE(respuesta == msg::Answer::No ? "No" : "Yes");
        abreDemo();
        anotaPerdida("2001", "5000");
        EXPECT_EQ(test_support::rows(base(),
                                     "SELECT Anho, Importe FROM TMPF863PTCEA"
                                     " WHERE doc_id_d=?",
                                     {dao::Value(ruc)}),
                  (Filas{{"2001", "5000"}}));
        salir(respuesta);
        if (respuesta == msg::Answer::No) {
            EXPECT_EQ(tablas(base(), false), antes);
        }
    }
    EXPECT_EQ(test_support::rows(base(),
                                 "SELECT Anho, Importe, length(cnumero) FROM F863PTCEA"
                                 " WHERE doc_id_d=?",
                                 {dao::Value(ruc)}),
              (Filas{{"2001", "5000", "6"}}));
}

// A stored loss deleted with Eliminar leaves the working copy only: Salir with No keeps the
// stored row, Grabar removes it.
TEST_F(SinGrabarTest, ALossDeletedThenSalirNoIsStillStoredAndGrabarRemovesIt)
{
    const std::string ruc = famdb::kRucUnsent;
    dao::Database &b = base();
    b.Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
              " idcasilla, cnumero) VALUES (6, ?, '2003', '0863', '108', '-5000', '01', '000000')",
              {dao::Value(ruc)});
    b.Execute("INSERT INTO F863PTCEA (tip_doc_d, doc_id_d, periodo, formulario, Anho, Importe,"
              " cnumero) VALUES (6, ?, '2003', '0863', '2001', '5000', '000000')",
              {dao::Value(ruc)});
    const auto antes = tablas(b, false);
    const std::string perdidas = "SELECT Anho, Importe FROM F863PTCEA WHERE doc_id_d=?";
    for (msg::Answer respuesta : {msg::Answer::No, msg::Answer::Yes}) {
        SCOPED_TRACE(respuesta == msg::Answer::No ? "No" : "Yes");
        abreDemo();
        ASSERT_NO_FATAL_FAILURE(paginaPerdidas());
        m_form->dtaPerdidaTributaria->setCurrentRow(0);
        processEvents();
        m_script.clear();
        m_script.answer(msg::Answer::Yes);
        m_form->cmdPerdida->item(2)->click();
        processEvents();
        EXPECT_EQ(test_support::shownTexts(m_script),
                  std::vector<std::string>{"¿Confirma que va a eliminar?"});
        EXPECT_TRUE(
            test_support::rows(b, "SELECT * FROM TMPF863PTCEA WHERE doc_id_d=?", {dao::Value(ruc)})
                .empty());
        EXPECT_EQ(test_support::rows(b, perdidas, {dao::Value(ruc)}), (Filas{{"2001", "5000"}}));
        salir(respuesta);
        if (respuesta == msg::Answer::No) {
            EXPECT_EQ(tablas(b, false), antes);
        }
    }
    EXPECT_TRUE(test_support::rows(b, perdidas, {dao::Value(ruc)}).empty());
}

// A detail row the store refuses fails the whole Grabar: no box is stored without its
// detail, and the clerk's work is still there to store once the fault is gone.
TEST_F(SinGrabarTest, ADetailThatCannotBeStoredLeavesEveryStoredTableAsItWas)
{
    const std::string ruc = famdb::kRucUnsent;
    dao::Database &b = base();
    b.Execute("CREATE TRIGGER sin_espacio BEFORE INSERT ON F863MOV_IME"
              " BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
    const auto antes = tablas(b, false);
    abreDemo();
    cuatroAsistentes();
    m_script.clear();
    grabar();
    const std::vector<std::string> textos = test_support::shownTexts(m_script);
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_EQ(textos[0].rfind("Error Número", 0), 0u) << textos[0];
    EXPECT_EQ(tablas(b, false), antes);
    EXPECT_TRUE(m_form->model().AlgunCambio);
    EXPECT_EQ(caja(317), QStringLiteral("40,000"));

    b.Execute("DROP TRIGGER sin_espacio");
    salir(msg::Answer::Yes);
    EXPECT_EQ(det(b, ruc, "317"), "40000");
    EXPECT_EQ(suma(b, "SELECT sum(SaldoFin) FROM F863MOV_IME WHERE doc_id_d=? AND casilla='317'",
                   ruc),
              40000);
    EXPECT_EQ(det(b, ruc, "103"), "5000");
    EXPECT_EQ(det(b, ruc, "555"), "10000");
}

// A stored detail row: DET for the boxes 103 and 105, a movement for 317, 417, 328 and 428.
struct FilaDetalle {
    const char *tabla;
    const char *casilla;
    const char *monto;
};

struct DetalleDistinto {
    const char *name;
    std::vector<FilaDetalle> filas;
    std::vector<std::pair<int, const char *>> cajas;              // box, text shown
    std::vector<std::pair<const char *, const char *>> guardadas; // box, amount stored
};

// A detail that disagrees with its stored box (written by hand, or by an earlier version),
// for each box that totals a detail: the opening shows the detail's totals with every box
// that depends on them, Salir asks, and Grabar pressed at once stores what the screen shows,
// whichever pages were shown; opened again, the return asks nothing.
void PrintTo(const DetalleDistinto &c, std::ostream *os)
{
    *os << c.name;
}

class DetalleDistintoTest : public SinGrabarTest,
                            public ::testing::WithParamInterface<DetalleDistinto> {};

TEST_P(DetalleDistintoTest, IsShownAndStoredWhole)
{
    const DetalleDistinto &c = GetParam();
    const std::string ruc = famdb::kRucUnsent;
    dao::Database &b = base();
    for (const FilaDetalle &f : c.filas) {
        if (std::string(f.tabla) == "DET") {
            b.Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla,"
                      " i_valor, idcasilla, cnumero) VALUES (6, ?, '2003', '0863', ?, ?, '01',"
                      " '000000')",
                      {dao::Value(ruc), dao::Value(f.casilla), dao::Value(f.monto)});
        } else {
            b.Execute(std::string("INSERT INTO ") + f.tabla
                          + " (tip_doc_d, doc_id_d, periodo, formulario, semana, casilla,"
                            " claseact, saldoini, SaldoFin, cnumero) VALUES (6, ?, '2003',"
                            " '0863', 0, ?, '1', ?, ?, '000000')",
                      {dao::Value(ruc), dao::Value(f.casilla), dao::Value(f.monto),
                       dao::Value(f.monto)});
        }
    }
    abreDemo();
    for (const auto &[n, texto] : c.cajas)
        EXPECT_EQ(caja(n), QString::fromUtf8(texto)) << "box " << n;
    EXPECT_TRUE(m_form->model().AlgunCambio);
    grabar();
    for (const auto &[casilla, monto] : c.guardadas)
        EXPECT_EQ(det(b, ruc, casilla), monto) << "box " << casilla;

    abreDemo();
    EXPECT_FALSE(m_form->model().AlgunCambio);
}

const DetalleDistinto kDetallesDistintos[] = {
    {"103",
     {{"DET", "520", "5000"}},
     {{103, "5,000"}, {110, "105,000"}, {113, "28,350"}},
     {{"103", "5000"}, {"110", "105000"}, {"113", "28350"}}},
    {"105",
     {{"DET", "546", "2000"}},
     {{105, "(2,000)"}, {110, "98,000"}},
     {{"105", "-2000"}, {"110", "98000"}}},
    {"317",
     {{"F863MOV_IME", "317", "40000"}},
     {{317, "40,000"}, {330, "455,000"}},
     {{"317", "40000"}, {"330", "455000"}}},
    {"417", {{"F863MOV_IME", "417", "40000"}}, {{417, "40,000"}}, {{"417", "40000"}}},
    {"328",
     {{"F863MOVDA_IME", "328", "10000"}},
     {{328, "(10,000)"}, {330, "405,000"}},
     {{"328", "-10000"}, {"330", "405000"}}},
    {"428", {{"F863MOVDA_IME", "428", "10000"}}, {{428, "(10,000)"}}, {{"428", "-10000"}}},
    {"317 and 103",
     {{"F863MOV_IME", "317", "40000"}, {"DET", "520", "5000"}},
     {{317, "40,000"}, {330, "455,000"}, {103, "5,000"}, {110, "105,000"}, {113, "28,350"}},
     {{"317", "40000"}, {"330", "455000"}, {"110", "105000"}, {"113", "28350"}}},
};

INSTANTIATE_TEST_SUITE_P(EveryDetailBox, DetalleDistintoTest,
                         ::testing::ValuesIn(kDetallesDistintos), test_support::CaseName());

// A database installed by an earlier version lacks the working copies: the opening names the
// table and the installer; once the installer has run, the same return opens.
TEST_F(SinGrabarTest, ADatabaseOfAnEarlierVersionOpensAfterTheInstallerRunsAgain)
{
    base().DropTable("TMPDET");
    base().DropTable("TMPF863MOV_IME");
    const auto antes = tablas(base(), false);
    m_form = std::make_unique<Frm863>();
    DatosDeclaracion d;
    d.iAccion = 1;
    d.sRuc = famdb::kRucUnsent;
    d.sRazon = kRazon;
    m_form->setDatos(d);
    m_form->show();
    processEvents();
    const std::vector<std::string> textos = test_support::shownTexts(m_script);
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_NE(textos[0].find("TMPDET"), std::string::npos) << textos[0];
    EXPECT_NE(textos[0].find("tabload"), std::string::npos) << textos[0];
    EXPECT_FALSE(m_form->isVisible());
    m_form.reset();
    EXPECT_EQ(tablas(base(), false), antes);

    const test_support::TabloadRun run = m_familia.installModule(
        test_support::kOneTransferDefinition);
    EXPECT_EQ(run.failures, 0) << run.errors;
    m_script.clear();
    abreDemo();
    EXPECT_TRUE(m_script.shown().empty());
    EXPECT_EQ(caja(330), QStringLiteral("415,000"));
}

// What the tests below store through the assistants and lists for a taxpayer: the first item
// of 103 (box 520), the first class of 317 (box 318), and how many rows each detail table and
// the monthly payments hold.
Filas detalle(dao::Database &base, const std::string &ruc)
{
    Filas f = test_support::rows(base,
                                 "SELECT casilla, i_valor FROM DET WHERE doc_id_d=?"
                                 " AND casilla IN ('520', '318') ORDER BY casilla",
                                 {dao::Value(ruc)});
    for (const char *tabla : {"F863MOV_IME", "F863MOVDA_IME", "F863PTCEA", "F863VEHIC", "ACTA"}) {
        const Filas t = test_support::rows(base,
                                           std::string("SELECT count(*) FROM ") + tabla
                                               + " WHERE doc_id_d=?",
                                           {dao::Value(ruc)});
        f.push_back({tabla, t[0][0]});
    }
    return f;
}

const Filas kSinDetalle{{"F863MOV_IME", "0"},
                        {"F863MOVDA_IME", "0"},
                        {"F863PTCEA", "0"},
                        {"F863VEHIC", "0"},
                        {"ACTA", "0"}};

// A new return whose taxpayer the clerk changes: the detail typed for one taxpayer is never
// stored for another, nor beside boxes that no longer count it, whatever the order of the
// choices and whether the other taxpayer was saved in between.
TEST_F(SinGrabarTest, ANewReturnsDetailFollowsItsTaxpayer)
{
    const char *agro = famdb::kRucOtherUser2;
    const char *otro = famdb::kRucGuest;
    abre(DatosDeclaracion());
    elige(agro);
    asistente(103, "5000", QStringLiteral("5,000"));
    elige(otro);
    EXPECT_EQ(caja(103), QString());
    elige(agro);
    // The boxes were emptied: so was the detail that 103 counted.
    EXPECT_EQ(caja(103), QString());
    EXPECT_TRUE(test_support::rows(base(), "SELECT * FROM TMPDET").empty());
    grabar();
    EXPECT_EQ(det(base(), agro, "103"), "");
    EXPECT_EQ(detalle(base(), agro), kSinDetalle);
    m_form->close();
    m_form.reset();
    cuadra(agro);
}

TEST_F(SinGrabarTest, ANewReturnSavedThenAnotherTaxpayerChosenStoresNoDetailOfTheFirst)
{
    const char *agro = famdb::kRucOtherUser2;
    const char *otro = famdb::kRucGuest;
    abre(DatosDeclaracion());
    elige(agro);
    asistente(103, "5000", QStringLiteral("5,000"));
    asistente(317, "40000", QStringLiteral("40,000"));
    grabar();
    ASSERT_EQ(det(base(), agro, "103"), "5000");
    // The next taxpayer's boxes come from the return saved before: the boxes that total a
    // detail show the new taxpayer's, which is empty: blank, as in a form just opened.
    elige(otro);
    ASSERT_EQ(m_form->model().sRuc, otro);
    EXPECT_EQ(caja(103), QString());
    EXPECT_EQ(caja(317), QString());
    grabar();
    EXPECT_EQ(detalle(base(), otro), kSinDetalle);
    EXPECT_EQ(det(base(), otro, "103"), "");
    EXPECT_EQ(det(base(), otro, "317"), "");
    EXPECT_EQ(det(base(), agro, "318"), "40000");
    m_form->close();
    m_form.reset();
    cuadra(otro);
    cuadra(agro);
}

// The same through the asset assistant, the prior-year loss list and an annex list, and a
// choice refused because the taxpayer's return exists, which changes nothing stored.
TEST_F(SinGrabarTest, EveryWorkingCopyFollowsTheTaxpayerAndARefusedChoiceStoresNothing)
{
    const char *agro = famdb::kRucOtherUser2;
    const char *otro = famdb::kRucGuest;
    const auto antes = tablas(base(), false);
    abre(DatosDeclaracion());
    elige(agro);
    asistente(317, "40000", QStringLiteral("40,000"));
    asistente(128, "5000", QString());
    anotaPerdida("2001", "5000");
    ASSERT_EQ(test_support::rows(base(), "SELECT doc_id_d FROM TMPF863PTCEA"), (Filas{{agro}}));
    // A vehicle of the annex list, as its entry screen adds it to the working copy.
    base().Execute(
        "INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
        " cod_categ, des_placa, cnumero) VALUES (6, ?, '2003', '0863', 0, 'A2', 'XYZ-123',"
        " '000000')",
        {dao::Value(agro)});
    m_script.clear();
    elige(famdb::kRucUnsent);
    ASSERT_EQ(test_support::shownTexts(m_script),
              std::vector<std::string>{loadsave::kMsgDeclaracionExiste});
    EXPECT_EQ(tablas(base(), false), antes);
    elige(otro);
    elige(agro);
    for (const char *copia :
         {"TMPDET", "TMPF863MOV_IME", "TMPF863PTCEA", "TMPF863VEHIC", "TMPACTA"}) {
        EXPECT_TRUE(test_support::rows(base(), std::string("SELECT * FROM ") + copia).empty())
            << copia;
    }
    m_form->SSTab1->setTab(5);
    processEvents();
    EXPECT_EQ(m_form->grdVehiculos->DataSource()->rowCount(), 0);
    grabar();
    EXPECT_EQ(detalle(base(), agro), kSinDetalle);
    m_form->close();
    m_form.reset();
    cuadra(agro);
}

// A stored payment total that its stored monthly rows no longer give (a row changed by hand),
// for each kind of payment: the opening shows the rows' total and asks on Salir; saved, it
// opens as stored.
struct PagoDistinto {
    const char *name;
    const char *tipoAsist;
    const char *perPag;
    const char *saluti;
    int casilla;
    const char *mostrada;
    const char *guardada;
};

void PrintTo(const PagoDistinto &c, std::ostream *os)
{
    *os << c.name;
}

class PagoDistintoTest : public SinGrabarTest,
                         public ::testing::WithParamInterface<PagoDistinto> {};

TEST_P(PagoDistintoTest, IsShownAndStored)
{
    const PagoDistinto &c = GetParam();
    const std::string ruc = famdb::kRucUnsent;
    base().Execute("UPDATE ACTA SET saluti=? WHERE doc_id_d=? AND per_pag=? AND tipo_asist=?",
                   {dao::Value(c.saluti), dao::Value(ruc), dao::Value(c.perPag),
                    dao::Value(c.tipoAsist)});
    abreDemo();
    EXPECT_EQ(caja(c.casilla), QString::fromLatin1(c.mostrada));
    EXPECT_TRUE(m_form->model().AlgunCambio);
    salir(msg::Answer::Yes);
    EXPECT_EQ(det(base(), ruc, std::to_string(c.casilla)), c.guardada);
    m_form.reset();
    cuadra(famdb::kRucUnsent);
}

const PagoDistinto kPagosDistintos[] = {
    {"advance_payments_126", "7", "200305", "2000", 126, "(2,000)", "-2000"},
    {"payments_on_account_128", "4", "200301", "2500", 128, "(19,000)", "-19000"},
};

INSTANTIATE_TEST_SUITE_P(EachPaymentKind, PagoDistintoTest, ::testing::ValuesIn(kPagosDistintos),
                         test_support::CaseName());

// The next step on each modal screen that comes up over the return, in order; a step's click
// is queued, so a screen it opens gets its own step.
class EnPantallas {
public:
    using Paso = std::function<void(QWidget *)>;

    EnPantallas(std::vector<Paso> pasos, const QWidget *retorno) : m_pasos(std::move(pasos))
    {
        m_sondeo.setInterval(0);
        QObject::connect(&m_sondeo, &QTimer::timeout, [this, retorno] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w == retorno || w == m_ultima || m_hechos == m_pasos.size())
                return;
            m_ultima = w;
            m_pasos[m_hechos++](w);
        });
        m_sondeo.start();
    }

    std::size_t hechos() const { return m_hechos; }

private:
    std::vector<Paso> m_pasos;
    std::size_t m_hechos = 0;
    const QWidget *m_ultima = nullptr;
    QTimer m_sondeo;
};

template<typename Pantalla>
Pantalla *pantalla(QWidget *w)
{
    auto *p = dynamic_cast<Pantalla *>(w);
    EXPECT_NE(p, nullptr) << "a screen of another kind: " << w->windowTitle().toStdString();
    return p;
}

void pulsa(QAbstractButton *b)
{
    QTimer::singleShot(0, b, [b] { b->click(); });
}

struct UsoDeAnexo {
    const char *name;
    // A stored row the list offers, written before the return opens ("" none).
    const char *guardada;
    // Brings the screen up over the open return, as the clerk does.
    std::function<void(Frm863 &)> abre;
    std::vector<EnPantallas::Paso> pasos;
    // The working copy the screen writes.
    const char *copia;
};

void PrintTo(const UsoDeAnexo &c, std::ostream *os)
{
    *os << c.name;
}

// Modificar on the list's first row.
std::function<void(Frm863 &)> modifica(controls::DataControl *Frm863::*dta,
                                       controls::CommandButtonArray *Frm863::*botones)
{
    return [dta, botones](Frm863 &f) {
        alFrente((f.*botones)->item(1), true);
        EXPECT_TRUE((f.*botones)->item(1)->isVisible());
        (f.*dta)->setCurrentRow(0);
        processEvents();
        (f.*botones)->item(1)->click();
    };
}

// The investment lists have no page the clerk sees: their screens open through the dispatcher
// as a list's Modificar would open them.
std::function<void(Frm863 &)> porDespachador(const char *clave,
                                             const std::vector<std::string> &datos)
{
    return [clave, datos](Frm863 &f) {
        fAbreAnexo(f.model().sRuc, 1, clave, "", "", false, "", datos);
    };
}

class AnexoUsadoTest : public SinGrabarTest, public ::testing::WithParamInterface<UsoDeAnexo> {};

// Each annex entry screen used on an open return, then Salir with No: the screen wrote its
// working copy, and every stored table is as it was.
TEST_P(AnexoUsadoTest, ThenSalirNoLeavesEveryStoredTableAsItWas)
{
    const UsoDeAnexo &c = GetParam();
    if (*c.guardada)
        base().Execute(c.guardada, {dao::Value(famdb::kRucUnsent)});
    const auto antes = tablas(base(), false);
    abreDemo();
    const std::string copia = std::string("SELECT * FROM ") + c.copia;
    const Filas antesCopia = test_support::rows(base(), copia);
    ASSERT_FALSE(antesCopia.empty());
    {
        const PlazoModal plazo(c.name, m_form.get());
        const EnPantallas pasos(c.pasos, m_form.get());
        c.abre(*m_form);
        processEvents();
        EXPECT_EQ(pasos.hechos(), c.pasos.size())
            << testing::PrintToString(test_support::shownTexts(m_script));
    }
    EXPECT_NE(test_support::rows(base(), copia), antesCopia) << "the screen wrote nothing";
    EXPECT_EQ(tablas(base(), false), antes);
    // Without a list to mark the return changed, Salir leaves without its question.
    if (m_form->model().AlgunCambio) {
        salir(msg::Answer::No);
    } else {
        m_script.clear();
        m_form->CmdCancelar->click();
        processEvents();
        EXPECT_TRUE(m_script.shown().empty());
        EXPECT_FALSE(m_form->isVisible());
    }
    EXPECT_EQ(tablas(base(), false), antes);
}

const UsoDeAnexo kAnexosUsados[] = {
    {"vehicles",
     "",
     modifica(&Frm863::dtaVehiculos, &Frm863::cmdVehiculos),
     {[](QWidget *w) {
         if (auto *f = pantalla<anexo::frmDetVehiculos>(w)) {
             f->txtMarca->setText(QStringLiteral("MAZDA 3"));
             pulsa(f->cmdAccion(0));
         }
     }},
     "TMPF863VEHIC"},
    {"distribution_of_profits",
     "",
     modifica(&Frm863::dtaDistribucionUtilidades, &Frm863::cmdDistribucion),
     {[](QWidget *w) {
         if (auto *f = pantalla<anexo::frmRetDistribucionUtil>(w)) {
             f->txtBaseImponible->setText(QStringLiteral("60000"));
             pulsa(f->cmdAccion(0));
         }
     }},
     "TMPF863REDUIT"},
    {"non_domiciled",
     "INSERT INTO F863NODOMIC (tip_doc_d, doc_id_d, periodo, formulario, semana, tipo_doc,"
     " nro_doc, Beneficiario, cod_pais, direccion, No_retencion, retencion, mto_retenido,"
     " cnumero) VALUES (6, ?, '2003', '0863', 0, 'PASAPORTE', 'A100', 'ACME LTD', '9249',"
     " 'FIFTH AVE 1', '0', '0', '0', '000000')",
     modifica(&Frm863::dtaNoDomiciliados, &Frm863::cmdNoDomic),
     {[](QWidget *w) {
         if (auto *f = pantalla<anexo::frmNoDomic>(w)) {
             f->txtDireccion->setText(QStringLiteral("SIXTH AVE 2"));
             pulsa(f->cmdAccion(0));
         }
     }},
     "TMPF863NODOMIC"},
    {"foreign_investment",
     "",
     porDespachador("frmInverExtranjero", {"ANDES HOLDING CORP.", "9249", "02", "05"}),
     {[](QWidget *w) {
         if (auto *f = pantalla<anexo::frmInverExtranjero>(w)) {
             f->txtSaldo->setText(QStringLiteral("90000"));
             pulsa(f->cmdAccion(0));
         }
     }},
     "TMPF863INVEXT"},
    {"trust",
     "INSERT INTO F863FIDEICO (tip_doc_d, doc_id_d, periodo, formulario, semana,"
     " tipo_doc_fide, nro_doc_fide, tipo_des_fide, des_razon_fide, tip_emp_fidu,"
     " des_razon_fidu, tipo_doc_ben, nro_doc_ben, tipo_des_ben, des_apellido_p_ben,"
     " des_nombres_ben, cod_pat_fide, mto_saldo, cnumero) VALUES (6, ?, '2003', '0863', 0, 6,"
     " '20100045215', '0', 'DISTRIBUIDORA LOS ANDES S.A.', '01', 'FIDU', 1, '12345678', '1',"
     " 'PEREZ', 'EVA', '02', '5000', '000000')",
     porDespachador("frmFideicomiso", {"6", "20100045215", "01", "FIDU", "1", "12345678", "02"}),
     {[](QWidget *w) {
         if (auto *f = pantalla<anexo::frmFideicomiso>(w)) {
             f->txtSaldo->setText(QStringLiteral("7000"));
             pulsa(f->cmdAccion(0));
         }
     }},
     "TMPF863FIDEICO"},
    // Enter in box 301 opens its list; Modificar, the line's entry, then the list's Salir.
    {"financial_statement_box",
     "",
     [](Frm863 &f) {
         controls::TextBox *box = f.TxtValor->item(301);
         alFrente(box, true);
         box->setFocus(Qt::MouseFocusReason);
         processEvents();
         QTest::keyClick(box, Qt::Key_Return);
     },
     {[](QWidget *w) {
          if (auto *f = pantalla<anexo::frmAsisCasillasEF>(w))
              pulsa(f->cmdAccion(1));
      },
      [](QWidget *w) {
          if (auto *f = pantalla<anexo::frmAsisCasillasEFIng>(w)) {
              f->txtSaldo->setText(QStringLiteral("130000"));
              pulsa(f->cmdAccion(0));
          }
      },
      [](QWidget *w) {
          if (auto *f = pantalla<anexo::frmAsisCasillasEF>(w))
              pulsa(f->cmdAccion(3));
      }},
     "TMPF863CASEF"},
};

INSTANTIATE_TEST_SUITE_P(EveryAnnexScreen, AnexoUsadoTest, ::testing::ValuesIn(kAnexosUsados),
                         test_support::CaseName());

// A vehicle entered through its screen and a box assistant's detail, in a new return whose
// taxpayer the clerk then changes: the list and the boxes show the new taxpayer's, and Grabar
// stores none of the first taxpayer's detail for either.
TEST_F(SinGrabarTest, AVehicleEnteredThroughItsScreenStaysWithItsTaxpayer)
{
    const char *agro = famdb::kRucOtherUser2;
    const char *otro = famdb::kRucGuest;
    abre(DatosDeclaracion());
    elige(agro);
    asistente(317, "40000", QStringLiteral("40,000"));
    {
        const PlazoModal plazo("the vehicle entry", m_form.get());
        const EnPantallas pasos({[](QWidget *w) {
                                    if (auto *f = pantalla<anexo::frmDetVehiculos>(w)) {
                                        f->optCategVeh(0)->setValue(true);
                                        QTest::keyClicks(f->txtPlaca, QStringLiteral("ab-123"));
                                        QTest::keyClicks(f->txtMarca, QStringLiteral("kia"));
                                        f->cmdAccion(0)->click();
                                        pulsa(f->cmdAccion(1));
                                    }
                                }},
                                m_form.get());
        alFrente(m_form->cmdVehiculos->item(0), true);
        m_form->cmdVehiculos->item(0)->click();
        processEvents();
        EXPECT_EQ(pasos.hechos(), 1u);
    }
    ASSERT_EQ(test_support::rows(base(), "SELECT doc_id_d, des_placa FROM TMPF863VEHIC"),
              (Filas{{agro, "AB-123"}}))
        << testing::PrintToString(test_support::shownTexts(m_script));
    EXPECT_EQ(m_form->grdVehiculos->DataSource()->rowCount(), 1);

    elige(otro);
    // The clerk turns back to the lists' page with a click on its tab.
    QTest::mouseClick(m_form->SSTab1->tabBar(), Qt::LeftButton, {},
                      m_form->SSTab1->tabBar()->tabRect(5).center());
    processEvents();
    ASSERT_EQ(m_form->SSTab1->Tab(), 5);
    EXPECT_EQ(m_form->grdVehiculos->DataSource()->rowCount(), 0);
    EXPECT_EQ(caja(317), QString());
    grabar();
    EXPECT_EQ(detalle(base(), otro), kSinDetalle);
    EXPECT_EQ(detalle(base(), agro), kSinDetalle);
    EXPECT_EQ(det(base(), otro, "317"), "");
    m_form->close();
    m_form.reset();
    cuadra(otro);
}

// Every stored row of a taxpayer's return: the rows of every table but the working copies and
// the taxpayers that hold its RUC in a column.
std::map<std::string, Filas> filasDe(dao::Database &base, const std::string &ruc)
{
    std::map<std::string, Filas> suyas;
    for (const auto &[tabla, filas] : tablas(base, false)) {
        if (tabla == "CONT")
            continue;
        for (const auto &fila : filas) {
            if (std::find(fila.begin(), fila.end(), ruc) != fila.end())
                suyas[tabla].push_back(fila);
        }
    }
    return suyas;
}

// A new return saved with typed boxes and fields, an answer, two assistants and a list row;
// then, in the same form, another taxpayer chosen and saved: the screen shows nothing of the
// first, the second stores what it would store chosen in a form of its own, the first stays
// as saved, and both open again asking nothing.
TEST_F(SinGrabarTest, ANewReturnSavedThenAnotherTaxpayerChosenShowsAndStoresNothingOfTheFirst)
{
    const char *agro = famdb::kRucOtherUser2;
    const char *otro = famdb::kRucGuest;
    abre(DatosDeclaracion());
    elige(otro);
    grabar();
    const auto soloElegido = filasDe(base(), otro);
    ASSERT_FALSE(soloElegido.empty());
    m_form->close();
    m_form.reset();
    for (const char *tabla : {"CAB", "DET"})
        base().Execute(std::string("DELETE FROM ") + tabla + " WHERE doc_id_d=?",
                       {dao::Value(otro)});
    ASSERT_TRUE(filasDe(base(), otro).empty());

    abre(DatosDeclaracion());
    elige(agro);
    teclea(m_form->TxtTelefono, "444555");
    teclea(m_form->TxtNombreA, "PALACIOS");
    asistente(103, "7000", QStringLiteral("7,000"));
    asistente(128, "5000", QString());
    anotaPerdida("2001", "5000");
    teclea(m_form->TxtValor->item(150), "1234");
    m_form->Opt("OptIngAnual")->item(1)->click();
    processEvents();
    teclea(m_form->TxtValor->item(215), "800");
    grabar();
    const auto primero = filasDe(base(), agro);
    ASSERT_EQ(det(base(), agro, "028"), "444555");
    ASSERT_EQ(det(base(), agro, "108"), "-1000");
    ASSERT_EQ(det(base(), agro, "150"), "-1234");
    ASSERT_EQ(det(base(), agro, "215"), "800");
    ASSERT_EQ(det(base(), agro, "808"), "1");
    ASSERT_NE(det(base(), agro, "128"), "");
    ASSERT_EQ(detalle(base(), agro)[0], (std::vector<std::string>{"520", "7000"}));

    elige(otro);
    for (int n : {108, 111, 150, 215})
        EXPECT_EQ(caja(n), QString()) << "box " << n;
    EXPECT_EQ(caja(103), QString());
    EXPECT_EQ(caja(128), QStringLiteral("(0)"));
    EXPECT_EQ(m_form->TxtTelefono->text(), QString());
    EXPECT_EQ(m_form->TxtNombreA->text(), QString());
    EXPECT_TRUE(m_form->model().optionSelected("OptIngAnual", 0));
    grabar();
    EXPECT_EQ(filasDe(base(), otro), soloElegido);
    EXPECT_EQ(filasDe(base(), agro), primero);
    m_form->close();
    m_form.reset();
    cuadra(otro);
    cuadra(agro);
}

// What the form shows of the identification and the payment: the telephone, every answer and
// the payment data.
std::vector<std::string> identificacion(Frm863 &f)
{
    std::vector<std::string> v{f.TxtTelefono->text().toStdString()};
    for (const char *o :
         {"OptRectifica", "OptAgraria", "OptDomiciliado", "OptTipoCont", "OptConvEstab",
          "OptIngAnual", "OptLeyAmazonia", "OptUbicAmazonia", "OptDomFiscal", "OptZona"}) {
        v.push_back(std::string(o)
                    + (f.model().optionSelected(o, 0)   ? " No"
                       : f.model().optionSelected(o, 1) ? " Si"
                                                        : " -"));
    }
    v.push_back(f.FormaDePagoZRV1->formapago().toStdString());
    v.push_back(f.FormaDePagoZRV1->banco().toStdString());
    v.push_back(f.FormaDePagoZRV1->numcheque().toStdString());
    return v;
}

// What the form shows in its boxes, and the detail its assistants hold.
std::vector<std::string> casillas(Frm863 &f, dao::Database &base)
{
    std::vector<std::string> v;
    for (int n : boxcalc::Frm863Model::aCasillas())
        v.push_back(std::to_string(n) + "|" + f.TxtValor->item(n)->text().toStdString());
    for (const auto &fila : test_support::rows(base, "SELECT casilla, i_valor FROM TMPDET"
                                                     " ORDER BY casilla"))
        v.push_back("TMPDET " + fila[0] + "|" + fila[1]);
    return v;
}

// The main window's status bar, which the form writes while the test shows it.
class BarraDePrueba {
public:
    BarraDePrueba() : m_barra(new controls::BarradeEstadoZRV(&m_ventana))
    {
        screen_state().MDIFrm = &m_ventana;
    }
    ~BarraDePrueba() { screen_state().MDIFrm = nullptr; }
    BarraDePrueba(const BarraDePrueba &) = delete;
    BarraDePrueba &operator=(const BarraDePrueba &) = delete;

    std::string ruc() const { return m_barra->numdoc().toStdString(); }
    std::string razon() const { return m_barra->razonsocial().toStdString(); }

private:
    QWidget m_ventana;
    controls::BarradeEstadoZRV *m_barra;
};

// A taxpayer chosen in a new return after typing: the one the form holds chosen again keeps
// everything, also after a refused choice in between, which changes nothing of the return and
// leaves Grabar and Validar refusing while it is shown; another, also one of the same name,
// starts the form as it opens, and what is then typed is stored as a form opened for it stores
// it; the first choice, also the one after a refused choice, empties the boxes only. The status
// bar names the taxpayer chosen, and none while a refused one is shown.
TEST_F(SinGrabarTest, ATaxpayerChosenAgainKeepsWhatWasTypedAndAnotherStartsAfresh)
{
    const BarraDePrueba barra;
    const char *agro = famdb::kRucOtherUser2;
    const char *otro = famdb::kRucGuest;
    // A taxpayer of the other's name, under another RUC.
    const char *tocayo = "10123456781";
    base().Execute("CREATE TEMP TABLE tocayo AS SELECT * FROM CONT WHERE doc_id_d=?",
                   {dao::Value(otro)});
    base().Execute("UPDATE tocayo SET doc_id_d=?", {dao::Value(tocayo)});
    base().Execute("INSERT INTO CONT SELECT * FROM tocayo");
    const auto tecleaPoco = [this] {
        teclea(m_form->TxtTelefono, "777777");
        teclea(m_form->TxtValor->item(300), "2500");
    };
    const auto borra = [this](const char *ruc) {
        for (const char *tabla : {"CAB", "DET"})
            base().Execute(std::string("DELETE FROM ") + tabla + " WHERE doc_id_d=?",
                           {dao::Value(ruc)});
    };
    // The form opened for the other taxpayer, and what it stores of the short typing.
    abre(DatosDeclaracion());
    elige(otro);
    const auto identificacionFresca = identificacion(*m_form);
    const auto casillasFrescas = casillas(*m_form, base());
    tecleaPoco();
    grabar();
    const auto filasFrescas = filasDe(base(), otro);
    ASSERT_EQ(det(base(), otro, "028"), "777777");
    m_form->close();
    m_form.reset();
    borra(otro);

    const char *refusado = famdb::kRucUnsent;
    enum class Queda { Todo, Nada, Identificacion };
    const struct {
        const char *que;
        const char *antes; // the taxpayer chosen before the typing; nullptr for none
        bool asistentes;
        bool graba;
        const char *rechazado; // a taxpayer refused after the typing; nullptr for none
        const char *elegido;
        Queda queda;
    } casos[] = {
        {"the same taxpayer after typing", agro, false, false, nullptr, agro, Queda::Todo},
        {"the same taxpayer after the assistants", agro, true, false, nullptr, agro, Queda::Todo},
        {"the same taxpayer once saved", agro, true, true, nullptr, agro, Queda::Todo},
        {"the same taxpayer after a refused one", agro, true, false, refusado, agro, Queda::Todo},
        {"the same taxpayer once saved, after a refused one", agro, true, true, refusado, agro,
         Queda::Todo},
        {"another taxpayer", agro, true, false, nullptr, otro, Queda::Nada},
        {"another taxpayer after a save", agro, true, true, nullptr, otro, Queda::Nada},
        {"another taxpayer of the same name", tocayo, true, false, nullptr, otro, Queda::Nada},
        {"another taxpayer after a refused one", agro, true, false, refusado, otro, Queda::Nada},
        {"the first choice", nullptr, false, false, nullptr, otro, Queda::Identificacion},
        // A refused first choice leaves the typing to no taxpayer: the next choice is a first
        // one.
        {"the choice after a refused one", refusado, false, false, nullptr, otro,
         Queda::Identificacion},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        abre(DatosDeclaracion());
        if (c.antes)
            elige(c.antes);
        if (c.antes == refusado) {
            ASSERT_EQ(m_form->model().sNueva, "N");
        }
        teclea(m_form->TxtTelefono, "121212");
        teclea(m_form->TxtValor->item(108), "3000");
        m_form->Opt("OptIngAnual")->item(1)->click();
        m_form->Opt("OptLeyAmazonia")->item(1)->click();
        processEvents();
        ASSERT_NO_FATAL_FAILURE(pagaConCheque("445566"));
        if (c.asistentes) {
            asistente(103, "5000", QStringLiteral("5,000"));
            asistente(317, "40000", QStringLiteral("40,000"));
        }
        if (c.graba) {
            grabar();
            ASSERT_EQ(det(base(), c.antes, "599"), "C");
        }
        const auto identificacionAntes = identificacion(*m_form);
        const auto casillasAntes = casillas(*m_form, base());
        const bool cambio = m_form->model().AlgunCambio;
        if (c.rechazado) {
            const auto guardadas = filasDe(base(), c.antes);
            m_script.clear();
            elige(c.rechazado);
            m_form->CmdValidar->click();
            processEvents();
            grabar();
            EXPECT_EQ(test_support::shownTexts(m_script),
                      std::vector<std::string>(3, loadsave::kMsgDeclaracionExiste));
            EXPECT_EQ(m_form->model().sRuc, "");
            EXPECT_EQ(barra.ruc(), "");
            EXPECT_EQ(barra.razon(), "");
            EXPECT_EQ(identificacion(*m_form), identificacionAntes);
            EXPECT_EQ(casillas(*m_form, base()), casillasAntes);
            EXPECT_EQ(m_form->model().AlgunCambio, cambio);
            EXPECT_EQ(filasDe(base(), c.antes), guardadas);
        }
        m_script.clear();

        elige(c.elegido);
        EXPECT_EQ(test_support::shownTexts(m_script), std::vector<std::string>{});
        EXPECT_EQ(m_form->model().sRuc, c.elegido);
        EXPECT_EQ(barra.ruc(), c.elegido);
        switch (c.queda) {
        case Queda::Todo:
            EXPECT_EQ(identificacion(*m_form), identificacionAntes);
            EXPECT_EQ(casillas(*m_form, base()), casillasAntes);
            EXPECT_EQ(m_form->model().AlgunCambio, cambio);
            if (c.rechazado) {
                // What Grabar stores is what was typed, under its taxpayer.
                grabar();
                EXPECT_EQ(det(base(), c.elegido, "028"), "121212");
                EXPECT_EQ(det(base(), c.elegido, "108"), "-3000");
                EXPECT_EQ(det(base(), c.elegido, "599"), "C");
                const Filas d = detalle(base(), c.elegido);
                EXPECT_EQ(Filas(d.begin(), d.begin() + 2),
                          (Filas{{"318", "40000"}, {"520", "5000"}}));
            }
            break;
        case Queda::Nada:
            EXPECT_EQ(identificacion(*m_form), identificacionFresca);
            EXPECT_EQ(casillas(*m_form, base()), casillasFrescas);
            tecleaPoco();
            grabar();
            EXPECT_EQ(filasDe(base(), c.elegido), filasFrescas);
            break;
        case Queda::Identificacion:
            EXPECT_EQ(identificacion(*m_form), identificacionAntes);
            EXPECT_EQ(casillas(*m_form, base()), casillasFrescas);
            break;
        }
        m_form->close();
        m_form.reset();
        for (const char *ruc : {agro, otro, tocayo})
            borra(ruc);
    }
}

// The tax follows the kind of taxpayer (a company's RUC starts with 20): an answer changed
// while a refused company is shown leaves the tax of the person the typing belongs to, once
// chosen again, as if no refused company had been shown.
TEST_F(SinGrabarTest, AnAnswerGivenWhileARefusedTaxpayerIsShownKeepsTheTaxOfTheOneChosenAgain)
{
    const char *persona = famdb::kRucGuest;
    abre(DatosDeclaracion());
    elige(persona);
    asistente(103, "100000", QStringLiteral("100,000"));
    const QString impuesto = caja(113);
    ASSERT_NE(impuesto, QString());
    ASSERT_NE(impuesto, QStringLiteral("0"));
    elige(famdb::kRucUnsent);
    for (int respuesta : {1, 0}) {
        controls::OptionButton *boton = m_form->Opt("OptTipoCont")->item(respuesta);
        muestra(boton);
        boton->click();
        processEvents();
    }
    elige(persona);
    EXPECT_EQ(caja(113), impuesto);
}

// Where a control sits in the form, the same in every form: its kind, name and place in its
// container, and the page for a strip's page (whose place is the strip's).
QString lugar(const QWidget *w, const QWidget *form)
{
    QString ruta;
    for (const QWidget *p = w; p && p != form; p = p->parentWidget()) {
        QString paso = QString::fromLatin1(p->metaObject()->className()) + ':' + p->objectName();
        if (auto *pila = qobject_cast<const QStackedWidget *>(p->parentWidget()))
            paso += QStringLiteral(" page %1").arg(pila->indexOf(const_cast<QWidget *>(p)));
        else if (!qobject_cast<const QStackedWidget *>(p))
            paso += QStringLiteral(" @%1,%2").arg(p->x()).arg(p->y());
        ruta = paso + '/' + ruta;
    }
    return ruta;
}

// What the form shows besides the values: of each control, whether it is enabled, greyed
// itself (a grey caption) rather than through its container, and hidden, with its caption;
// the page in front of each strip with its help topic, each half of the balance sheet and
// where its scroll bar stands, the default button; the help lines with their colour.
std::vector<std::string> aspecto(Frm863 &f)
{
    std::vector<std::string> v;
    for (QWidget *w : f.findChildren<QWidget *>()) {
        if (!QByteArray(w->metaObject()->className()).startsWith("controls::"))
            continue;
        QString texto;
        if (auto *l = qobject_cast<QLabel *>(w))
            texto = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texto = g->title();
        else if (auto *s = qobject_cast<controls::TabStrip *>(w))
            texto = QStringLiteral("page %1 help %2").arg(s->Tab()).arg(s->HelpContextID());
        else if (auto *b = qobject_cast<QScrollBar *>(w))
            texto = QStringLiteral("at %1").arg(b->value());
        else if (auto *c = qobject_cast<controls::CommandButton *>(w))
            texto = c->text() + (c->Default() ? QStringLiteral(" default") : QString());
        if (w == f.TxtAyuda || w == f.TxtAyuda1) {
            texto = static_cast<controls::TextBox *>(w)->text() + QStringLiteral(" in ")
                    + w->palette().color(QPalette::Text).name();
        }
        v.push_back(QStringLiteral("%1 enabled %2 own %3 hidden %4 %5")
                        .arg(lugar(w, &f))
                        .arg(w->isEnabled())
                        .arg(w->testAttribute(Qt::WA_ForceDisabled))
                        .arg(w->isHidden())
                        .arg(texto)
                        .toStdString());
    }
    for (const QWidget *mitad : {f.Frame26, f.Frame34, f.Frame35, f.Frame36})
        v.push_back(lugar(mitad, &f).toStdString() + (mitad->isHidden() ? " hidden" : " shown"));
    std::sort(v.begin(), v.end());
    return v;
}

// Where the clerk's keys go from the telephone: Alt+F and a digit, then Alt+I, Alt+F and
// another digit; after each digit, the control that holds the focus, whether it shows, and
// each box the digit changed.
std::vector<std::string> teclasDesdeElTelefono(Frm863 &f)
{
    const auto tecla = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : QApplication::activeWindow(), k, m);
        processEvents();
    };
    std::vector<std::string> v;
    const auto anota = [&](Qt::Key digito) {
        std::map<int, QString> antes;
        for (int n : boxcalc::Frm863Model::aCasillas())
            antes[n] = f.TxtValor->item(n)->text();
        tecla(digito);
        const QWidget *foco = QApplication::focusWidget();
        v.push_back("focus " + (foco ? lugar(foco, &f).toStdString() : std::string("none"))
                    + (foco && foco->isVisible() ? " shown" : " hidden"));
        for (const auto &[n, texto] : antes) {
            if (f.TxtValor->item(n)->text() != texto)
                v.push_back(std::to_string(n) + "|" + f.TxtValor->item(n)->text().toStdString());
        }
    };
    f.TxtTelefono->setFocus(Qt::MouseFocusReason);
    processEvents();
    tecla(Qt::Key_F, Qt::AltModifier);
    anota(Qt::Key_7);
    tecla(Qt::Key_I, Qt::AltModifier);
    tecla(Qt::Key_F, Qt::AltModifier);
    anota(Qt::Key_8);
    return v;
}

// The lines of one look that the other lacks, marked "-", and those it adds, marked "+".
std::vector<std::string> difiere(const std::vector<std::string> &antes,
                                 const std::vector<std::string> &despues)
{
    std::vector<std::string> faltan;
    std::vector<std::string> sobran;
    std::set_difference(antes.begin(), antes.end(), despues.begin(), despues.end(),
                        std::back_inserter(faltan));
    std::set_difference(despues.begin(), despues.end(), antes.begin(), antes.end(),
                        std::back_inserter(sobran));
    std::vector<std::string> v;
    for (const auto &l : faltan)
        v.push_back("- " + l);
    for (const auto &l : sobran)
        v.push_back("+ " + l);
    return v;
}

// Another taxpayer chosen after answers that open or close fields, pages turned, and a help
// line written: the form shows what a form just opened for that taxpayer shows, to every
// caption's grey, the page in front of every strip and the blank help lines, and the clerk's
// keys go where they go in that form.
TEST_F(SinGrabarTest, AnotherTaxpayerShowsTheFormAsItJustOpened)
{
    const char *agro = famdb::kRucOtherUser2;
    const char *otro = famdb::kRucGuest;
    abre(DatosDeclaracion());
    elige(otro);
    const auto fresco = aspecto(*m_form);
    const auto teclasFrescas = teclasDesdeElTelefono(*m_form);
    ASSERT_EQ(teclasFrescas.front(),
              "focus " + lugar(m_form->TxtValor->item(300), m_form.get()).toStdString()
                  + " shown");
    m_form->close();
    m_form.reset();

    enum class Ayuda { Complementaria, Formula };
    const struct {
        const char *que;
        std::vector<std::pair<const char *, int>> respuestas;
        Ayuda ayuda;
        bool paginas; // the balance sheet's lower halves, the results and the losses left in front
    } casos[] = {
        {"exonerated under an agreement",
         {{"OptTipoCont", 1}, {"OptConvEstab", 1}},
         Ayuda::Complementaria,
         false},
        {"not domiciled", {{"OptDomiciliado", 0}}, Ayuda::Formula, false},
        {"the Amazon law, in a zone",
         {{"OptLeyAmazonia", 1}, {"OptDomFiscal", 1}, {"OptZona", 1}},
         Ayuda::Formula,
         false},
        {"located in the Amazon",
         {{"OptUbicAmazonia", 1}, {"OptDomFiscal", 0}},
         Ayuda::Complementaria,
         false},
        {"pages turned", {}, Ayuda::Complementaria, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        abre(DatosDeclaracion());
        elige(agro);
        for (const auto &[opcion, indice] : c.respuestas) {
            controls::OptionButton *boton = m_form->Opt(opcion)->item(indice);
            muestra(boton);
            boton->click();
            processEvents();
        }
        if (c.paginas) {
            for (QScrollBar *barra : {m_form->VScroll1, m_form->VScroll2}) {
                alFrente(barra, true);
                barra->setValue(barra->maximum());
                processEvents();
            }
            m_form->SSTab3->tabBar()->setCurrentIndex(2);
            processEvents();
            m_form->model().setText(108, "(1,000)");
            ASSERT_NO_FATAL_FAILURE(paginaPerdidas());
            ASSERT_TRUE(m_form->cmdPerdida->item(0)->Default());
        }
        // The pointer over the complementary page, or over a computed box.
        QWidget *bajo = m_form.get();
        if (c.ayuda == Ayuda::Complementaria) {
            m_form->SSTab1->setTab(5);
        } else {
            bajo = m_form->TxtValor->item(110);
            muestra(bajo);
        }
        processEvents();
        QMouseEvent mueve(QEvent::MouseMove, QPointF(2, 2), bajo->mapToGlobal(QPointF(2, 2)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bajo, &mueve);
        ASSERT_FALSE(m_form->TxtAyuda->text().isEmpty());
        m_form->SSTab1->setTab(0);
        processEvents();

        elige(otro);
        ASSERT_EQ(m_form->model().sRuc, otro);
        EXPECT_EQ(difiere(fresco, aspecto(*m_form)), std::vector<std::string>{});
        EXPECT_EQ(teclasDesdeElTelefono(*m_form), teclasFrescas);
        m_form->close();
        m_form.reset();
    }
}

// A modal screen that comes up over the form is noted and closed at once, as its Salir would.
class PantallasAbiertas {
public:
    explicit PantallasAbiertas(const QWidget *form)
    {
        m_sondeo.setInterval(0);
        QObject::connect(&m_sondeo, &QTimer::timeout, [this, form] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || d == form)
                return;
            m_titulos.push_back(d->windowTitle().toStdString());
            d->done(0);
            d->hide();
        });
        m_sondeo.start();
    }

    const std::vector<std::string> &titulos() const { return m_titulos; }

private:
    std::vector<std::string> m_titulos;
    QTimer m_sondeo;
};

std::vector<std::string> casillasOrdenadas(Frm863 &f, dao::Database &base)
{
    std::vector<std::string> v = casillas(f, base);
    std::sort(v.begin(), v.end());
    return v;
}

// A key as the clerk types it, to whatever holds the focus.
void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : QApplication::activeWindow(), k, m);
    processEvents();
}

void clicEnPestana(Frm863 &f, int pagina)
{
    QTest::mouseClick(f.SSTab1->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      f.SSTab1->TabButtonRect(pagina).center());
    processEvents();
}

// Every way the clerk has to another page of the form, from the taxpayer list, and the page
// each one turns to when nothing stops it.
struct RutaDePagina {
    const char *que;
    std::function<void(Frm863 &)> recorre;
    int pagina;
};

// Alt+I, which turns to the identification page and leaves the focus on the tabs, then a key.
std::function<void(Frm863 &)> trasAltI(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return [k, m](Frm863 &) {
        tecla(Qt::Key_I, Qt::AltModifier);
        tecla(k, m);
    };
}

const RutaDePagina kRutasDePagina[] = {
    {"a click on a tab", [](Frm863 &f) { clicEnPestana(f, 2); }, 2},
    {"a page's access key", [](Frm863 &) { tecla(Qt::Key_O, Qt::AltModifier); }, 2},
    {"Alt+I then Alt+O", trasAltI(Qt::Key_O, Qt::AltModifier), 2},
    {"Alt+I then Alt+F", trasAltI(Qt::Key_F, Qt::AltModifier), 1},
    {"Alt+I then Alt+U", trasAltI(Qt::Key_U, Qt::AltModifier), 4},
    {"Alt+I then a click on a tab",
     [](Frm863 &f) {
         tecla(Qt::Key_I, Qt::AltModifier);
         clicEnPestana(f, 3);
     },
     3},
    {"Alt+I then Ctrl+Tab", trasAltI(Qt::Key_Tab, Qt::ControlModifier), 1},
    {"Alt+I then Ctrl+Shift+Tab", trasAltI(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier),
     5},
    {"Alt+I then the right arrow", trasAltI(Qt::Key_Right), 1},
    {"the wheel over the tabs",
     [](Frm863 &f) {
         QTabBar *barra = f.SSTab1->tabBar();
         const QPointF p = f.SSTab1->TabButtonRect(1).center();
         QWheelEvent rueda(p, barra->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(barra, &rueda);
         processEvents();
     },
     1},
};

// While no taxpayer is chosen, or a refused one is shown, every way to another page meets the
// identification page's gate as a click from a field does: the page stays, the gate says why,
// and nothing opens. Once the owner of the typing is chosen again, the same ways turn the
// page; box 103's assistant works on the owner's detail, and Grabar stores the box beside it.
TEST_F(SinGrabarTest, NoWayToAnotherPagePassesTheGateWhileNoTaxpayerIsChosenOrARefusedOneShown)
{
    const char *agro = famdb::kRucOtherUser2;
    const auto recorre = [this](const RutaDePagina &r) {
        SCOPED_TRACE(r.que);
        vuelveALaLista();
        const PantallasAbiertas pantallas(m_form.get());
        r.recorre(*m_form);
        EXPECT_EQ(pantallas.titulos(), std::vector<std::string>{});
    };
    const auto rechazadas = [&](const char *mensaje) {
        for (const RutaDePagina &r : kRutasDePagina) {
            const auto antes = casillasOrdenadas(*m_form, base());
            recorre(r);
            EXPECT_EQ(m_form->SSTab1->Tab(), 0) << r.que;
            EXPECT_EQ(m_form->model().tab("SSTab1"), 0) << r.que;
            EXPECT_EQ(test_support::shownTexts(m_script), std::vector<std::string>{mensaje})
                << r.que;
            const QWidget *foco = QApplication::focusWidget();
            EXPECT_TRUE(foco && foco->isVisible()) << r.que;
            EXPECT_EQ(difiere(antes, casillasOrdenadas(*m_form, base())),
                      std::vector<std::string>{})
                << r.que;
        }
    };

    abre(DatosDeclaracion());
    rechazadas(loadsave::kMsgSinContribuyente);
    elige(famdb::kRucUnsent);
    rechazadas(loadsave::kMsgDeclaracionExiste);

    abre(DatosDeclaracion());
    elige(agro);
    teclea(m_form->TxtTelefono, "444555");
    asistente(103, "5000", QStringLiteral("5,000"));
    elige(famdb::kRucUnsent);
    rechazadas(loadsave::kMsgDeclaracionExiste);

    elige(agro);
    for (const RutaDePagina &r : kRutasDePagina) {
        recorre(r);
        EXPECT_EQ(m_form->SSTab1->Tab(), r.pagina) << r.que;
        EXPECT_EQ(test_support::shownTexts(m_script), std::vector<std::string>{}) << r.que;
    }
    {
        recorre(kRutasDePagina[2]);
        controls::TextBox *box = m_form->TxtValor->item(103);
        ASSERT_TRUE(box->isVisible());
        box->setFocus(Qt::MouseFocusReason);
        processEvents();
        const PantallasAbiertas asistente(m_form.get());
        QTest::keyClick(box, Qt::Key_Return);
        processEvents();
        EXPECT_EQ(asistente.titulos().size(), 1u);
        EXPECT_EQ(test_support::shownTexts(m_script), std::vector<std::string>{});
        EXPECT_EQ(caja(103), QStringLiteral("5,000"));
    }
    grabar();
    EXPECT_EQ(det(base(), agro, "103"), "5000");
    EXPECT_EQ(det(base(), agro, "520"), "5000");
    m_form->close();
    m_form.reset();
    cuadra(agro);
}

// Validar's note on the amount to pay offers Cancelar, which turns to the debt page: while a
// refused taxpayer is shown the gate answers first, and the page and the boxes stay.
TEST_F(SinGrabarTest, ValidarMeetsTheGateBeforeItsNoteWhileARefusedTaxpayerIsShown)
{
    const char *agro = famdb::kRucOtherUser2;
    abre(DatosDeclaracion());
    elige(agro);
    asistente(103, "5000", QStringLiteral("5,000"));
    elige(famdb::kRucUnsent);
    vuelveALaLista();
    const auto antes = casillasOrdenadas(*m_form, base());
    m_script.answer(msg::Answer::Cancel);
    m_form->CmdValidar->click();
    processEvents();
    EXPECT_EQ(m_form->SSTab1->Tab(), 0);
    EXPECT_EQ(test_support::shownTexts(m_script),
              std::vector<std::string>{loadsave::kMsgDeclaracionExiste});
    EXPECT_EQ(difiere(antes, casillasOrdenadas(*m_form, base())), std::vector<std::string>{});

    // The owner's own Validar still notes the amount, and its Cancelar turns the page.
    elige(agro);
    vuelveALaLista();
    m_script.answer(msg::Answer::Cancel);
    m_form->CmdValidar->click();
    processEvents();
    EXPECT_EQ(m_form->SSTab1->Tab(), 4);
    EXPECT_EQ(caja(103), QStringLiteral("5,000"));
}

// Each kind of screen the form opens, reached however a page comes to the front: the box
// assistants by Enter or a digit, the annex entry screens and the import by their list's
// buttons.
struct AperturaDePantalla {
    const char *que;
    std::function<void(Frm863 &)> abre;
};

std::function<void(Frm863 &)> enCasilla(int n, Qt::Key k)
{
    return [n, k](Frm863 &f) {
        controls::TextBox *box = f.TxtValor->item(n);
        alFrente(box, false);
        box->setFocus(Qt::MouseFocusReason);
        processEvents();
        QTest::keyClick(box, k);
        processEvents();
    };
}

std::function<void(Frm863 &)> enBoton(controls::CommandButtonArray *Frm863::*botones, int i)
{
    return [botones, i](Frm863 &f) {
        controls::CommandButton *b = (f.*botones)->item(i);
        alFrente(b, false);
        ASSERT_TRUE(b->isVisible());
        b->click();
        processEvents();
    };
}

const AperturaDePantalla kAperturas[] = {
    {"a calculation assistant (Enter in box 103)", enCasilla(103, Qt::Key_Return)},
    {"the depreciation assistant (Enter in box 328)", enCasilla(328, Qt::Key_Return)},
    {"a list assistant (a digit in box 301)", enCasilla(301, Qt::Key_7)},
    {"a list assistant (Enter in box 301)", enCasilla(301, Qt::Key_Return)},
    {"an annex entry (the distribution list's Nuevo)", enBoton(&Frm863::cmdDistribucion, 0)},
    {"an annex entry (the vehicle list's Nuevo)", enBoton(&Frm863::cmdVehiculos, 0)},
    {"an annex entry (the non-domiciled list's Nuevo)", enBoton(&Frm863::cmdNoDomic, 0)},
    {"an annex entry (the loss list's Nuevo)", enBoton(&Frm863::cmdPerdida, 0)},
    {"an import (the distribution list's Importar)", enBoton(&Frm863::cmdDistribucion, 3)},
};

// Whatever brings a page to the front while no taxpayer is chosen or a refused one is shown,
// no screen of the form opens on the empty or refused RUC: the gate says why, and no box or
// working copy changes. The owner chosen again stores each assistant's box beside its detail.
TEST_F(SinGrabarTest, NoScreenOpensWhileNoTaxpayerIsChosenOrARefusedOneShown)
{
    const char *agro = famdb::kRucOtherUser2;
    const auto ninguna = [this](const char *mensaje) {
        // The loss list is offered.
        m_form->model().setText(108, "(1,000)");
        processEvents();
        for (const AperturaDePantalla &a : kAperturas) {
            SCOPED_TRACE(a.que);
            vuelveALaLista();
            const auto antes = casillasOrdenadas(*m_form, base());
            const auto copias = tablas(base(), true);
            {
                const PantallasAbiertas pantallas(m_form.get());
                a.abre(*m_form);
                EXPECT_EQ(pantallas.titulos(), std::vector<std::string>{});
            }
            EXPECT_EQ(test_support::shownTexts(m_script), std::vector<std::string>{mensaje});
            EXPECT_EQ(m_form->SSTab1->Tab(), 0);
            EXPECT_EQ(difiere(antes, casillasOrdenadas(*m_form, base())),
                      std::vector<std::string>{});
            EXPECT_EQ(tablas(base(), true), copias);
        }
    };

    abre(DatosDeclaracion());
    ninguna(loadsave::kMsgSinContribuyente);

    abre(DatosDeclaracion());
    elige(agro);
    teclea(m_form->TxtTelefono, "444555");
    asistente(103, "5000", QStringLiteral("5,000"));
    asistente(328, "10000", QStringLiteral("(10,000)"));
    elige(famdb::kRucUnsent);
    ninguna(loadsave::kMsgDeclaracionExiste);

    elige(agro);
    grabar();
    EXPECT_EQ(det(base(), agro, "103"), "5000");
    EXPECT_EQ(det(base(), agro, "520"), "5000");
    EXPECT_EQ(det(base(), agro, "328"), "-10000");
    EXPECT_EQ(suma(base(), "SELECT sum(SaldoFin) FROM F863MOVDA_IME WHERE doc_id_d=?", agro),
              10000);
    m_form->close();
    m_form.reset();
    cuadra(agro);
}

} // namespace
