// Screens under a real window manager: an Xvfb display of the suite's own with openbox on it,
// the program's widgets on that display. Both are test packages (scripts/install-deps): where
// either does not come up, every test fails and says why.

#include "platform/controls/beep.h"
#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/key_hold.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/server_clock.h"
#include "platform/controls/textbox.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/window_style.h"
#include "shell/app_state.h"
#include "shell/frmconsultas.h"
#include "shell/frmubigeo.h"
#include "shell/shared_helpers.h"

#include "tests/support/plazo.h"
#include "tests/support/qt_application.h"
#include "tests/support/xvfb.h"

#include <QApplication>
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// After the test framework, whose names the X11 macros would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include "tests/support/x_keys.h"

namespace {

using test_support::TeclaX;
using test_support::waitFor;

// Keys as the X server sends them to the window of `to`: each pressed and released; stamped
// with the moment they are typed where `stamped`, as typed keys are.
void sendKeys(QWidget *to, const std::vector<TeclaX> &teclas, bool stamped = false)
{
    Display *x = XOpenDisplay(nullptr);
    Time now = CurrentTime;
    if (stamped) {
        const Window stamp = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        now = test_support::xServerTime(x, stamp);
        XDestroyWindow(x, stamp);
    }
    for (const TeclaX &t : teclas)
        test_support::sendXKey(x, static_cast<Window>(to->winId()), t, now);
    XSync(x, False);
    XCloseDisplay(x);
}

// A window of another program, captioned as the host's, shown by the window manager.
struct OtroPrograma {
    Display *x = XOpenDisplay(nullptr);
    Window ventana = XCreateSimpleWindow(x, DefaultRootWindow(x), 760, 400, 160, 90, 0, 0, 0);

    OtroPrograma()
    {
        XStoreName(x, ventana, "Kalvari");
        XMapWindow(x, ventana);
        XSync(x, False);
    }
    ~OtroPrograma()
    {
        XDestroyWindow(x, ventana);
        XCloseDisplay(x);
    }
    bool visible()
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(x, ventana, &a) && a.map_state == IsViewable;
    }
    bool tieneElTeclado()
    {
        Window foco = None;
        int vuelta = 0;
        XGetInputFocus(x, &foco, &vuelta);
        return foco == ventana;
    }
    // The keyboard goes to it as `wmctrl -a` sends it there, through the window manager; true
    // once the program has seen it go.
    bool tomaElTeclado()
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = ventana;
        e.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2; // asked for by a pager
        XSendEvent(x, DefaultRootWindow(x), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(x, False);
        return waitFor(
            [this] { return tieneElTeclado() && QApplication::activeWindow() == nullptr; });
    }
};

// Whether the X server gives the keyboard to `w`: the toolkit may take a window for active a
// moment before the window manager has moved the keyboard there.
bool tieneElTecladoX(QWidget *w)
{
    Display *x = XOpenDisplay(nullptr);
    Window foco = None;
    int vuelta = 0;
    XGetInputFocus(x, &foco, &vuelta);
    XCloseDisplay(x);
    return foco == static_cast<Window>(w->winId());
}

// A second window of the program: the return form's Teléfono with its number, and Grabar.
struct Formulario {
    QWidget ventana;
    controls::TextBox *telefono = new controls::TextBox(&ventana);
    controls::CommandButton *grabar = new controls::CommandButton(QStringLiteral("&Grabar"),
                                                                  &ventana);
    int grabados = 0;

    Formulario()
    {
        ventana.setGeometry(440, 100, 300, 120);
        auto *layout = new QVBoxLayout(&ventana);
        layout->addWidget(telefono);
        layout->addWidget(grabar);
        telefono->setText(QStringLiteral("215678"));
        QObject::connect(grabar, &controls::CommandButton::Click, [this] { ++grabados; });
        ventana.show();
    }
    // It has the keyboard, the caret at the end of the number.
    bool activa()
    {
        ventana.activateWindow();
        if (!waitFor([this] {
                return QApplication::activeWindow() == &ventana && tieneElTecladoX(&ventana);
            }))
            return false;
        telefono->setFocus();
        telefono->end(false);
        return waitFor([this] { return telefono->hasFocus(); });
    }
};

// Keys the X server holds down while a case runs repeat only as the case types them.
struct SinRepeticion {
    Display *x = XOpenDisplay(nullptr);
    SinRepeticion()
    {
        XAutoRepeatOff(x);
        XSync(x, False);
    }
    ~SinRepeticion()
    {
        XAutoRepeatOn(x);
        XCloseDisplay(x);
    }
};

// The display and its window manager, started once for the process (the application made on
// that display stays on it), and ended as it ends.
class WindowManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        [[maybe_unused]] static const bool started = (startDisplay(), true);
    }

    static void startDisplay()
    {
        // One display with its window manager at a time: started side by side on a loaded
        // machine they frame their windows too late for the waits below. Held until the
        // process ends.
        // Beside the test program, so a run leaves nothing in the temporary folder.
        const std::string lock = (std::filesystem::read_symlink("/proc/self/exe").parent_path()
                                  / "wm-test.lock")
                                     .string();
        const int held = ::open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (held >= 0)
            ::flock(held, LOCK_EX);
        const test_support::ProcessDisplay &display = test_support::processXvfb();
        if (display.name.isEmpty()) {
            s_failure = display.failure;
            return;
        }
        auto *wm = new QProcess; // kept to the end
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name));
        wm->setProcessEnvironment(env);
        wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!wm->waitForStarted(20000)) {
            s_failure = "openbox cannot be started";
            return;
        }
        test_support::endWithTheProcess(*wm);
        Display *x = XOpenDisplay(display.name.constData());
        if (!x) {
            s_failure = "the display cannot be opened";
            return;
        }
        QElapsedTimer wait;
        wait.start();
        while (!windowManagerNamed(x) && wait.elapsed() < 20000)
            QThread::msleep(100);
        const bool running = windowManagerNamed(x) && framesAWindow(x);
        XCloseDisplay(x);
        if (!running) {
            s_failure = "openbox does not come up";
            return;
        }
        s_pids = {static_cast<pid_t>(wm->processId()), display.server};
        s_ready = test_support::applicationOnDisplay(display.name, s_failure);
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << s_failure;
        // Every case ends in seconds, or in a minute where its own waits expire; three minutes
        // leave room for a loaded machine and end before ctest's timeout.
        m_deadline.emplace(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                           std::chrono::seconds(180), [] {
                               for (const pid_t pid : s_pids)
                                   ::kill(pid, SIGTERM);
                           });
    }

    void TearDown() override { m_deadline.reset(); }

    static bool windowManagerNamed(Display *x)
    {
        const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data);
        if (data)
            XFree(data);
        return count == 1;
    }

    // The window manager names itself before it manages windows, and a window mapped in between
    // can stay unmapped for good: it is up once it has framed a window of its own.
    static bool framesAWindow(Display *x)
    {
        const Window root = DefaultRootWindow(x);
        const Window probe = XCreateSimpleWindow(x, root, 0, 0, 10, 10, 0, 0, 0);
        bool framed = false;
        QElapsedTimer wait;
        wait.start();
        while (!framed && wait.elapsed() < 20000) {
            XMapWindow(x, probe);
            XSync(x, False);
            QThread::msleep(100);
            Window parent = None;
            Window top = None;
            Window *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(x, probe, &top, &parent, &children, &count))
                framed = parent != root;
            if (children)
                XFree(children);
        }
        XDestroyWindow(x, probe);
        XSync(x, False);
        return framed;
    }

    // The 32-bit items of a window's property, by name, of `type`.
    static std::vector<long> propertyItems(Display *x, Window id, const char *property, Atom type,
                                           long length)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(x, id, XInternAtom(x, property, False), 0, length, False, type, &actual,
                           &format, &count, &after, &data);
        std::vector<long> items;
        for (unsigned long i = 0; format == 32 && i < count; ++i)
            items.push_back(reinterpret_cast<const long *>(data)[i]);
        if (data)
            XFree(data);
        return items;
    }

    // The atoms of a window's property, by name.
    static QStringList atoms(QWidget *w, const char *property)
    {
        Display *x = XOpenDisplay(nullptr);
        QStringList names;
        for (const long atom :
             propertyItems(x, static_cast<Window>(w->winId()), property, XA_ATOM, 64)) {
            char *name = XGetAtomName(x, static_cast<Atom>(atom));
            names << QString::fromLatin1(name);
            XFree(name);
        }
        XCloseDisplay(x);
        return names;
    }

    // The 32-bit values of a window's property, by name, whatever its type.
    static std::vector<long> cardinals(QWidget *w, const char *property)
    {
        Display *x = XOpenDisplay(nullptr);
        const std::vector<long> values = propertyItems(x, static_cast<Window>(w->winId()),
                                                       property, AnyPropertyType, 16);
        XCloseDisplay(x);
        return values;
    }

    // The window's frame as the X server has it: none until the window manager has put the
    // window in its frame, told the frame's extents and shown it.
    static std::optional<QRect> serverFrame(QWidget *w)
    {
        Display *x = XOpenDisplay(nullptr);
        const Window id = static_cast<Window>(w->winId());
        std::optional<QRect> frame;
        Window root = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        XWindowAttributes attributes{};
        if (XQueryTree(x, id, &root, &parent, &children, &count) && parent != root
            && XGetWindowAttributes(x, id, &attributes) && attributes.map_state == IsViewable) {
            const std::vector<long> extents // l, r, t, b
                = propertyItems(x, id, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
            int left = 0;
            int top = 0;
            Window child = None;
            if (extents.size() == 4
                && XTranslateCoordinates(x, id, root, 0, 0, &left, &top, &child)) {
                frame = QRect(QPoint(left - int(extents[0]), top - int(extents[2])),
                              QSize(attributes.width + int(extents[0] + extents[1]),
                                    attributes.height + int(extents[2] + extents[3])));
            }
        }
        if (children)
            XFree(children);
        XCloseDisplay(x);
        return frame;
    }

    // Shown, framed by the window manager, title bar included, and the toolkit told of it. The
    // window manager tells the frame's extents before it puts the window in the frame, and the
    // toolkit learns of each step after the server: measured in between, a screen seems to
    // stand a title bar higher than it does.
    static bool framed(QWidget *w)
    {
        return waitFor([w] {
            if (!w->isVisible())
                return false;
            const std::optional<QRect> frame = serverFrame(w);
            return frame && w->frameGeometry() == *frame && w->geometry().top() > frame->top();
        });
    }

    // The main window at its place and size, shown and framed.
    static bool showMainWindow(QMainWindow &main)
    {
        pUbicaFormulario(&main, -60, -60, 7320, 9720);
        main.show();
        return framed(&main);
    }

    // The main window as the program's: menus, toolbar, background and status bar, shown and
    // framed.
    static bool showFurnishedMainWindow(QMainWindow &main)
    {
        controls::setWindowStyle(&main, controls::mainWindow());
        main.menuBar()->addMenu(QStringLiteral("&Declaraciones"));
        main.addToolBar(QStringLiteral("tlbMenu"))->addAction(QStringLiteral("Nueva"));
        main.setCentralWidget(new QWidget);
        main.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("RUC : 20603214570")), 1);
        return showMainWindow(main);
    }

    // A screen's frame stands within the main window's sides.
    static void expectWithinSides(const QWidget &screen, const QWidget &main)
    {
        const QRect outer = screen.frameGeometry();
        const QRect mainOuter = main.frameGeometry();
        EXPECT_LE(outer.right(), mainOuter.right()) << "the main window's right edge";
        EXPECT_GE(outer.left(), mainOuter.left()) << "the main window's left edge";
    }

    // The window manager names `w` its active window, and the X server gives it the keyboard.
    // The window manager handles what it is asked in order: no activation asked before (of a
    // window of an earlier case, or of this one's) can still take the keyboard away, however
    // late a loaded machine lets it run.
    static bool activaParaElGestor(QWidget *w)
    {
        Display *x = XOpenDisplay(nullptr);
        const std::vector<long> active = propertyItems(x, DefaultRootWindow(x),
                                                       "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
        XCloseDisplay(x);
        return active.size() == 1 && static_cast<WId>(active.front()) == w->winId()
               && tieneElTecladoX(w);
    }

    // The main window, framed and active: a box with the focus and a button under it.
    struct Principal {
        explicit Principal(const QString &boton)
        {
            ventana.setGeometry(100, 100, 300, 200);
            auto *layout = new QVBoxLayout(&ventana);
            campo = new controls::TextBox(&ventana);
            this->boton = new controls::CommandButton(boton, &ventana);
            layout->addWidget(campo);
            layout->addWidget(this->boton);
            ventana.show();
            activa = framed(&ventana);
            ventana.activateWindow();
            activa = activa && waitFor([this] {
                         return QApplication::activeWindow() == &ventana
                                && activaParaElGestor(&ventana);
                     });
            campo->setFocus();
        }
        QWidget ventana;
        controls::TextBox *campo;
        controls::CommandButton *boton;
        bool activa = false;
    };

    // A window of another program, a second window of the program's, and the main window with
    // the keyboard, each shown.
    struct TresVentanas {
        OtroPrograma kalvari;
        Formulario form;
        std::optional<Principal> p;
        bool listas = false;
        TresVentanas()
        {
            const bool formMostrado = framed(&form.ventana);
            p.emplace(QStringLiteral("&Abrir"));
            listas = formMostrado && p->activa && waitFor([this] { return kalvari.visible(); });
        }
    };

    static bool s_ready;
    static std::string s_failure;
    // The window manager's and the display's, for a case that ends the run.
    static std::vector<pid_t> s_pids;
    std::optional<test_support::Plazo> m_deadline;
};

bool WindowManagerTest::s_ready = false;
std::string WindowManagerTest::s_failure;
std::vector<pid_t> WindowManagerTest::s_pids;

// A screen's place is its frame's, whichever way the toolkit tells the window manager; one
// without a place is centred over the window that opens it.
TEST_F(WindowManagerTest, TheFrameStandsWhereTheScreenPutsIt)
{
    QMainWindow main;
    controls::setWindowStyle(&main, controls::mainWindow());
    main.resize(648, 488);
    main.move(-4, -4);
    main.show();
    ASSERT_TRUE(framed(&main));
    EXPECT_EQ(main.frameGeometry().topLeft(), QPoint(-4, -4));

    // Placed in its own show event, as the screens' loads do.
    class Placed : public controls::Form {
    protected:
        void showEvent(QShowEvent *event) override
        {
            resize(375, 192);
            move(136, 111);
            controls::Form::showEvent(event);
        }
    };
    Placed placed;
    controls::setWindowStyle(&placed, controls::fixedDialog());
    placed.show();
    ASSERT_TRUE(framed(&placed));
    EXPECT_EQ(placed.frameGeometry().topLeft(), QPoint(136, 111));
    EXPECT_GT(placed.geometry().top(), 111);
    placed.hide();

    controls::Form unplaced;
    controls::setWindowStyle(&unplaced, controls::fixedDialog());
    unplaced.resize(354, 287);
    unplaced.show();
    ASSERT_TRUE(framed(&unplaced));
    EXPECT_EQ(unplaced.frameGeometry().topLeft(),
              main.frameGeometry().topLeft() + QPoint((648 - 354) / 2, (488 - 287) / 2));
}

// The centred screens stand by the main window's size alone: the main window's own place,
// which a window manager keeps at -60 twips, is not added.
TEST_F(WindowManagerTest, ACentredScreenStandsByTheMainWindowsSizeAlone)
{
    QMainWindow main;
    controls::setWindowStyle(&main, controls::mainWindow());
    ASSERT_TRUE(showMainWindow(main));
    ASSERT_EQ(main.frameGeometry().topLeft(), QPoint(-4, -4));
    screen_state().MDIFrm = &main;

    // As the list of unsent returns places itself.
    controls::Form list;
    controls::setWindowStyle(&list, controls::fixedDialog());
    pUbicaFormulario(&list, 0, 0, 4530, 7755);
    pCentraFormulario(&list);
    list.show();
    const bool shown = framed(&list);
    screen_state().MDIFrm = nullptr;
    ASSERT_TRUE(shown);
    EXPECT_EQ(list.frameGeometry().topLeft(), QPoint(controls::twipsToPixels((9720 - 7755) / 2),
                                                     controls::twipsToPixels((7320 - 4530) / 2)));
}

// The return form, centred over the main window, grows to show its tab strip and Salir, which
// its design puts past its client area: it grows to the left, within the main window's sides.
TEST_F(WindowManagerTest, AScreenThatGrowsStaysWithinTheMainWindow)
{
    QMainWindow main;
    controls::setWindowStyle(&main, controls::mainWindow());
    ASSERT_TRUE(showMainWindow(main));
    screen_state().MDIFrm = &main;

    class ReturnForm : public controls::Form {
    public:
        explicit ReturnForm(QWidget *parent) : controls::Form(parent)
        {
            setObjectName(QStringLiteral("Frm863"));
            controls::placeTwips(new QTabWidget(this), 60, 60, 9495, 5700);
            controls::placeTwips(new controls::CommandButton(QStringLiteral("&Salir"), this), 8700,
                                 5820, 870, 435);
        }

    protected:
        void showEvent(QShowEvent *event) override
        {
            pUbicaFormulario(this, 0, 0, 6825, 9615);
            pCentraFormulario(this);
            top = y();
            controls::Form::showEvent(event);
        }

    public:
        int top = 0;
    };
    ReturnForm form(&main);
    form.show();
    const bool shown = framed(&form);
    screen_state().MDIFrm = nullptr;
    ASSERT_TRUE(shown);
    EXPECT_GT(form.property("grownPastDesign").toSize().width(), 0);
    expectWithinSides(form, main);
    EXPECT_EQ(form.frameGeometry().top(), form.top) << "it stands where it was centred";
    for (const QWidget *control : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(control->geometry().right(), form.width() - 1) << "shown whole";
}

// The viewer, placed under the main window's toolbar, grows to show its own toolbar, which its
// design puts past its client area: it stays within the main window's sides by the frames the
// window manager draws, and rises rather than cover the main window's status bar.
TEST_F(WindowManagerTest, AScreenThatGrowsStaysAboveTheMainWindowsStatusBar)
{
    QMainWindow main;
    ASSERT_TRUE(showFurnishedMainWindow(main));
    screen_state().MDIFrm = &main;

    class Viewer : public controls::Form {
    public:
        explicit Viewer(QWidget *parent) : controls::Form(parent)
        {
            setObjectName(QStringLiteral("frmPreview"));
            controls::WindowStyle style = controls::fixedDialog();
            style.movable = false;
            controls::setWindowStyle(this, style);
            controls::moveTwips(this, 75, 915);
            controls::resizeTwips(this, 9510, 5760);
            setFixedSize(size());
            controls::placeTwips(new QToolBar(this), 0, 5400, 9585, 360);
        }
    };
    Viewer viewer(&main);
    viewer.show();
    const bool shown = framed(&viewer);
    screen_state().MDIFrm = nullptr;
    ASSERT_TRUE(shown);
    EXPECT_GT(viewer.property("grownPastDesign").toSize().height(), 0);
    expectWithinSides(viewer, main);
    const int statusBarTop = main.statusBar()->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_LT(viewer.frameGeometry().bottom(), statusBarTop) << "the main window's status bar";
    EXPECT_GE(viewer.geometry().top(), main.geometry().top()) << "the main window's top";
}

// A screen placed within the sides of a screen that is not the main window (an assistant that
// opens another), which grows to show a button its design puts past its client area, grows to
// the left and ends within its opener's sides, by the frames the window manager draws.
TEST_F(WindowManagerTest, AScreenThatGrowsStaysWithinAnOpenerThatIsNotTheMainWindow)
{
    QMainWindow main;
    ASSERT_TRUE(showFurnishedMainWindow(main));
    controls::Form opener(&main);
    controls::setWindowStyle(&opener, controls::fixedDialog());
    opener.resize(360, 300);
    opener.move(200, 120);
    opener.show();
    ASSERT_TRUE(framed(&opener));
    const QRect openerOuter = opener.frameGeometry();
    ASSERT_LT(openerOuter.right(), main.frameGeometry().right() - 40) << "room past the opener";

    controls::Form screen(&opener);
    controls::setWindowStyle(&screen, controls::fixedDialog());
    screen.resize(200, 150);
    screen.move(openerOuter.left() + 100, openerOuter.top() + 40);
    auto *salir = new controls::CommandButton(QStringLiteral("&Salir"), &screen);
    salir->setGeometry(190, 100, 80, 25);
    screen.show();
    ASSERT_TRUE(framed(&screen));
    EXPECT_GT(screen.property("grownPastDesign").toSize().width(), 0);
    EXPECT_LE(screen.frameGeometry().right(), openerOuter.right()) << "the opener's right edge";
    EXPECT_GE(screen.frameGeometry().left(), openerOuter.left()) << "the opener's left edge";
    EXPECT_LE(salir->geometry().right(), screen.width() - 1) << "shown whole";
}

// Every screen stands within the main window's sides and above its status bar, by the frames the
// window manager draws: one that fits stays where its design puts it; one that does not rises,
// for the status bar no higher than the main window's client area, and one taller than that
// room on to end within the main window. Designs as the screens' own, with the buttons that
// they put past their client areas.
TEST_F(WindowManagerTest, EveryScreenStandsWithinTheMainWindowAndAboveItsStatusBar)
{
    QMainWindow main;
    ASSERT_TRUE(showFurnishedMainWindow(main));

    struct Design {
        const char *what;
        bool sizable;
        std::optional<QPoint> place; // twips; none: centred over the main window
        QSize size;                  // twips
        QRect buttons;               // twips, in the client area
        bool rises;
    };
    const Design designs[] = {
        {"Inconsistencias", false, std::nullopt, {9690, 6705}, {5265, 5640, 1335, 405}, false},
        {"retentions text import",
         false,
         QPoint(1875, 690),
         {6135, 6135},
         {4560, 5640, 1305, 375},
         true},
        {"payments import",
         false,
         QPoint(1635, 1425),
         {6135, 4350},
         {3720, 3840, 1575, 375},
         false},
        {"page range", false, QPoint(2040, 1665), {5625, 2880}, {3960, 2400, 1305, 375}, false},
        {"103 assistant", false, QPoint(45, 330), {9465, 6825}, {4695, 6405, 1305, 375}, true},
        {"317 assistant", false, QPoint(90, 1485), {9405, 6465}, {4695, 6045, 1305, 375}, true},
        {"list of returns", false, std::nullopt, {7755, 4530}, {3000, 3660, 1305, 375}, false},
    };
    const QRect mainOuter = main.frameGeometry();
    const int statusBarTop = main.statusBar()->mapToGlobal(QPoint(0, 0)).y();
    const int highest = std::max(mainOuter.top(), main.screen()->availableGeometry().top());
    for (const Design &d : designs) {
        controls::Form screen(&main);
        controls::WindowStyle style = controls::fixedDialog();
        style.fixedBorder = !d.sizable;
        controls::setWindowStyle(&screen, style);
        controls::resizeTwips(&screen, d.size.width(), d.size.height());
        if (d.place)
            controls::moveTwips(&screen, d.place->x(), d.place->y());
        controls::placeTwips(new controls::CommandButton(QStringLiteral("&Salir"), &screen),
                             d.buttons.x(), d.buttons.y(), d.buttons.width(), d.buttons.height());
        const int designedTop = screen.y();
        screen.show();
        ASSERT_TRUE(framed(&screen)) << d.what;
        SCOPED_TRACE(d.what);
        const QRect outer = screen.frameGeometry();
        expectWithinSides(screen, main);
        EXPECT_LE(outer.bottom(), mainOuter.bottom()) << "the main window's bottom edge";
        EXPECT_TRUE(outer.bottom() < statusBarTop || outer.top() <= main.geometry().top())
            << "over the status bar, below the main window's client area's top";
        EXPECT_GE(outer.top(), highest) << "above the main window, or the screen";
        if (d.rises) {
            EXPECT_LT(outer.top(), designedTop) << "risen";
        } else if (d.place) {
            EXPECT_EQ(outer.top(), designedTop) << "where its design puts it";
        }
        for (const QWidget *control : screen.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_LE(control->geometry().bottom(), screen.height() - 1) << "shown whole";
        screen.hide();
    }
}

// openbox draws minimise and maximise whatever the functions hint says: a screen without them,
// message boxes included, asks for the frame openbox gives without them, and its functions hint
// offers close only where a close answers (a box with Cancel or a lone OK).
TEST_F(WindowManagerTest, AScreenOffersOnlyTheCaptionButtonsItHonours)
{
    Principal principal(QStringLiteral("Nueva"));
    ASSERT_TRUE(principal.activa);
    controls::Form list(&principal.ventana);
    controls::setWindowStyle(&list, controls::fixedDialog());
    list.resize(300, 200);
    controls::Form viewer(&principal.ventana);
    controls::WindowStyle fixed = controls::fixedDialog();
    fixed.movable = false;
    controls::setWindowStyle(&viewer, fixed);
    viewer.resize(300, 200);
    std::unique_ptr<QMessageBox> question(
        controls::buildMessageBox({"¿Desea grabar?", "Pregunta", msg::Buttons::YesNo,
                                   msg::Icon::Question, 0},
                                  &principal.ventana));
    std::unique_ptr<QMessageBox> note(
        controls::buildMessageBox({"Ingrese página de Fin.", "Nota", msg::Buttons::Ok,
                                   msg::Icon::Critical, 0},
                                  &principal.ventana));
    const struct {
        const char *what;
        QWidget *window;
        bool close;
    } cases[] = {{"list", &list, false},
                 {"screen that cannot be moved", &viewer, false},
                 {"Yes/No question", question.get(), false},
                 {"lone OK", note.get(), true}};
    for (const auto &c : cases) {
        c.window->show();
        ASSERT_TRUE(framed(c.window)) << c.what;
        const QStringList allowed = atoms(c.window, "_NET_WM_ALLOWED_ACTIONS");
        for (const char *action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                   "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(allowed.contains(QLatin1String(action))) << c.what << ": " << action;
        EXPECT_EQ(atoms(c.window, "_NET_WM_WINDOW_TYPE").value(0),
                  QStringLiteral("_NET_WM_WINDOW_TYPE_MENU"))
            << c.what;
        // flags, functions, decorations: the functions' close bit.
        const std::vector<long> motif = cardinals(c.window, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 2u) << c.what;
        EXPECT_EQ((motif[1] & 32) != 0, c.close) << c.what;
        c.window->hide();
    }
}

// A screen's size is its outer size: the window manager's frame, which differs from the
// desktop's the designs were drawn for by a few pixels, stands at about that size.
TEST_F(WindowManagerTest, TheFrameStandsAtAboutTheScreensSize)
{
    QMainWindow main;
    controls::setWindowStyle(&main, controls::mainWindow());
    main.menuBar()->addMenu(QStringLiteral("&Declaraciones"));
    ASSERT_TRUE(showMainWindow(main));

    controls::Form list;
    controls::setWindowStyle(&list, controls::fixedDialog());
    pUbicaFormulario(&list, 0, 0, 4530, 7755);
    list.show();
    ASSERT_TRUE(framed(&list));

    const struct {
        const char *what;
        QWidget *window;
        QSize design;
    } cases[] = {{"main window", &main, QSize(648, 488)}, {"list", &list, QSize(517, 302)}};
    for (const auto &c : cases) {
        const QSize off = c.window->frameGeometry().size() - c.design;
        EXPECT_LE(std::abs(off.width()), 8) << c.what;
        EXPECT_LE(std::abs(off.height()), 8) << c.what;
    }
}

// A screen that cannot be moved is told so to the window manager, which then offers no move.
TEST_F(WindowManagerTest, AScreenThatCannotBeMovedIsNotMoved)
{
    controls::Form fixed;
    controls::WindowStyle style = controls::fixedDialog();
    style.movable = false;
    controls::setWindowStyle(&fixed, style);
    fixed.resize(375, 192);
    fixed.move(136, 111);
    fixed.show();
    ASSERT_TRUE(framed(&fixed));
    ASSERT_TRUE(waitFor([&] { return !atoms(&fixed, "_NET_WM_ALLOWED_ACTIONS").isEmpty(); }));
    const QStringList actions = atoms(&fixed, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MOVE")))
        << actions.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_RESIZE")));
    EXPECT_TRUE(
        atoms(&fixed, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));

    controls::Form movable;
    controls::setWindowStyle(&movable, controls::fixedDialog());
    movable.resize(375, 192);
    movable.move(200, 200);
    movable.show();
    ASSERT_TRUE(framed(&movable));
    ASSERT_TRUE(waitFor([&] { return !atoms(&movable, "_NET_WM_ALLOWED_ACTIONS").isEmpty(); }));
    EXPECT_TRUE(atoms(&movable, "_NET_WM_ALLOWED_ACTIONS")
                    .contains(QStringLiteral("_NET_WM_ACTION_MOVE")));
}

// The look-ups under openbox: no maximise is offered for them, and one asked for all the same
// (as openbox's button or a double click on the title asks) leaves them at their size.
TEST_F(WindowManagerTest, TheLookUpsCannotBeMaximised)
{
    QMainWindow main;
    ASSERT_TRUE(showFurnishedMainWindow(main));
    // Without a database: no rows to show, nothing else changes.
    app_state().giOpcion = 0;
    FrmConsultas consulta(&main);
    consulta.setWindowTitle(QStringLiteral("Bancos"));
    app_state().gsModoUbigeo = "1";
    frmUbigeo ubigeo(&main);
    ubigeo.setWindowTitle(QStringLiteral("Ubigeo Zona 1"));
    const auto maximise = [](QWidget *w) {
        Display *x = XOpenDisplay(nullptr);
        XEvent change{};
        change.xclient.type = ClientMessage;
        change.xclient.window = static_cast<Window>(w->winId());
        change.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
        change.xclient.format = 32;
        change.xclient.data.l[0] = 1; // add
        change.xclient.data.l[1] = long(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        change.xclient.data.l[2] = long(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        change.xclient.data.l[3] = 1; // asked by an application
        XSendEvent(x, DefaultRootWindow(x), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &change);
        XFlush(x);
        XCloseDisplay(x);
    };
    const struct {
        const char *what;
        QWidget *window;
    } cases[] = {{"Bancos", &consulta}, {"Ubigeo Zona 1", &ubigeo}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.window->show();
        ASSERT_TRUE(framed(c.window));
        const QRect before = c.window->frameGeometry();
        const QStringList allowed = atoms(c.window, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_FALSE(allowed.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ")));
        EXPECT_FALSE(allowed.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE_VERT")));
        maximise(c.window);
        // Where openbox maximises at all, it does so at once.
        waitFor([&] { return c.window->frameGeometry() != before; }, 1000);
        EXPECT_TRUE(waitFor([&] {
            return !(c.window->windowState() & Qt::WindowMaximized)
                   && c.window->frameGeometry() == before;
        })) << "maximised to "
            << c.window->width() << "x" << c.window->height();
        c.window->hide();
    }
}

// A minimise that a screen without a minimise button undoes brings the keyboard back with it,
// not to another program's window.
TEST_F(WindowManagerTest, AScreenBackFromAMinimiseHasTheKeyboard)
{
    QWidget host;
    host.setWindowTitle(QStringLiteral("Kalvari"));
    host.setGeometry(600, 400, 300, 200);
    host.show();
    ASSERT_TRUE(waitFor([&] { return host.windowHandle() && host.windowHandle()->isExposed(); }));
    // A screen offers no minimise, and openbox then minimises it only with the window it
    // opened over: that window is minimised.
    QMainWindow owner;
    controls::setWindowStyle(&owner, controls::mainWindow());
    owner.setGeometry(100, 100, 500, 350);
    owner.show();
    ASSERT_TRUE(framed(&owner));
    controls::Form screen(&owner);
    controls::setWindowStyle(&screen, controls::fixedDialog());
    screen.resize(400, 250);
    screen.setWindowModality(Qt::ApplicationModal);
    screen.show();
    ASSERT_TRUE(framed(&screen));
    screen.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &screen; }));
    bool minimised = false;
    struct Watch : QObject {
        bool *seen;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::WindowStateChange
                && (static_cast<QWidget *>(o)->windowState() & Qt::WindowMinimized))
                *seen = true;
            return false;
        }
    } watch;
    watch.seen = &minimised;
    screen.installEventFilter(&watch);

    // Minimised as a taskbar or the window manager's button does it; asked again each second,
    // since a request that meets the window manager busy with the screen can be dropped.
    const auto minimise = [&owner] {
        Display *x = XOpenDisplay(nullptr);
        XEvent change{};
        change.xclient.type = ClientMessage;
        change.xclient.window = static_cast<Window>(owner.winId());
        change.xclient.message_type = XInternAtom(x, "WM_CHANGE_STATE", False);
        change.xclient.format = 32;
        change.xclient.data.l[0] = IconicState;
        XSendEvent(x, DefaultRootWindow(x), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &change);
        XFlush(x);
        XCloseDisplay(x);
    };
    for (int vez = 0; vez < 20 && !minimised; ++vez) {
        minimise();
        waitFor([&] { return minimised; }, 1000);
    }
    if (!minimised)
        GTEST_SKIP() << "the window manager did not minimise the screen in time";
    EXPECT_TRUE(waitFor([&] {
        return !(screen.windowState() & Qt::WindowMinimized)
               && QApplication::activeWindow() == &screen;
    }));
    EXPECT_NE(QApplication::activeWindow(), &host);
}

// Keys the X server sent to the main window before the screen it opened took the keyboard:
// the toolkit would drop them, the main window being blocked by then. They reach the screen
// as the toolkit translates every key: the keypad's signs, its digits with NumLock on and its
// navigation with NumLock off.
TEST_F(WindowManagerTest, KeysTypedBeforeAScreenHasTheKeyboardReachIt)
{
    const struct {
        std::vector<TeclaX> teclas;
        int elegida;
        const char *telefono;
    } cases[] = {
        // Alt+Down, Down, Enter choose in the list; the digits go to the telephone.
        {{{XK_Down, Mod1Mask}, {XK_Down, 0}, {XK_Return, 0}, {XK_4, 0}, {XK_4, 0}, {XK_5, 0}},
         0,
         "445"},
        {{{XK_Tab, 0},
          {XK_KP_Subtract, 0},
          {XK_KP_5, Mod2Mask},
          {XK_KP_0, Mod2Mask},
          {XK_KP_0, Mod2Mask},
          {XK_KP_Home, 0},
          {XK_KP_Add, 0}},
         -1,
         "+-500"},
    };
    // Opens a screen from the main window and, while it is made, sends the keys where the
    // keyboard still is, to the main window; then compares what the screen's list and box took.
    auto typedAheadIntoAScreen = [](const std::vector<TeclaX> &teclas, int esperada,
                                    const char *esperado) {
        Principal p(QStringLiteral("&Abrir"));
        ASSERT_TRUE(p.activa);
        QWidget &principal = p.ventana;
        controls::TextBox *campo = p.campo;
        controls::CommandButton *abrir = p.boton;
        abrir->setFocus();

        int elegida = -2;
        QString telefono;
        bool abierta = false;
        QObject::connect(abrir, &controls::CommandButton::Click, [&] {
            controls::Form pantalla(&principal);
            controls::setWindowStyle(&pantalla, controls::fixedDialog());
            auto *capa = new QVBoxLayout(&pantalla);
            auto *lista = new controls::Combo(&pantalla);
            for (const char *item : {"uno", "dos", "tres"})
                lista->AddItem(QString::fromLatin1(item));
            auto *tel = new controls::TextBox(&pantalla);
            capa->addWidget(lista);
            capa->addWidget(tel);
            QObject::connect(lista, &controls::Combo::Click, tel, [tel] { tel->setFocus(); });
            lista->setFocus();
            QTimer sondeo;
            sondeo.setInterval(20);
            QObject::connect(&sondeo, &QTimer::timeout, [&] {
                if (!pantalla.isActiveWindow() || controls::keysHeld())
                    return;
                abierta = true;
                sondeo.stop();
                elegida = lista->ListIndex();
                telefono = tel->Text();
                pantalla.done(0);
            });
            sondeo.start();
            QTimer::singleShot(15000, &pantalla, [&] { pantalla.done(0); });
            // While the screen is made, before it shows: the keys, sent where the keyboard still
            // is, to the main window.
            sendKeys(&principal, teclas);
            pantalla.exec();
        });

        QTest::keyClick(principal.windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return abierta; })) << "the screen never had the keys";
        EXPECT_EQ(elegida, esperada);
        EXPECT_EQ(telefono, QString::fromLatin1(esperado));
        EXPECT_EQ(campo->Text(), QString()) << "a key reached the window left behind";
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.telefono);
        typedAheadIntoAScreen(c.teclas, c.elegida, c.telefono);
    }
}

// A key that the X server sends to the main window just before a question shows (typed ahead,
// before it could be read): it answers a confirmation the clerk asked for by a command, and is
// refused by a question that a key in a box raised, which the clerk then answers.
TEST_F(WindowManagerTest, AKeyTypedAheadAnswersOnlyAQuestionACommandAsked)
{
    const msg::Handler previo = controls::installMessageBoxHandler();
    for (bool command : {true, false}) {
        SCOPED_TRACE(command ? "asked by Grabar" : "raised by Enter in a box");
        Principal p(QStringLiteral("&Grabar"));
        ASSERT_TRUE(p.activa);
        QWidget &principal = p.ventana;
        controls::TextBox *campo = p.campo;
        controls::CommandButton *grabar = p.boton;

        std::vector<msg::Answer> respuestas;
        auto pregunta = [&] {
            // N, sent where the keyboard is as the question is about to show.
            sendKeys(&principal, {{XK_n}});
            // Left up, the clerk answers Sí with the mouse once the question has been read.
            QTimer::singleShot(3000, &principal, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->buttons().first()->click();
            });
            respuestas.push_back(
                msg::show("¿Desea grabar?", msg::Buttons::YesNo, msg::Icon::Question, "0863"));
        };
        QObject::connect(grabar, &controls::CommandButton::Click, pregunta);
        // (KeyDown: Xlib's names take KeyPress.)
        QObject::connect(campo, &controls::TextBox::KeyDown, [&](int &KeyCode, int) {
            if (KeyCode == controls::sysKeyReturn)
                pregunta();
        });
        if (command)
            QTest::keyClick(principal.windowHandle(), Qt::Key_G, Qt::AltModifier);
        else
            QTest::keyClick(principal.windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return !respuestas.empty(); }));
        EXPECT_EQ(respuestas,
                  std::vector<msg::Answer>{command ? msg::Answer::No : msg::Answer::Yes});
    }
    msg::setHandler(previo);
}

} // namespace

// Keys the X server holds while the program is busy reach, in the order typed, whichever screen
// has the keyboard as each is delivered: Enter on a button opens a second screen, whose box takes
// the digits after it; Enter answers a note, and the digits after it land in the box under it.
TEST_F(WindowManagerTest, KeysTypedWhileBusyFollowTheScreensTheKeysBeforeThemOpenOrClose)
{
    const msg::Handler previo = controls::installMessageBoxHandler();
    // The button's Click opens the second screen itself, or from a 0 ms timer once it has
    // ended.
    for (const bool porTemporizador : {false, true}) {
        SCOPED_TRACE(porTemporizador ? "Enter opens a second screen from a timer"
                                     : "Enter opens a second screen");
        Principal p(QStringLiteral("&Abrir"));
        ASSERT_TRUE(p.activa);
        QWidget &principal = p.ventana;
        p.boton->setFocus();
        int abiertas = 0;
        QString segunda;
        QString primera;
        bool hecho = false;
        QObject::connect(p.boton, &controls::CommandButton::Click, [&] {
            controls::Form pantalla(&principal);
            auto *capa = new QVBoxLayout(&pantalla);
            auto *caja = new controls::TextBox(&pantalla);
            auto *otra = new controls::CommandButton(QStringLiteral("&Otra"), &pantalla);
            capa->addWidget(caja);
            capa->addWidget(otra);
            const auto abreLaSegunda = [&] {
                ++abiertas;
                controls::Form dentro(&pantalla);
                auto *suya = new controls::TextBox(&dentro);
                (new QVBoxLayout(&dentro))->addWidget(suya);
                suya->setFocus();
                QTimer sondeo;
                sondeo.setInterval(20);
                QObject::connect(&sondeo, &QTimer::timeout, [&] {
                    if (!dentro.isActiveWindow() || controls::keysHeld())
                        return;
                    sondeo.stop();
                    segunda = suya->Text();
                    dentro.done(0);
                });
                sondeo.start();
                QTimer::singleShot(15000, &dentro, [&] { dentro.done(0); });
                dentro.exec();
                // What reached the first screen meanwhile, once the second has closed.
                QTimer::singleShot(300, &pantalla, [&] {
                    primera = caja->Text();
                    pantalla.done(0);
                });
            };
            QObject::connect(otra, &controls::CommandButton::Click, &pantalla, [&] {
                if (!porTemporizador) {
                    abreLaSegunda();
                    return;
                }
                // A moment after the Click has ended: the 1 is then on its way back to the
                // first screen as the second opens.
                QTimer::singleShot(0, &pantalla,
                                   [&] { QTimer::singleShot(0, &pantalla, abreLaSegunda); });
            });
            otra->setFocus();
            QTimer::singleShot(15000, &pantalla, [&] { pantalla.done(0); });
            QObject::connect(&pantalla, &QDialog::finished, [&] { hecho = true; });
            // Typed fast while the first screen is made: Enter for its button, then the digits,
            // the 1 pressed before Enter is let go.
            const struct {
                KeySym tecla;
                bool pulsada;
            } tecleo[] = {{XK_Return, true}, {XK_1, true}, {XK_Return, false},
                          {XK_1, false},     {XK_2, true}, {XK_2, false}};
            Display *x = XOpenDisplay(nullptr);
            for (const auto &t : tecleo)
                test_support::sendXKeyEvent(x, static_cast<Window>(principal.winId()), {t.tecla},
                                            t.pulsada, CurrentTime);
            XSync(x, False);
            XCloseDisplay(x);
            pantalla.exec();
        });
        QTest::keyClick(principal.windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return hecho; }));
        EXPECT_EQ(abiertas, 1);
        EXPECT_EQ(segunda, QStringLiteral("12"));
        EXPECT_EQ(primera, QString());
        EXPECT_EQ(p.campo->Text(), QString());
    }
    {
        SCOPED_TRACE("Enter answers a note");
        Principal p(QStringLiteral("&Grabar"));
        ASSERT_TRUE(p.activa);
        QWidget &principal = p.ventana;
        std::vector<msg::Answer> respuestas;
        QObject::connect(p.campo, &controls::TextBox::KeyDown, [&](int &KeyCode, int) {
            if (KeyCode != controls::sysKeyReturn || !respuestas.empty())
                return;
            KeyCode = 0;
            // Typed while the note is made: Enter for it, then the amount.
            sendKeys(&principal, {{XK_Return}, {XK_5}, {XK_0}, {XK_0}});
            respuestas.push_back(msg::show("El año no es válido.", msg::Buttons::Ok,
                                           msg::Icon::Exclamation, "0863"));
        });
        QTest::keyClick(principal.windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(waitFor(
            [&] {
                return !respuestas.empty() && !controls::keysHeld()
                       && QApplication::activeModalWidget() == nullptr
                       && p.campo->Text().size() >= 3;
            },
            5000));
        EXPECT_EQ(respuestas, std::vector<msg::Answer>{msg::Answer::Ok});
        EXPECT_EQ(p.campo->Text(), QStringLiteral("500"));
    }
    msg::setHandler(previo);
}

// A question raised by a key in a box measures the rest by when keys were typed: N typed just
// before it showed is refused even when the program, busy for a while once it showed, reads N
// long after; S typed a second later answers it.
TEST_F(WindowManagerTest, AQuestionMeasuresTheRestByWhenKeysWereTyped)
{
    const msg::Handler previo = controls::installMessageBoxHandler();
    Principal p(QStringLiteral("&Grabar"));
    ASSERT_TRUE(p.activa);
    QWidget &principal = p.ventana;

    // Busy for a while once the question has the keyboard.
    struct Ocupado : QObject {
        bool hecho = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::WindowActivate && !hecho && qobject_cast<QMessageBox *>(o)) {
                hecho = true;
                QTimer::singleShot(0, [] { QThread::msleep(controls::kQuestionRestMs + 200); });
            }
            return false;
        }
    } ocupado;
    qApp->installEventFilter(&ocupado);

    std::vector<msg::Answer> respuestas;
    QObject::connect(p.campo, &controls::TextBox::KeyDown, [&](int &KeyCode, int) {
        if (KeyCode != controls::sysKeyReturn || !respuestas.empty())
            return;
        KeyCode = 0;
        sendKeys(&principal, {{XK_n}}, true);
        // Tied to the window: a timer left over would answer a later case's question.
        QTimer::singleShot(1000 + controls::kQuestionRestMs, &principal, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                sendKeys(box, {{XK_s}}, true);
        });
        // Left up, it is answered with the mouse after all.
        QTimer::singleShot(6000, &principal, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->buttons().last()->click();
        });
        respuestas.push_back(msg::show("¿Está seguro de ajustar en esta casilla?",
                                       msg::Buttons::YesNo, msg::Icon::Question, "0863"));
    });
    QTest::keyClick(principal.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !respuestas.empty(); }));
    qApp->removeEventFilter(&ocupado);
    EXPECT_TRUE(ocupado.hecho);
    EXPECT_EQ(respuestas, std::vector<msg::Answer>{msg::Answer::Yes});
    msg::setHandler(previo);
}

namespace {

// A screen of two boxes, the first with the focus, that runs `alCargar` as it loads, before it
// is on the display.
class Cargando : public controls::Form {
public:
    explicit Cargando(QWidget *parent) : controls::Form(parent)
    {
        auto *capa = new QVBoxLayout(this);
        primera = new controls::TextBox(this);
        segunda = new controls::TextBox(this);
        capa->addWidget(primera);
        capa->addWidget(segunda);
    }
    std::function<void()> alCargar;
    controls::TextBox *primera;
    controls::TextBox *segunda;

protected:
    void showEvent(QShowEvent *event) override
    {
        primera->setFocus();
        if (alCargar)
            alCargar();
        controls::DoEvents();
        controls::Form::showEvent(event);
    }
};

// Counts the X key events that reach the program.
struct TeclasLeidas : QAbstractNativeEventFilter {
    int leidas = 0;
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const int tipo = static_cast<xcb_generic_event_t *>(message)->response_type & ~0x80;
        if (tipo == XCB_KEY_PRESS || tipo == XCB_KEY_RELEASE)
            ++leidas;
        return false;
    }
};

// Opens a Cargando from the main window, running `alCargar` as it loads, and once it has the
// keyboard and every held key notes what its boxes took; false when it never had them.
template<typename Principal>
bool abreCargando(Principal &p, const std::function<void(Cargando &)> &alCargar, QString *primera,
                  QString *segunda)
{
    bool abierta = false;
    QObject::connect(p.boton, &controls::CommandButton::Click, [&] {
        Cargando pantalla(&p.ventana);
        pantalla.alCargar = [&] { alCargar(pantalla); };
        QTimer sondeo;
        sondeo.setInterval(20);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            if (!pantalla.isActiveWindow() || controls::keysHeld())
                return;
            abierta = true;
            sondeo.stop();
            *primera = pantalla.primera->Text();
            *segunda = pantalla.segunda->Text();
            pantalla.done(0);
        });
        sondeo.start();
        QTimer::singleShot(15000, &pantalla, [&] {
            // Which of the two never came, for a case that fails.
            ADD_FAILURE() << "after 15 s the screen is "
                          << (pantalla.isActiveWindow() ? "" : "not ") << "active and keys are "
                          << (controls::keysHeld() ? "" : "not ") << "held";
            pantalla.done(0);
        });
        pantalla.exec();
    });
    p.boton->setFocus();
    QTest::keyClick(p.ventana.windowHandle(), Qt::Key_Return);
    return abierta;
}

} // namespace

// A lone Shift, Ctrl or Alt that the X server sends as a key of its own while a screen opens
// is not sent again to the screen (it would only wake a menu); the digit among them arrives.
TEST_F(WindowManagerTest, ALoneModifierSentByTheXServerWhileAScreenOpensIsNotReplayed)
{
    Principal p(QStringLiteral("&Abrir"));
    ASSERT_TRUE(p.activa);
    // Counts the modifier keys that reach the screen's controls.
    struct Contador : QObject {
        QWidget *pantalla = nullptr;
        int modificadores = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // (Xlib's names take KeyPress and KeyRelease.)
            const auto *key = dynamic_cast<QKeyEvent *>(event);
            if (key && key->type() != QEvent::ShortcutOverride && pantalla
                && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == pantalla
                && controls::isModifierKey(key->key()))
                ++modificadores;
            return false;
        }
    } contador;
    qApp->installEventFilter(&contador);
    QString primera;
    QString segunda;
    const bool abierta = abreCargando(
        p,
        [&](Cargando &pantalla) {
            contador.pantalla = &pantalla;
            sendKeys(&p.ventana,
                     {{XK_Shift_L}, {XK_Control_L}, {XK_Alt_L}, {XK_4}, {XK_Alt_L}, {XK_Shift_R}});
        },
        &primera, &segunda);
    qApp->removeEventFilter(&contador);
    EXPECT_TRUE(abierta) << "the screen never had the keys";
    EXPECT_EQ(primera, QStringLiteral("4"));
    EXPECT_EQ(contador.modificadores, 0);
    EXPECT_EQ(p.campo->Text(), QString());
}

// Keys held as the toolkit delivered them (a letter composed from a dead key) go after the X
// key events held before them, each once the one before was delivered: Tab moves to the
// second box before the letter lands, and the digit after the letter follows it.
TEST_F(WindowManagerTest, AKeyHeldAsTheToolkitDeliveredItWaitsForTheXKeysBeforeIt)
{
    Principal p(QStringLiteral("&Abrir"));
    ASSERT_TRUE(p.activa);
    QString primera;
    QString segunda;
    bool leidas = false;
    const bool abierta = abreCargando(
        p,
        [&](Cargando &) {
            TeclasLeidas lector;
            QAbstractEventDispatcher::instance()->installNativeEventFilter(&lector);
            sendKeys(&p.ventana, {{XK_Tab}, {XK_1}});
            // Both keys, pressed and released, are held before the letter comes.
            leidas = waitFor([&] { return lector.leidas >= 4; }, 5000);
            QAbstractEventDispatcher::instance()->removeNativeEventFilter(&lector);
            QInputMethodEvent compuesta;
            compuesta.setCommitString(QString::fromUtf8("é"));
            QApplication::sendEvent(QApplication::focusWidget(), &compuesta);
            sendKeys(&p.ventana, {{XK_2}});
        },
        &primera, &segunda);
    EXPECT_TRUE(leidas) << "the X keys never reached the program";
    EXPECT_TRUE(abierta) << "the screen never had the keys";
    EXPECT_EQ(primera, QString());
    EXPECT_EQ(segunda, QString::fromUtf8("1é2"));
    EXPECT_EQ(p.campo->Text(), QString());
}

// A handler that lets events run (DoEvents) before it moves the focus on: the keys the X server
// sends meanwhile go, in order, once it has ended, to the box it put the focus in, none to the
// box it leaves; a note it shows meanwhile takes them as any screen does. Where the clerk may
// stop the handler's run by a key, they act at once, in the box they were typed in.
TEST_F(WindowManagerTest, KeysTypedWhileAHandlerLetsEventsRunWaitForItUnlessTheyMayStopIt)
{
    const msg::Handler previo = controls::installMessageBoxHandler();
    using controls::KeysMeanwhile;
    const struct {
        const char *que;
        KeysMeanwhile modo;
        bool nota; // a note shown once the keys were read, before the focus moves
        std::vector<TeclaX> teclas;
        const char *dejada;   // what the box left behind takes
        const char *enfocada; // what the box focused takes
    } casos[] = {
        {"the handler moves on", KeysMeanwhile::Wait, false, {{XK_1}, {XK_2}}, "", "12"},
        {"Enter answers its note", KeysMeanwhile::Wait, true, {{XK_Return}, {XK_2}}, "", "2"},
        {"the keys may stop the run", KeysMeanwhile::Act, false, {{XK_1}, {XK_2}}, "12", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        Principal p(QStringLiteral("&Abrir"));
        ASSERT_TRUE(p.activa);
        auto *enfocada = new controls::TextBox(&p.ventana);
        p.ventana.layout()->addWidget(enfocada);
        bool corrio = false;
        bool notaPorTecla = true;
        // Enter in the box runs the handler, once.
        QObject::connect(p.campo, &controls::TextBox::KeyDown, [&](int &KeyCode, int) {
            if (KeyCode != controls::sysKeyReturn || corrio)
                return;
            KeyCode = 0;
            corrio = true;
            TeclasLeidas lector;
            QAbstractEventDispatcher::instance()->installNativeEventFilter(&lector);
            sendKeys(&p.ventana, c.teclas);
            const int enviadas = 2 * static_cast<int>(c.teclas.size());
            QElapsedTimer reloj;
            reloj.start();
            while (reloj.elapsed() < 5000
                   && (lector.leidas < enviadas
                       || (c.modo == KeysMeanwhile::Act && controls::keysHeld())))
                controls::DoEvents(c.modo);
            QAbstractEventDispatcher::instance()->removeNativeEventFilter(&lector);
            if (c.nota) {
                QTimer::singleShot(5000, &p.ventana, [&notaPorTecla] {
                    if (auto *box = qobject_cast<QMessageBox *>(
                            QApplication::activeModalWidget())) {
                        notaPorTecla = false;
                        box->buttons().first()->click();
                    }
                });
                msg::show("El año no es válido.", msg::Buttons::Ok, msg::Icon::Exclamation,
                          "0863");
            }
            enfocada->setFocus();
        });
        QTest::keyClick(p.ventana.windowHandle(), Qt::Key_Return);
        waitFor([&] { return !controls::keysHeld() && enfocada->Text() == c.enfocada; }, 5000);
        EXPECT_TRUE(corrio);
        EXPECT_TRUE(notaPorTecla) << "the note was never answered";
        EXPECT_EQ(p.campo->Text(), QString::fromLatin1(c.dejada));
        EXPECT_EQ(enfocada->Text(), QString::fromLatin1(c.enfocada));
    }
    msg::setHandler(previo);
}

// A key held down repeats, as the X server sends it: a release and a press stamped alike, each
// 40 ms. Alt+S held on a screen that it closes: the repeats, read after it closed (sent then to
// the window below, which has the keyboard) or all together once the program was busy, do
// nothing and sound nothing in the window below. Held in the box below, where nothing takes
// Alt+S, the key and every repeat are refused there, each with a beep.
TEST_F(WindowManagerTest, TheRepeatsOfAKeyHeldDownGoOnlyToTheWindowItWasTypedInto)
{
    constexpr int kRepeticiones = 3;
    const struct {
        const char *que;
        bool enLaPantalla; // typed on the screen it closes, else in the box below
        bool ocupado;      // the program stands still while the key is held
        int pitidos;
    } casos[] = {
        {"held on the screen it closes", true, false, 0},
        {"held on the screen it closes, the program busy", true, true, 0},
        {"held in the box below", false, false, 1 + kRepeticiones},
    };
    const TeclaX altS{XK_s, Mod1Mask};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        Principal p(QStringLiteral("&Abrir"));
        ASSERT_TRUE(p.activa);
        controls::Form pantalla(&p.ventana);
        pantalla.resize(200, 80);
        auto *salir = new controls::CommandButton(QStringLiteral("&Salir"), &pantalla);
        QObject::connect(salir, &controls::CommandButton::Click, &pantalla, &QDialog::accept);
        if (c.enLaPantalla) {
            pantalla.setWindowModality(Qt::ApplicationModal);
            pantalla.show();
            // A key typed while the keyboard is still on its way (the window manager late on a
            // loaded machine) may reach the window below instead, where the screen blocks it.
            ASSERT_TRUE(waitFor([&] {
                return QApplication::activeWindow() == &pantalla && !controls::keysHeld()
                       && activaParaElGestor(&pantalla);
            }));
        }
        const auto ventanaX = [](QWidget *w) { return static_cast<Window>(w->winId()); };
        const Window tecleada = ventanaX(c.enLaPantalla ? &pantalla : &p.ventana);
        const int antes = controls::beepCount();
        // The press where it is typed; the repeats and the release where the X server has the
        // keyboard then: once the screen has closed, the window below.
        const auto teclea = [&](bool pulsa, Window repiteEn) {
            Display *x = XOpenDisplay(nullptr);
            const Window sello = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
            if (pulsa)
                test_support::sendXKeyEvent(x, tecleada, altS, true,
                                            test_support::xServerTime(x, sello));
            XSync(x, False);
            for (int i = 0; repiteEn != None && i < kRepeticiones; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                const Time t = test_support::xServerTime(x, sello);
                test_support::sendXKeyEvent(x, repiteEn, altS, false, t);
                test_support::sendXKeyEvent(x, repiteEn, altS, true, t);
                XSync(x, False);
            }
            if (repiteEn != None)
                test_support::sendXKeyEvent(x, repiteEn, altS, false,
                                            test_support::xServerTime(x, sello));
            XSync(x, False);
            XDestroyWindow(x, sello);
            XCloseDisplay(x);
        };
        if (c.enLaPantalla && !c.ocupado) {
            teclea(true, None);
            ASSERT_TRUE(waitFor([&] {
                return !pantalla.isVisible() && QApplication::activeWindow() == &p.ventana;
            }));
            teclea(false, ventanaX(&p.ventana));
        } else {
            // Read together once the program has stood still, as after a busy moment.
            std::thread clerk(teclea, true, tecleada);
            if (c.ocupado)
                QThread::msleep(40 * kRepeticiones + 500);
            clerk.join();
        }
        waitFor([&] { return !pantalla.isVisible() && !controls::keysHeld(); }, 5000);
        // Long enough for a held key handed on late.
        QTest::qWait(2500);
        EXPECT_FALSE(pantalla.isVisible());
        EXPECT_TRUE(p.ventana.isVisible());
        EXPECT_EQ(p.campo->Text(), QString());
        EXPECT_EQ(controls::beepCount() - antes, c.pitidos);
    }
}

// A key released in another program's window is held down no more: typed again in a second
// window of the program, live or read together after a handler held the keys, it goes in. The
// repeats of a key typed there once, and held down since in another program while the keyboard
// came back, go nowhere and sound nothing.
TEST_F(WindowManagerTest, AKeyReleasedInAnotherProgramIsTypedAgainInASecondWindow)
{
    const struct {
        const char *que;
        bool soltadaEnOtroPrograma; // else held down there, repeating into the form
        bool retenidas;
    } casos[] = {
        {"released in another program, then typed in the form", true, false},
        {"released in another program, then typed ahead in the form", true, true},
        {"held in another program, repeating into the form it was typed into once", false, false},
    };
    const TeclaX siete{XK_7};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        TresVentanas v;
        ASSERT_TRUE(v.listas);
        OtroPrograma &kalvari = v.kalvari;
        Formulario &form = v.form;
        Principal &p = *v.p;
        Display *x = XOpenDisplay(nullptr);
        const Window sello = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
        const auto ahora = [&] { return test_support::xServerTime(x, sello); };
        const auto ventanaX = [](QWidget *w) { return static_cast<Window>(w->winId()); };
        if (c.soltadaEnOtroPrograma) {
            test_support::sendXKeyEvent(x, ventanaX(&p.ventana), siete, true, ahora());
            XSync(x, False);
            ASSERT_TRUE(waitFor([&] { return p.campo->Text() == QLatin1String("7"); }));
            test_support::sendXKeyEvent(x, kalvari.ventana, siete, false, ahora());
            XSync(x, False);
        }
        ASSERT_TRUE(form.activa());
        const int antes = controls::beepCount();
        std::optional<controls::KeysWait> espera;
        if (c.retenidas)
            espera.emplace();
        const Window telefono = ventanaX(&form.ventana);
        if (c.soltadaEnOtroPrograma) {
            test_support::sendXKey(x, telefono, siete, ahora());
        } else {
            test_support::sendXKey(x, telefono, siete, ahora());
            XSync(x, False);
            ASSERT_TRUE(waitFor([&] { return form.telefono->Text().endsWith(QLatin1Char('7')); }));
            test_support::sendXKeyEvent(x, kalvari.ventana, siete, true, ahora());
            for (int i = 0; i < 3; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                const Time t = ahora();
                test_support::sendXKeyEvent(x, telefono, siete, false, t);
                test_support::sendXKeyEvent(x, telefono, siete, true, t);
            }
            test_support::sendXKeyEvent(x, telefono, siete, false, ahora());
        }
        XSync(x, False);
        if (c.retenidas) {
            EXPECT_TRUE(waitFor([] { return controls::keysHeld(); }, 5000));
            QTest::qWait(200);
            espera.reset();
        }
        waitFor([&] { return !controls::keysHeld() && form.telefono->Text().size() > 6; }, 5000);
        QTest::qWait(300);
        EXPECT_EQ(form.telefono->Text().toStdString(), "2156787");
        EXPECT_EQ(controls::beepCount() - antes, 0);
        XDestroyWindow(x, sello);
        XCloseDisplay(x);
    }
}

// The same with keys as the keyboard types them, which the X server holds down until they are
// released: 7 pressed in the main window, the keyboard sent to another program (as wmctrl -a
// does) and 7 released there; back in the program, 7 pressed in a second window goes in while
// it is still held, live or read after a handler held the keys.
TEST_F(WindowManagerTest, AKeyReleasedWhileAnotherProgramHadTheKeyboardIsTypedAgain)
{
    const struct {
        const char *que;
        bool retenidas;
    } casos[] = {{"live", false}, {"typed ahead", true}};
    const SinRepeticion sinRepeticion;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        TresVentanas v;
        ASSERT_TRUE(v.listas);
        OtroPrograma &kalvari = v.kalvari;
        Formulario &form = v.form;
        Principal &p = *v.p;
        ASSERT_TRUE(waitFor([&] { return tieneElTecladoX(&p.ventana); }));
        Display *x = XOpenDisplay(nullptr);
        ASSERT_TRUE(test_support::typeXKeyForReal(x, XK_7, true))
            << "the X server has no test extension";
        EXPECT_TRUE(waitFor([&] { return p.campo->Text() == QLatin1String("7"); }));
        EXPECT_TRUE(kalvari.tomaElTeclado());
        test_support::typeXKeyForReal(x, XK_7, false);
        ASSERT_TRUE(form.activa());
        std::optional<controls::KeysWait> espera;
        if (c.retenidas)
            espera.emplace();
        test_support::typeXKeyForReal(x, XK_7, true);
        if (c.retenidas) {
            EXPECT_TRUE(waitFor([] { return controls::keysHeld(); }, 5000));
            QTest::qWait(200);
            espera.reset();
        }
        waitFor([&] { return form.telefono->Text().size() > 6; }, 3000);
        test_support::typeXKeyForReal(x, XK_7, false);
        QTest::qWait(300);
        EXPECT_EQ(form.telefono->Text().toStdString(), "2156787");
        XCloseDisplay(x);
    }
}

// g held down while the window manager gives the keyboard to another program (as wmctrl -a
// has it do, like Alt+Tab) and released there, where the program never sees it: back in the
// program, in a second window, the access key Alt+G presses Grabar once.
TEST_F(WindowManagerTest, AfterTheKeyboardLeftWithAKeyHeldAnAccessKeyPressesItsButton)
{
    const SinRepeticion sinRepeticion;
    OtroPrograma kalvari;
    Formulario form;
    ASSERT_TRUE(framed(&form.ventana));
    ASSERT_TRUE(waitFor([&] { return kalvari.visible(); }));
    Principal p(QStringLiteral("&Abrir"));
    ASSERT_TRUE(p.activa);
    ASSERT_TRUE(waitFor([&] { return tieneElTecladoX(&p.ventana); }));
    Display *x = XOpenDisplay(nullptr);
    const auto teclea = [x](KeySym tecla, bool pulsa) {
        return test_support::typeXKeyForReal(x, tecla, pulsa);
    };
    ASSERT_TRUE(teclea(XK_g, true)) << "the X server has no test extension";
    EXPECT_TRUE(waitFor([&] { return p.campo->Text() == QLatin1String("g"); }));
    EXPECT_TRUE(kalvari.tomaElTeclado()) << "the keyboard did not go to the other program";
    teclea(XK_g, false);
    ASSERT_TRUE(form.activa());
    // g stays down until Grabar goes: held as it was before, it would pass for a repeat.
    teclea(XK_Alt_L, true);
    teclea(XK_g, true);
    EXPECT_TRUE(waitFor([&] { return form.grabados > 0; }, 3000));
    teclea(XK_g, false);
    teclea(XK_Alt_L, false);
    QTest::qWait(300);
    EXPECT_EQ(form.grabados, 1);
    EXPECT_EQ(form.telefono->Text().toStdString(), "215678");
    EXPECT_EQ(p.campo->Text().toStdString(), "g");
    XCloseDisplay(x);
}

// A key that the X server sent and that was let through to the toolkit, but that the toolkit
// delivers only after the program's queued work has run (as it may when it reads the keys that
// follow in one go), keeps its place ahead of them, stamped or not: the access key Alt+A
// presses its button before the 9 that followed it goes anywhere.
TEST_F(WindowManagerTest, AKeyDeliveredLateKeepsItsPlaceAheadOfTheKeysReadAfterIt)
{
    // The queued work runs as the last of the four X key events is read.
    struct TrabajoEnCola : QAbstractNativeEventFilter {
        int teclas = 0;
        bool nativeEventFilter(const QByteArray &, void *mensaje, qintptr *) override
        {
            const int tipo = static_cast<xcb_generic_event_t *>(mensaje)->response_type & ~0x80;
            if ((tipo == XCB_KEY_PRESS || tipo == XCB_KEY_RELEASE) && ++teclas == 4)
                QCoreApplication::sendPostedEvents();
            return false;
        }
    };
    Principal p(QStringLiteral("&Abrir"));
    ASSERT_TRUE(p.activa);
    int clics = 0;
    QObject::connect(p.boton, &controls::CommandButton::Click, [&] { ++clics; });
    p.campo->setText(QStringLiteral("12"));
    ASSERT_TRUE(waitFor([&] { return p.campo->hasFocus(); }));
    p.campo->end(false);
    TrabajoEnCola trabajo;
    QCoreApplication::instance()->installNativeEventFilter(&trabajo);
    sendKeys(p.campo, {{XK_a, Mod1Mask}, {XK_9}});
    EXPECT_TRUE(
        waitFor([&] { return clics > 0 || p.campo->Text().endsWith(QLatin1Char('9')); }, 5000));
    waitFor([] { return !controls::keysHeld(); }, 5000);
    QTest::qWait(300);
    QCoreApplication::instance()->removeNativeEventFilter(&trabajo);
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(p.campo->Text().toStdString(), "12");
}

// A key that the X server sent before a handler began, and that the toolkit delivers only
// inside it, goes ahead of the X keys held after it, not of every held key: a click whose
// handler holds the keys, and meanwhile takes a letter composed from a dead key, then 1 and 2
// read together with the click: the box takes the letter, then 1, then 2.
TEST_F(WindowManagerTest, AKeyLetThroughGoesAheadOfTheXKeysHeldAfterItOnly)
{
    Principal p(QStringLiteral("&Abrir"));
    ASSERT_TRUE(p.activa);
    // A spot whose click runs a handler, the focus staying in the box.
    struct Pulsador : QWidget {
        std::function<void()> alPulsar;
        void mousePressEvent(QMouseEvent *) override { alPulsar(); }
    };
    auto *pulsador = new Pulsador;
    pulsador->setFocusPolicy(Qt::NoFocus);
    pulsador->setMinimumSize(60, 24);
    p.ventana.layout()->addWidget(pulsador);
    std::shared_ptr<controls::KeysWait> espera;
    bool pulsado = false;
    pulsador->alPulsar = [&] {
        pulsado = true;
        espera = std::make_shared<controls::KeysWait>();
        QInputMethodEvent compuesta;
        compuesta.setCommitString(QString::fromUtf8("é"));
        QApplication::sendEvent(p.campo, &compuesta);
        QTimer::singleShot(300, [&espera] { espera.reset(); });
    };
    ASSERT_TRUE(waitFor([&] { return pulsador->isVisible() && p.campo->hasFocus(); }));
    const QPoint centro = pulsador->rect().center();
    const QPoint enVentana = pulsador->mapTo(&p.ventana, centro);
    const QPoint enPantalla = pulsador->mapToGlobal(centro);
    Display *x = XOpenDisplay(nullptr);
    const Window sello = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Time ahora = test_support::xServerTime(x, sello);
    const auto ventana = static_cast<Window>(p.ventana.winId());
    test_support::sendXClick(x, ventana, enVentana.x(), enVentana.y(), enPantalla.x(),
                             enPantalla.y(), ahora);
    for (const KeySym k : {XK_1, XK_2})
        test_support::sendXKey(x, ventana, {k}, ahora);
    XSync(x, False);
    XDestroyWindow(x, sello);
    XCloseDisplay(x);
    // Read together, as after a busy moment.
    QThread::msleep(300);
    waitFor(
        [&] { return pulsado && !espera && !controls::keysHeld() && p.campo->Text().size() >= 3; },
        5000);
    EXPECT_TRUE(pulsado) << "the click never reached its handler";
    EXPECT_EQ(p.campo->Text(), QString::fromUtf8("é12"));
}

// The Menu key and Shift+F10 as the X server sends them to a box: one menu opens, the box's.
// After a click into a closed box they beep and open none, so that no item of a menu acts on
// the box left; the platform's own menu for the Menu key, raised ahead of the key, opens none
// either.
TEST_F(WindowManagerTest, TheMenuKeysOpenTheBoxsMenuButNoneAfterAClickIntoAClosedBox)
{
    const struct {
        const char *que;
        TeclaX tecla;
        bool clicAntes;
        int menus;
        int pitidos;
    } casos[] = {
        {"the Menu key", {XK_Menu}, false, 1, 0},
        {"Shift+F10", {XK_F10, ShiftMask}, false, 1, 0},
        {"the Menu key after a click into a closed box", {XK_Menu}, true, 0, 1},
        {"Shift+F10 after a click into a closed box", {XK_F10, ShiftMask}, true, 0, 1},
    };
    const auto menusAbiertos = [] {
        int abiertos = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            abiertos += qobject_cast<QMenu *>(w) && w->isVisible() ? 1 : 0;
        return abiertos;
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        Principal p(QStringLiteral("&Abrir"));
        ASSERT_TRUE(p.activa);
        auto *cerrada = new controls::TextBox(&p.ventana);
        cerrada->setText(QStringLiteral("500"));
        cerrada->setEnabled(false);
        p.ventana.layout()->addWidget(cerrada);
        p.campo->setText(QStringLiteral("12"));
        ASSERT_TRUE(waitFor([&] { return p.campo->hasFocus() && cerrada->isVisible(); }));
        if (c.clicAntes) {
            QTest::mouseClick(cerrada, Qt::LeftButton, {}, QPoint(4, cerrada->height() / 2));
            QApplication::processEvents();
        }
        const int pitidos = controls::beepCount();
        sendKeys(p.campo, {c.tecla});
        EXPECT_TRUE(
            waitFor([&] { return menusAbiertos() > 0 || controls::beepCount() != pitidos; }, 5000))
            << "the key never arrived";
        // A second menu, the platform's, would open right after the first.
        QTest::qWait(300);
        EXPECT_EQ(menusAbiertos(), c.menus);
        EXPECT_EQ(controls::beepCount() - pitidos, c.pitidos);
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        QApplication::processEvents();
        EXPECT_EQ(p.campo->Text().toStdString(), "12");
    }
}

// Alt chords as the X server sends them to a box, which X translates with Ctrl held into a
// control character or leaves a digit: they type nothing and delete nothing, and the 9 after
// them goes in. AltGr is no Alt (X reports it as Mod5): what it types goes in. An access key
// presses its button, which takes the focus.
TEST_F(WindowManagerTest, AnAltChordTypesNothingButAltGrTypesAndAnAccessKeyPresses)
{
    const struct {
        const char *que;
        TeclaX tecla;
        const char *texto;
        int clics;
    } casos[] = {
        {"Alt+X", {XK_x, Mod1Mask}, "129", 0},
        {"Shift+Alt+X", {XK_x, Mod1Mask | ShiftMask}, "129", 0},
        {"Ctrl+Alt+X", {XK_x, Mod1Mask | ControlMask}, "129", 0},
        {"Ctrl+Alt+1", {XK_1, Mod1Mask | ControlMask}, "129", 0},
        {"Ctrl+Alt+H, a Backspace with Ctrl alone", {XK_h, Mod1Mask | ControlMask}, "129", 0},
        {"AltGr+3", {XK_3, Mod5Mask}, "1239", 0},
        {"the access key Alt+A", {XK_a, Mod1Mask}, "12", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        Principal p(QStringLiteral("&Abrir"));
        ASSERT_TRUE(p.activa);
        int clics = 0;
        QObject::connect(p.boton, &controls::CommandButton::Click, [&] { ++clics; });
        p.campo->setText(QStringLiteral("12"));
        ASSERT_TRUE(waitFor([&] { return p.campo->hasFocus(); }));
        p.campo->end(false);
        // A 9 after it says that the key before it has been handled.
        sendKeys(p.campo, {c.tecla, {XK_9}});
        EXPECT_TRUE(
            waitFor([&] { return p.campo->Text().endsWith(QLatin1Char('9')) || clics > 0; }, 5000))
            << "the keys never arrived";
        QTest::qWait(100);
        EXPECT_EQ(p.campo->Text().toStdString(), c.texto);
        EXPECT_EQ(clics, c.clics);
    }
}

// The keypad's decimal key as a layout that gives it a plain comma has it (kpdl:comma): the
// toolkit does not mark it as the keypad's. A box that takes a decimal point types the point
// for it, whose main-row comma stays a comma, as that key stays a comma in any other box.
TEST_F(WindowManagerTest, TheKeypadsDecimalKeyTypesThePointWhateverItsLayoutGivesIt)
{
    // The layout's map of the key, put back when the case ends.
    struct ComaEnElTeclado {
        Display *x = XOpenDisplay(nullptr);
        KeyCode tecla = XKeysymToKeycode(x, XK_KP_Delete);
        int porTecla = 0;
        KeySym *antes = XGetKeyboardMapping(x, tecla, 1, &porTecla);
        ComaEnElTeclado()
        {
            KeySym coma[2] = {XK_KP_Delete, XK_comma};
            XChangeKeyboardMapping(x, tecla, 2, coma, 1);
            XSync(x, False);
        }
        ~ComaEnElTeclado()
        {
            XChangeKeyboardMapping(x, tecla, porTecla, antes, 1);
            XFree(antes);
            XCloseDisplay(x);
        }
    } mapa;
    ASSERT_NE(mapa.tecla, 0);
    const TeclaX decimalDelTeclado{XK_KP_Delete, Mod2Mask}; // with NumLock on
    const struct {
        const char *que;
        bool tomaPunto;
        TeclaX tecla;
        const char *texto;
    } casos[] = {
        {"a box without a point, the keypad's key", false, decimalDelTeclado, "12,5"},
        {"a box with a point, the keypad's key", true, decimalDelTeclado, "12.5"},
        {"a box with a point, the main row's comma", true, {XK_comma}, "12,5"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        Principal p(QStringLiteral("&Abrir"));
        ASSERT_TRUE(p.activa);
        p.campo->setKeypadPoint(c.tomaPunto);
        ASSERT_TRUE(waitFor([&] { return p.campo->hasFocus(); }));
        sendKeys(p.campo, {{XK_1}, {XK_2}, c.tecla, {XK_5}});
        EXPECT_TRUE(waitFor([&] { return p.campo->Text().endsWith(QLatin1Char('5')); }, 5000))
            << "the keys never arrived";
        EXPECT_EQ(p.campo->Text().toStdString(), c.texto);
    }
}

// A note shown from inside a handler's DoEvents (an event the wait lets run shows it) is a
// screen of its own, a loop deeper than the wait: Enter typed while it is up answers it.
TEST_F(WindowManagerTest, ANoteShownWhileAHandlerWaitsTakesItsKeys)
{
    const msg::Handler previo = controls::installMessageBoxHandler();
    Principal p(QStringLiteral("&Abrir"));
    ASSERT_TRUE(p.activa);
    bool respondida = false;
    bool porTecla = true;
    QTimer::singleShot(50, &p.ventana, [&] {
        QTimer sondeo;
        sondeo.setInterval(20);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            auto *nota = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!nota || !nota->isActiveWindow() || controls::keysHeld())
                return;
            sondeo.stop();
            sendKeys(nota, {{XK_Return}});
        });
        sondeo.start();
        QTimer::singleShot(5000, &p.ventana, [&porTecla] {
            if (auto *nota = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                porTecla = false;
                nota->buttons().first()->click();
            }
        });
        msg::show("El año no es válido.", msg::Buttons::Ok, msg::Icon::Exclamation, "0863");
        respondida = true;
    });
    // The handler waits, letting events run, until the note is answered.
    QElapsedTimer reloj;
    reloj.start();
    while (!respondida && reloj.elapsed() < 10000) {
        controls::DoEvents();
        QThread::msleep(5);
    }
    EXPECT_TRUE(respondida);
    EXPECT_TRUE(porTecla) << "the note never took Enter";
    msg::setHandler(previo);
}

namespace {

// What a read of the X server's clock gave, run aside so that a read that never returns fails
// the case instead of hanging the suite.
struct Lectura {
    bool volvio = false;
    std::optional<quint32> hora;
};

Lectura leeLaHoraDelServidor()
{
    auto hecha = std::make_shared<std::promise<std::optional<quint32>>>();
    std::future<std::optional<quint32>> hora = hecha->get_future();
    std::thread([hecha] { hecha->set_value(controls::xServerTime()); }).detach();
    if (hora.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return {};
    return {true, hora.get()};
}

// The windows on which the program reads the X server's clock: those carrying its stamp.
std::vector<Window> ventanasDelReloj()
{
    Display *x = XOpenDisplay(nullptr);
    std::vector<Window> sondas;
    const Atom sello = XInternAtom(x, "RENTFORM_TIME", True);
    Window raiz = None;
    Window padre = None;
    Window *hijas = nullptr;
    unsigned int cuantas = 0;
    if (sello != None && XQueryTree(x, DefaultRootWindow(x), &raiz, &padre, &hijas, &cuantas)) {
        for (unsigned int i = 0; i < cuantas; ++i) {
            Atom tipo = None;
            int formato = 0;
            unsigned long items = 0;
            unsigned long resto = 0;
            unsigned char *datos = nullptr;
            XGetWindowProperty(x, hijas[i], sello, 0, 0, False, AnyPropertyType, &tipo, &formato,
                               &items, &resto, &datos);
            if (datos)
                XFree(datos);
            if (tipo != None)
                sondas.push_back(hijas[i]);
        }
    }
    if (hijas)
        XFree(hijas);
    XCloseDisplay(x);
    return sondas;
}

} // namespace

// The program reads the X server's clock on a connection of its own. An X error there (its
// window destroyed by another client) neither ends the program nor holds it: the read returns,
// and the next one reads the clock again.
TEST_F(WindowManagerTest, AnXErrorOnTheClocksConnectionDoesNotEndTheProgram)
{
    const Lectura primera = leeLaHoraDelServidor();
    ASSERT_TRUE(primera.volvio && primera.hora);
    const std::vector<Window> sondas = ventanasDelReloj();
    ASSERT_EQ(sondas.size(), 1u);
    Display *x = XOpenDisplay(nullptr);
    XDestroyWindow(x, sondas.front());
    XSync(x, False);
    XCloseDisplay(x);

    const Lectura fallida = leeLaHoraDelServidor();
    EXPECT_TRUE(fallida.volvio) << "the read never returned";
    const Lectura despues = leeLaHoraDelServidor();
    EXPECT_TRUE(despues.volvio && despues.hora);
}

// A server that does not answer (held still) leaves the clock without an answer, and the
// program goes on; once it answers again, so does the clock, after the pause its silence began.
TEST_F(WindowManagerTest, AServerThatDoesNotAnswerNeverHangsTheClock)
{
    ASSERT_TRUE(leeLaHoraDelServidor().hora);
    const pid_t servidor = test_support::processXvfb().server;
    ::kill(servidor, SIGSTOP);
    const Lectura quieto = leeLaHoraDelServidor();
    ::kill(servidor, SIGCONT);
    EXPECT_TRUE(quieto.volvio) << "the read waited for the server";
    EXPECT_FALSE(quieto.hora);
    EXPECT_TRUE(waitFor([] { return leeLaHoraDelServidor().hora.has_value(); },
                        int(controls::ServerClock::kFirstPause.count()) + 5000));
}
