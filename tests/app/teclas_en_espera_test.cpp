// The program held still (as a loaded machine holds it) while a clerk types on: on a real X
// display of the suite's own, without a window manager, the keys the X server holds meanwhile
// reach, in order, whichever screen has the keyboard as each is delivered.

#include "app/pantallas.h"
#include "famdb/famdb.h"
#include "platform/controls/beep.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/msgbox_qt.h"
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
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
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

// A clerk at the keyboard of the display: every `pausa` ms a key, pressed and released, goes
// where the X server sends keys (the window with the input focus), stamped with the moment.
void teclea(const std::vector<TeclaX> &teclas, int pausa)
{
    Display *x = XOpenDisplay(nullptr);
    const Window sello = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    for (const TeclaX &t : teclas) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
        Window foco = None;
        int revert = 0;
        XGetInputFocus(x, &foco, &revert);
        test_support::sendXKey(x, foco, t, test_support::xServerTime(x, sello));
        XFlush(x);
    }
    XSync(x, False);
    XDestroyWindow(x, sello);
    XCloseDisplay(x);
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
    static void SetUpTestSuite()
    {
        s_xvfb = new QProcess;
        const QByteArray display = test_support::startXvfb(*s_xvfb, s_failure);
        if (display.isEmpty())
            return;
        s_ready = test_support::applicationOnDisplay(display, s_failure);
        pRegistraPantallas();
    }

    static void TearDownTestSuite()
    {
        if (s_xvfb && s_xvfb->state() != QProcess::NotRunning) {
            s_xvfb->terminate();
            s_xvfb->waitForFinished(3000);
        }
    }

    void SetUp() override { ASSERT_TRUE(s_ready) << s_failure; }

    // What the return showed once it had taken the keys typed while the program stood still.
    struct Llegada {
        std::string arriba = "none"; // the screen on top then
        QString enPantalla;          // box 300 as shown
        std::string guardado;        // box 300 as the return holds it once the box is left
        int pitidos = -1;            // the beeps meanwhile
    };

    // Types `teclas` at 80 ms a key over the demo family's main window while the program
    // stands still, then looks once `tomadas` says the return has taken them (or the time is
    // up) and closes every screen.
    static Llegada tecleaConElProgramaQuieto(const char *nombre, const std::vector<TeclaX> &teclas,
                                             const std::function<bool(Frm863 *, qint64)> &tomadas)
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

        const int pitidos = controls::beepCount();
        std::thread clerk([&] { teclea(teclas, 80); });
        QThread::msleep(80 * teclas.size() + 500);
        clerk.join();

        // The screens open inside the keys' own event loops: a timer looks at them from there.
        bool visto = false;
        QElapsedTimer reloj;
        reloj.start();
        QTimer sondeo;
        sondeo.setInterval(20);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *f = qobject_cast<Frm863 *>(modal);
            const bool listo = f && f->isActiveWindow() && !controls::keysHeld()
                               && tomadas(f, reloj.elapsed());
            if (!visto && !listo && reloj.elapsed() < 20000)
                return;
            if (!visto) {
                visto = true;
                llegada.arriba = modal ? modal->metaObject()->className() : "none";
                llegada.pitidos = controls::beepCount() - pitidos;
                if (f) {
                    llegada.enPantalla = f->TxtValor->item(300)->Text().remove(QLatin1Char(','));
                    f->CmdGrabar->setFocus();
                    QApplication::processEvents();
                    llegada.guardado = f->model().text(300);
                }
            }
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->done(0);
            else if (!modal)
                sondeo.stop();
        });
        sondeo.start();
        EXPECT_TRUE(waitFor([&] { return visto && !sondeo.isActive(); }, 40000));
        sondeo.stop();
        screen_state().MDIFrm = nullptr;
        msg::setHandler(previo);
        familia.close();
        return llegada;
    }

    static QProcess *s_xvfb;
    static bool s_ready;
    static std::string s_failure;
};

QProcess *TeclasEnEsperaTest::s_xvfb = nullptr;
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
    EXPECT_EQ(llegada.enPantalla, QStringLiteral("850007"));
    EXPECT_EQ(llegada.guardado, "850,007");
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
    EXPECT_EQ(llegada.enPantalla, QStringLiteral("850005"));
    EXPECT_EQ(llegada.pitidos, 3);
    EXPECT_EQ(llegada.guardado, "850,005");
}
