// The program held still (as a loaded machine holds it) while a clerk types on: on a real X
// display of the suite's own, without a window manager, the keys the X server holds meanwhile
// reach, in order, whichever screen has the keyboard as each is delivered.

#include "app/pantallas.h"
#include "famdb/famdb.h"
#include "platform/controls/beep.h"
#include "platform/controls/combo.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "return_form/pages/frm863.h"
#include "shell/app_state.h"
#include "shell/mdifrm.h"
#include "shell/shared_helpers.h"
#include "tests/support/demo_family.h"
#include "tests/support/qt_application.h"
#include "tests/support/xvfb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// After the test framework, whose names the X11 macros would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/support/x_keys.h"

namespace {

using test_support::TeclaX;
using test_support::waitFor;

// A click of the clerk's, at a point of a window of the display.
struct ClicX {
    Window ventana = None;
    QPoint enVentana;
    QPoint enPantalla;
};

// The point `p` of `w`, as the X server names it.
ClicX clicEn(QWidget *w, QPoint p)
{
    QWidget *ventana = w->window();
    return {static_cast<Window>(ventana->winId()), w->mapTo(ventana, p), w->mapToGlobal(p)};
}

// A clerk at the display: every `pausa` ms each key of `antes`, then the click, where there is
// one, then each key of `teclas`; a key, pressed and released, goes where the X server sends
// keys (the window with the input focus), stamped with the moment.
void teclea(const std::vector<TeclaX> &teclas, int pausa, const std::optional<ClicX> &clic = {},
            const std::vector<TeclaX> &antes = {})
{
    Display *x = XOpenDisplay(nullptr);
    const Window sello = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const auto tecla = [&](const TeclaX &t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
        Window foco = None;
        int revert = 0;
        XGetInputFocus(x, &foco, &revert);
        test_support::sendXKey(x, foco, t, test_support::xServerTime(x, sello));
        XFlush(x);
    };
    for (const TeclaX &t : antes)
        tecla(t);
    if (clic) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
        test_support::sendXClick(x, clic->ventana, clic->enVentana.x(), clic->enVentana.y(),
                                 clic->enPantalla.x(), clic->enPantalla.y(),
                                 test_support::xServerTime(x, sello));
        XFlush(x);
    }
    for (const TeclaX &t : teclas)
        tecla(t);
    XSync(x, False);
    XDestroyWindow(x, sello);
    XCloseDisplay(x);
}

// The program stands still, as a loaded machine holds it, while the clerk types `antes`,
// clicks and types at 80 ms a step.
void tecleaConElProgramaQuieto(const std::vector<TeclaX> &teclas,
                               const std::optional<ClicX> &clic = {},
                               const std::vector<TeclaX> &antes = {})
{
    std::thread clerk([&] { teclea(teclas, 80, clic, antes); });
    QThread::msleep(80 * (antes.size() + teclas.size() + (clic ? 1 : 0)) + 500);
    clerk.join();
}

// Dead keys on keycodes the display leaves empty, as a layout that composes accented letters
// has them.
bool asignaTeclasMuertas(std::initializer_list<KeySym> muertas)
{
    Display *x = XOpenDisplay(nullptr);
    int primera = 0;
    int ultima = 0;
    XDisplayKeycodes(x, &primera, &ultima);
    int porTecla = 0;
    KeySym *mapa = XGetKeyboardMapping(x, static_cast<KeyCode>(primera), ultima - primera + 1,
                                       &porTecla);
    auto muerta = muertas.begin();
    for (int kc = ultima; kc >= primera && muerta != muertas.end(); --kc) {
        const KeySym *syms = mapa + static_cast<std::ptrdiff_t>(kc - primera) * porTecla;
        if (std::all_of(syms, syms + porTecla, [](KeySym s) { return s == NoSymbol; })) {
            KeySym sym = *muerta++;
            XChangeKeyboardMapping(x, kc, 1, &sym, 1);
        }
    }
    XFree(mapa);
    XSync(x, False);
    XCloseDisplay(x);
    return muerta == muertas.end();
}

class TeclasEnEsperaTest : public ::testing::Test {
protected:
    // Once for the process: the application made on the display stays on it.
    static void SetUpTestSuite() { [[maybe_unused]] static const bool set = (setDisplay(), true); }

    static void setDisplay()
    {
        const test_support::ProcessDisplay &display = test_support::processXvfb();
        s_failure = display.failure;
        if (display.name.isEmpty())
            return;
        s_ready = test_support::applicationOnDisplay(display.name, s_failure);
        pRegistraPantallas();
    }

    void SetUp() override { ASSERT_TRUE(s_ready) << s_failure; }

    // What the return showed once it had taken the keys typed while the program stood still.
    struct Llegada {
        std::string arriba = "none";         // the screen on top then
        std::map<int, QString> enPantalla;   // the boxes as shown
        std::map<int, std::string> guardado; // the boxes as the return holds them once left
        int pitidos = -1;                    // the beeps meanwhile
    };

    // Where the clerk is in the open return, and what is clicked and typed from there.
    struct EnLaDeclaracion {
        // Puts the return's pages and focus where the clerk starts; gives the point clicked,
        // where there is one.
        std::function<std::optional<ClicX>(Frm863 *)> prepara;
        std::vector<TeclaX> teclas;
        std::vector<TeclaX> antes; // typed before the click
    };

    // Types `teclas` at 80 ms a key over the demo family's main window while the program
    // stands still; where `luego` says, clicks and types again in the return thus opened, the
    // program standing still once more. Looks once `tomadas` says the return has taken the keys
    // (or the time is up), noting the `casillas`, and closes every screen.
    static Llegada tecleaConElProgramaQuieto(const char *nombre, const std::vector<TeclaX> &teclas,
                                             const std::function<bool(Frm863 *, qint64)> &tomadas,
                                             const std::vector<int> &casillas = {300},
                                             const std::optional<EnLaDeclaracion> &luego = {})
    {
        Llegada llegada;
        test_support::DemoFamily familia(nombre);
        familia.open();
        app_state().gsBaseDatos = familia.dir() + famdb::kDatabaseName;
        EXPECT_EQ(familia.installModule(test_support::kOneTransferDefinition).failures, 0);
        EXPECT_TRUE(familia.addDemoAnnexes());
        const msg::Handler previo = controls::installMessageBoxHandler();

        MDIFrm principal;
        screen_state().MDIFrm = &principal;
        principal.show();
        principal.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&principal));
        QApplication::processEvents();

        int pitidos = controls::beepCount();
        ::tecleaConElProgramaQuieto(teclas);

        // The screens open inside the keys' own event loops: a timer looks at them from there.
        enum class Paso { Abriendo, Preparada, Tecleada, Visto } paso = Paso::Abriendo;
        if (!luego)
            paso = Paso::Tecleada;
        std::optional<ClicX> clic;
        QElapsedTimer reloj;
        reloj.start();
        QTimer sondeo;
        sondeo.setInterval(20);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *f = qobject_cast<Frm863 *>(modal);
            const bool lista = f && f->isActiveWindow() && !controls::keysHeld();
            if (paso == Paso::Abriendo && lista) {
                clic = luego->prepara(f);
                paso = Paso::Preparada;
                reloj.start();
                return;
            }
            // The second time the program stands still, once the clerk's starting place has
            // been shown.
            if (paso == Paso::Preparada && lista && reloj.elapsed() > 300) {
                pitidos = controls::beepCount();
                ::tecleaConElProgramaQuieto(luego->teclas, clic, luego->antes);
                paso = Paso::Tecleada;
                reloj.start();
                return;
            }
            const bool tomada = paso == Paso::Tecleada && lista && tomadas(f, reloj.elapsed());
            if (paso != Paso::Visto && !tomada && reloj.elapsed() < 20000)
                return;
            if (paso != Paso::Visto) {
                paso = Paso::Visto;
                llegada.arriba = modal ? modal->metaObject()->className() : "none";
                llegada.pitidos = controls::beepCount() - pitidos;
                if (f) {
                    for (int n : casillas)
                        llegada.enPantalla[n] = f->TxtValor->item(n)->Text().remove(
                            QLatin1Char(','));
                    f->CmdGrabar->setFocus();
                    QApplication::processEvents();
                    for (int n : casillas)
                        llegada.guardado[n] = f->model().text(n);
                }
            }
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->done(0);
            else if (!modal)
                sondeo.stop();
        });
        sondeo.start();
        EXPECT_TRUE(waitFor([&] { return paso == Paso::Visto && !sondeo.isActive(); }, 60000));
        sondeo.stop();
        screen_state().MDIFrm = nullptr;
        msg::setHandler(previo);
        familia.close();
        return llegada;
    }

    // Where the clerk starts: a page of SSTab1 and the box with the focus; the click lands on
    // the second tab of SSTab1, or of its sub-pages.
    struct Partida {
        int pagina;
        int caja;
        bool subPagina;
    };

    // Opens the demo return, puts the clerk at `desde`, then, the program standing still, types
    // `antes`, clicks and types `teclas`; looks once the focus is in box `llega`, noting the
    // boxes of `guardado`.
    static Llegada tecleaAlrededorDeUnClic(const char *nombre, Partida desde,
                                           const std::vector<TeclaX> &antes,
                                           const std::vector<TeclaX> &teclas, int llega,
                                           const std::map<int, std::string> &guardado)
    {
        std::vector<int> casillas;
        for (const auto &[n, texto] : guardado)
            casillas.push_back(n);
        EnLaDeclaracion luego;
        luego.antes = antes;
        luego.teclas = teclas;
        luego.prepara = [desde](Frm863 *f) {
            f->SSTab1->selectByUser(desde.pagina, Qt::ShortcutFocusReason);
            f->TxtValor->item(desde.caja)->setFocus();
            controls::TabStrip *strip = desde.subPagina ? f->SSTab3 : f->SSTab1;
            return clicEn(strip->tabBar(), strip->TabButtonRect(1).center());
        };
        return tecleaConElProgramaQuieto(
            nombre, {{XK_d, Mod1Mask}, {XK_m}, {XK_m, Mod1Mask}},
            [llega](Frm863 *f, qint64) {
                return QApplication::focusWidget() == f->TxtValor->item(llega);
            },
            casillas, luego);
    }

    static bool s_ready;
    static std::string s_failure;
};

bool TeclasEnEsperaTest::s_ready = false;
std::string TeclasEnEsperaTest::s_failure;

} // namespace

// Alt+D M opens the list of returns, Alt+M its first one, Alt+F the page of box 300 (85000),
// End 7 Tab makes it 850007: typed at 80 ms a key while the program stands still, they open the
// return and leave 850007 in box 300.
TEST_F(TeclasEnEsperaTest, KeysTypedWhileTheProgramStandsStillOpenTheReturnAndFillItsBox)
{
    const std::vector<TeclaX> teclas = {{XK_d, Mod1Mask}, {XK_m},   {XK_m, Mod1Mask},
                                        {XK_f, Mod1Mask}, {XK_End}, {XK_7},
                                        {XK_Tab}};
    // Taken once the Tab has left box 300.
    const Llegada llegada = tecleaConElProgramaQuieto("busy_keys", teclas, [](Frm863 *f, qint64) {
        return QApplication::focusWidget() != f->TxtValor->item(300);
    });
    EXPECT_EQ(llegada.arriba, "Frm863") << "the return never opened";
    EXPECT_EQ(llegada.enPantalla.at(300), QStringLiteral("850007"));
    EXPECT_EQ(llegada.guardado.at(300), "850,007");
}

// On a layout with dead keys, End then ´a ´5 ¨space `e typed into box 300 (85000) while the
// program stands still, the return opening meanwhile: the composed letters reach the box as
// keys typed in it do, its rule keeps the digits only, every character refused beeps, and
// the return keeps what the box shows.
TEST_F(TeclasEnEsperaTest, DeadKeysTypedWhileTheReturnOpensMeetTheRuleOfItsAmountBox)
{
    ASSERT_TRUE(asignaTeclasMuertas({XK_dead_acute, XK_dead_diaeresis, XK_dead_grave}));
    const std::vector<TeclaX> teclas = {{XK_d, Mod1Mask},
                                        {XK_m},
                                        {XK_m, Mod1Mask},
                                        {XK_f, Mod1Mask},
                                        {XK_End},
                                        {XK_dead_acute},
                                        {XK_a},
                                        {XK_dead_acute},
                                        {XK_5},
                                        {XK_dead_diaeresis},
                                        {XK_space},
                                        {XK_dead_grave},
                                        {XK_e}};
    // The last key, e after the dead grave, has reached the box once its composition was
    // refused or taken; the keys are all delivered once none is held.
    const Llegada llegada
        = tecleaConElProgramaQuieto("busy_dead_keys", teclas, [](Frm863 *f, qint64 ms) {
              return QApplication::focusWidget() == f->TxtValor->item(300) && ms > 1500;
          });
    EXPECT_EQ(llegada.arriba, "Frm863") << "the return never opened";
    // á, " and è are refused; the 5 left alone by its dead key is a digit.
    EXPECT_EQ(llegada.enPantalla.at(300), QStringLiteral("850005"));
    EXPECT_EQ(llegada.pitidos, 3);
    EXPECT_EQ(llegada.guardado.at(300), "850,005");
}

// A click on a tab turns the page, and the page's entry lets events run (DoEvents) before it
// puts the focus in its first box. Keys typed after the click, the program standing still,
// reach that box in order: none is lost, none lands in the box the click left. Keys typed
// before the click reach the box they were typed in, all of them, and only those typed after it
// follow the page. From box 108 of "Impuesto a la Renta" a click on "Estados Financieros" leads
// to box 300 (85000), from box 300 a click on the sub-page "Pasivo y Patrimonio" to box 331
// (95000).
TEST_F(TeclasEnEsperaTest, KeysTypedAroundAClickThatTurnsThePageReachTheirBoxes)
{
    const std::vector<TeclaX> fin7Tab = {{XK_End}, {XK_7}, {XK_Tab}};
    const struct {
        const char *que;
        const char *modo; // the program's hold: keys typed after the click, or before and after
        int pagina;       // SSTab1's page the clerk starts on, with the focus in `caja`
        int caja;
        bool subPagina; // the click on "Pasivo y Patrimonio", else on "Estados Financieros"
        std::vector<TeclaX> antes;
        std::vector<TeclaX> despues;
        int llega; // the box the last Tab reaches
        std::map<int, std::string> guardado;
    } casos[] = {
        {"End 7 Tab after Estados Financieros",
         "busy_click",
         2,
         108,
         false,
         {},
         fin7Tab,
         400,
         {{300, "850,007"}, {330, "1,180,007"}, {108, ""}}},
        {"9 8 7 Tab 6 Tab after Estados Financieros",
         "busy_click",
         2,
         108,
         false,
         {},
         {{XK_9}, {XK_8}, {XK_7}, {XK_Tab}, {XK_6}, {XK_Tab}},
         301,
         {{300, "987"}, {400, "6"}, {108, ""}}},
        {"End 7 Tab after Pasivo y Patrimonio",
         "busy_click",
         1,
         300,
         true,
         {},
         fin7Tab,
         431,
         {{331, "950,007"}, {300, "85,000"}}},
        {"1 2 3, Estados Financieros, End 7 Tab",
         "busy_keys_then_click",
         2,
         108,
         false,
         {{XK_1}, {XK_2}, {XK_3}},
         fin7Tab,
         400,
         {{108, "(123)"}, {300, "850,007"}}},
        {"End 1, Pasivo y Patrimonio, End 7 Tab",
         "busy_keys_then_click",
         1,
         300,
         true,
         {{XK_End}, {XK_1}},
         fin7Tab,
         431,
         {{300, "850,001"}, {331, "950,007"}}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        const Llegada llegada = tecleaAlrededorDeUnClic(c.modo, {c.pagina, c.caja, c.subPagina},
                                                        c.antes, c.despues, c.llega, c.guardado);
        EXPECT_EQ(llegada.arriba, "Frm863") << "the return never opened";
        EXPECT_EQ(llegada.guardado, c.guardado);
        EXPECT_EQ(llegada.pitidos, 0);
    }
}

// The page "Identificación de Vehículos" leaves the focus on its tabs, where End does nothing and
// Tab leads to the vehicle list. Keys typed while the click on its tab turns the page, the
// program standing still, do what they do when typed once the page shows: End then Tab leaves
// the list at its first column, Tab then End at its last.
TEST_F(TeclasEnEsperaTest, KeysTypedWhileAClickTurnsThePageDoWhatTheyDoAfterIt)
{
    const std::vector<TeclaX> abre = {{XK_d, Mod1Mask}, {XK_m}, {XK_m, Mod1Mask}};
    constexpr int kVehiculos = 4;
    struct Lista {
        std::string foco;
        int columna = -1;
        int desplazada = -1; // how far the list is scrolled sideways
    };
    const struct {
        const char *que;
        std::vector<TeclaX> teclas;
        bool alFinal; // the list ends at its last column
    } casos[] = {
        {"End Tab", {{XK_End}, {XK_Tab}}, false},
        {"Tab End", {{XK_Tab}, {XK_End}}, true},
    };
    for (const auto &c : casos) {
        std::map<bool, Lista> listas;
        for (bool mientrasGira : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.que << (mientrasGira ? " while" : " after") << " the page turns");
            EnLaDeclaracion luego;
            luego.teclas = c.teclas;
            luego.prepara = [mientrasGira](Frm863 *f) {
                f->SSTab1->selectByUser(5, Qt::ShortcutFocusReason);
                controls::TabStrip *strip = f->SSTab4;
                // Typed after: the page has turned, and the click lands on its own tab.
                if (!mientrasGira)
                    strip->selectByUser(kVehiculos, Qt::MouseFocusReason);
                QApplication::processEvents();
                return clicEn(strip->tabBar(), strip->TabButtonRect(kVehiculos).center());
            };
            Lista &lista = listas[mientrasGira];
            const Llegada llegada = tecleaConElProgramaQuieto(
                "busy_vehicles", abre,
                [&lista](Frm863 *f, qint64 ms) {
                    if (ms < 1500)
                        return false;
                    QWidget *foco = QApplication::focusWidget();
                    lista.foco = foco ? foco->objectName().toStdString() : "none";
                    lista.columna = f->grdVehiculos->Col();
                    lista.desplazada = f->grdVehiculos->horizontalScrollBar()->value();
                    return true;
                },
                {300}, luego);
            EXPECT_EQ(llegada.arriba, "Frm863") << "the return never opened";
            EXPECT_EQ(lista.foco, "grdVehiculos");
            EXPECT_EQ(llegada.pitidos, 0);
        }
        SCOPED_TRACE(c.que);
        EXPECT_EQ(listas[true].columna, listas[false].columna);
        EXPECT_EQ(listas[true].desplazada, listas[false].desplazada);
        EXPECT_EQ(listas[false].columna > 0, c.alFinal);
    }
}

// From an open box of the page of box 215, which is greyed, the program standing still: keys
// typed into the open box, a click into box 215, a key that moves nothing there, then a digit.
// Once delivered, the digit is refused with a beep and lands in no box, and the focus stays in
// the open box.
TEST_F(TeclasEnEsperaTest, ADigitTypedAheadAfterAClickIntoAClosedBoxLandsNowhere)
{
    constexpr int kCerrada = 215;
    const struct {
        const char *que;
        std::vector<TeclaX> antes;
        TeclaX quieta; // moves nothing
        int pitidos;   // the digit's, and an Alt chord's that no control takes
    } casos[] = {
        {"click, Esc, 7", {}, {XK_Escape}, 1},
        {"End, click, F5, 7", {{XK_End}}, {XK_F5}, 1},
        {"End, click, Alt+J, 7", {{XK_End}}, {XK_j, Mod1Mask}, 2},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        int abierta = 0;
        bool cerrada = false;
        std::string foco;
        std::map<int, QString> antes; // every open box, as shown before the keys
        std::map<int, QString> despues;
        EnLaDeclaracion luego;
        luego.antes = c.antes;
        luego.teclas = {c.quieta, {XK_7}};
        luego.prepara = [&](Frm863 *f) {
            controls::TextBox *clicada = f->TxtValor->item(kCerrada);
            // The pages that hold the box come to the front, as the clerk's clicks bring them.
            for (QWidget *w = clicada->parentWidget(); w; w = w->parentWidget()) {
                auto *strip = qobject_cast<controls::TabStrip *>(w);
                for (int i = 0; strip && i < strip->Tabs(); ++i) {
                    if (strip->widget(i)->isAncestorOf(clicada) && strip->Tab() != i)
                        strip->selectByUser(i, Qt::ShortcutFocusReason);
                }
            }
            QApplication::processEvents();
            cerrada = clicada->isVisible() && !clicada->isEnabled();
            for (int n : f->TxtValor->indexes()) {
                controls::TextBox *t = f->TxtValor->item(n);
                if (!t->isEnabled() || t->isReadOnly())
                    continue;
                antes[n] = t->Text();
                if (!abierta && t->isVisible())
                    abierta = n;
            }
            if (abierta)
                f->TxtValor->item(abierta)->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            return clicEn(clicada, clicada->rect().center());
        };
        const Llegada llegada = tecleaConElProgramaQuieto(
            "busy_closed_click", {{XK_d, Mod1Mask}, {XK_m}, {XK_m, Mod1Mask}},
            [&](Frm863 *f, qint64 ms) {
                if (ms < 1500)
                    return false;
                QWidget *w = QApplication::focusWidget();
                foco = w ? w->objectName().toStdString() : "none";
                if (abierta && w == f->TxtValor->item(abierta))
                    foco = "the open box";
                for (const auto &[n, texto] : antes)
                    despues[n] = f->TxtValor->item(n)->Text();
                return true;
            },
            {}, luego);
        ASSERT_TRUE(cerrada) << "box " << kCerrada << " is not shown greyed";
        ASSERT_NE(abierta, 0) << "no open box beside it";
        ASSERT_EQ(llegada.arriba, "Frm863");
        EXPECT_EQ(foco, "the open box");
        EXPECT_EQ(despues, antes);
        EXPECT_EQ(llegada.pitidos, c.pitidos);
    }
}

// From box 300 (85000) of "Estados Financieros", the program standing still: End 4 typed into
// it, a click on the balance sheet's scroll bar, then more keys. A click that hides the half
// holding the box gives the bar the keyboard, and 7 Enter Space after it press no button and
// change no box, each refused with a beep; a click that hides nothing leaves the 7 after it to
// the box.
TEST_F(TeclasEnEsperaTest, KeysTypedAheadAfterAClickOnTheBalanceSheetsBarPressNoButton)
{
    const struct {
        const char *que;
        bool abajo; // the bar's lower arrow, which hides the half of box 300
        std::vector<TeclaX> teclas;
        std::string foco;
        std::string en300;
        int pitidos; // the keys the bar refuses
    } casos[] = {
        {"the lower arrow", true, {{XK_7}, {XK_Return}, {XK_space}}, "VScroll1", "850,004", 3},
        {"the upper arrow", false, {{XK_7}}, "300", "8,500,047", 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        std::string foco;
        int mitad = 0;
        std::map<int, QString> otras; // every open box but 300, as shown before the keys
        std::map<int, QString> despues;
        EnLaDeclaracion luego;
        luego.antes = {{XK_End}, {XK_4}};
        luego.teclas = c.teclas;
        luego.prepara = [&](Frm863 *f) {
            f->SSTab1->selectByUser(1, Qt::ShortcutFocusReason);
            f->SSTab3->selectByUser(0, Qt::ShortcutFocusReason);
            f->TxtValor->item(300)->setFocus();
            QApplication::processEvents();
            for (int n : f->TxtValor->indexes()) {
                controls::TextBox *t = f->TxtValor->item(n);
                if (n != 300 && t->isEnabled() && !t->isReadOnly())
                    otras[n] = t->Text();
            }
            QScrollBar *barra = f->VScroll1;
            const int y = c.abajo ? barra->height() - 4 : 4;
            return clicEn(barra, QPoint(barra->width() / 2, y));
        };
        const Llegada llegada = tecleaConElProgramaQuieto(
            "busy_bar_click", {{XK_d, Mod1Mask}, {XK_m}, {XK_m, Mod1Mask}},
            [&](Frm863 *f, qint64 ms) {
                if (ms < 1500)
                    return false;
                QWidget *w = QApplication::focusWidget();
                foco = w ? w->objectName().toStdString() : "none";
                if (w == f->TxtValor->item(300))
                    foco = "300";
                mitad = f->VScroll1->value();
                for (const auto &[n, texto] : otras)
                    despues[n] = f->TxtValor->item(n)->Text();
                return true;
            },
            {300}, luego);
        // A button pressed would have left a message, or another screen, on top.
        ASSERT_EQ(llegada.arriba, "Frm863");
        EXPECT_EQ(foco, c.foco);
        EXPECT_EQ(mitad, c.abajo ? 15 : 1);
        EXPECT_EQ(llegada.guardado.at(300), c.en300);
        EXPECT_EQ(despues, otras);
        EXPECT_EQ(llegada.pitidos, c.pitidos);
    }
}

// A new return with a taxpayer chosen, a telephone and box 108 typed, the focus back in the RUC
// list: the taxpayer's own RUC typed into the list again, then Tab, the program standing still.
// The choice changes nothing: no question, no reset, what was typed stays.
TEST_F(TeclasEnEsperaTest, TheHeldTaxpayerTypedAheadAgainKeepsWhatWasTyped)
{
    const std::string ruc = famdb::kRucOtherUser2;
    std::vector<TeclaX> teclas;
    for (char c : ruc)
        teclas.push_back({static_cast<KeySym>(XK_0 + (c - '0'))});
    teclas.push_back({XK_Tab});
    std::string elegido;
    QString telefono;
    EnLaDeclaracion luego;
    luego.teclas = teclas;
    luego.prepara = [&](Frm863 *f) -> std::optional<ClicX> {
        controls::Combo *lista = f->CmbRuc;
        int indice = -1;
        for (int i = 0; i < lista->count(); ++i) {
            if (lista->itemText(i).startsWith(QString::fromStdString(ruc)))
                indice = i;
        }
        lista->setFocus();
        lista->setCurrentIndex(indice - 1);
        QTest::keyClick(lista, Qt::Key_Down);
        QApplication::processEvents();
        QTest::keyClicks(f->TxtTelefono, QStringLiteral("121212"));
        f->SSTab1->selectByUser(2, Qt::ShortcutFocusReason);
        f->TxtValor->item(108)->setFocus();
        QTest::keyClicks(f->TxtValor->item(108), QStringLiteral("3000"));
        f->SSTab1->selectByUser(0, Qt::ShortcutFocusReason);
        lista->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        return std::nullopt;
    };
    const Llegada llegada = tecleaConElProgramaQuieto(
        "busy_same_taxpayer", {{XK_d, Mod1Mask}, {XK_n}},
        [&](Frm863 *f, qint64 ms) {
            if (ms < 1500 || QApplication::focusWidget() == f->CmbRuc)
                return false;
            elegido = f->model().sRuc;
            telefono = f->TxtTelefono->Text();
            return true;
        },
        {108}, luego);
    ASSERT_EQ(llegada.arriba, "Frm863");
    EXPECT_EQ(elegido, ruc);
    EXPECT_EQ(telefono, QStringLiteral("121212"));
    EXPECT_EQ(llegada.guardado.at(108), "(3,000)");
    EXPECT_EQ(llegada.pitidos, 0);
}
