#include "platform/controls/window_style.h"

#include "platform/controls/commandbutton.h"
#include "platform/controls/screen_compat.h"
#include "platform/winfind/xproperty.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QMainWindow>
#include <QScreen>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace controls {

Display *x11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

namespace {

// A window manager that follows the desktop conventions names its check window on the root;
// None without one.
Window windowManagerCheck(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return None;
    const std::vector<long> window
        = winfind::readProperty(display, DefaultRootWindow(display), check, XA_WINDOW, 1).items;
    return window.size() == 1 ? static_cast<Window>(window.front()) : None;
}

bool windowManagerRunning(Display *display)
{
    return windowManagerCheck(display) != None;
}

// The name the window manager gives itself on its check window; empty without one.
QByteArray windowManagerName(Display *display)
{
    const Window window = windowManagerCheck(display);
    if (window == None)
        return {};
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    return QByteArray::fromStdString(
        winfind::readProperty(display, window, netWmName, utf8, 16).bytes);
}

} // namespace

QWidget *openerOf(QWidget *window)
{
    if (QWidget *parent = window->parentWidget())
        return parent->window();
    for (QWidget *w : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (w && w != window && w->isVisible())
            return w;
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != window && w->isVisible() && qobject_cast<QMainWindow *>(w))
            return w;
    }
    return nullptr;
}

namespace {

int floorHalf(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

const char kRulesName[] = "windowStyleRules";
const char kExitName[] = "windowExitPath";

class ExitPath : public QObject {
public:
    ExitPath(QWidget *window, std::function<void()> exit)
        : QObject(window)
        , m_exit(std::move(exit))
    {
        setObjectName(QLatin1String(kExitName));
    }

    void setExit(std::function<void()> exit) { m_exit = std::move(exit); }

    // Closes asked for again before the exit has run (Alt+F4 held down) run it once.
    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                auto *window = static_cast<QWidget *>(parent());
                if (m_exit && window->isVisible())
                    m_exit();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> m_exit;
    bool m_pending = false;
};

// Out of the taskbar: _NET_WM_STATE_SKIP_TASKBAR, set before the window is mapped (the
// toolkit keeps the states it does not manage).
void skipTaskbar(QWidget *window)
{
    Display *display = x11Display();
    if (!display)
        return;
    const Window id = static_cast<Window>(window->winId());
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char *>(&skip), 1);
    XFlush(display);
}

// The toolkit leaves the functions hint at "all" when a window asks for no caption button, and
// window managers then draw every button. The hint is set again, just before the window is
// mapped, to the functions the style gives.
void setFunctionsHint(QWidget *window, const WindowStyle &style)
{
    Display *display = x11Display();
    if (!display)
        return;
    enum : unsigned long {
        HintsFunctions = 1,
        HintsDecorations = 2,
        FuncResize = 2,
        FuncMove = 4,
        FuncMinimize = 8,
        FuncMaximize = 16,
        FuncClose = 32,
        DecorBorder = 2,
        DecorResizeH = 4,
        DecorTitle = 8,
        DecorMenu = 16,
        DecorMinimize = 32,
        DecorMaximize = 64,
    };
    unsigned long functions = 0;
    if (style.movable)
        functions |= FuncMove;
    unsigned long decorations = DecorBorder | DecorTitle;
    if (!style.fixedBorder) {
        functions |= FuncResize;
        decorations |= DecorResizeH;
    }
    if (style.controlBox) {
        functions |= FuncClose;
        decorations |= DecorMenu;
    }
    if (style.minButton) {
        functions |= FuncMinimize;
        decorations |= DecorMinimize;
    }
    if (style.maxButton) {
        functions |= FuncMaximize;
        decorations |= DecorMaximize;
    }
    // flags, functions, decorations, input mode, status
    unsigned long hints[5] = {HintsFunctions | HintsDecorations, functions, decorations, 0, 0};
    const Window id = static_cast<Window>(window->winId());
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, id, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(hints), 5);
    // openbox reads no caption button from that hint: it leaves minimise and maximise out of
    // a window typed a menu alone. A screen without either is typed so there, ahead of the type
    // the toolkit gave it, which other window managers keep reading. Its close button stays;
    // the rules below answer it.
    if (!style.minButton && !style.maxButton && !qobject_cast<QMainWindow *>(window)
        && windowManagerName(display) == "Openbox") {
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        const Atom menu = XInternAtom(display, "_NET_WM_WINDOW_TYPE_MENU", False);
        std::vector<Atom> types{menu};
        for (const long t : winfind::readProperty(display, id, type, XA_ATOM, 16).items) {
            if (static_cast<Atom>(t) != menu)
                types.push_back(static_cast<Atom>(t));
        }
        XChangeProperty(display, id, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(types.data()), int(types.size()));
    }
    XFlush(display);
}

// Puts the frame at its place when the native window is shown, then goes.
class FramePlacer : public QObject {
public:
    FramePlacer(QWindow *handle, QPoint pos) : QObject(handle), m_pos(pos)
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            static_cast<QWindow *>(watched)->setFramePosition(m_pos);
            deleteLater();
        }
        return false;
    }

private:
    QPoint m_pos;
};

class WindowRules : public QObject {
public:
    WindowRules(QWidget *window, const WindowStyle &style)
        : QObject(window)
        , m_style(style)
        , m_window(window)
    {
        setObjectName(QLatin1String(kRulesName));
    }

    WindowStyle m_style;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Close:
            // A close from the window manager; the screen's own code closes it at will. A
            // screen decides its own closes (Form).
            if (event->spontaneous() && !qobject_cast<Form *>(m_window)
                && !closeFromOutside(m_window)) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::WindowStateChange: {
            Qt::WindowStates refused;
            if (!m_style.minButton)
                refused |= Qt::WindowMinimized;
            if (!m_style.maxButton)
                refused |= Qt::WindowMaximized | Qt::WindowFullScreen;
            if (m_window->windowState() & refused) {
                QTimer::singleShot(0, m_window, [w = m_window, refused] {
                    if (!w)
                        return;
                    const bool minimised = w->windowState() & Qt::WindowMinimized;
                    w->setWindowState(w->windowState() & ~refused);
                    // The window manager gave the keyboard to another window (the host's,
                    // perhaps) when it hid this one: it comes back with it.
                    if (minimised && w->isVisible()) {
                        w->raise();
                        w->activateWindow();
                    }
                });
            }
            break;
        }
        case QEvent::Show:
            // A screen sizes and places itself in its own show event (its load runs there), so
            // its size is fixed and its place taken after that, by placeOnShow.
            if (m_style.fixedBorder && !qobject_cast<Form *>(m_window))
                m_window->setFixedSize(m_window->size());
            if (m_window->isWindow())
                setFunctionsHint(m_window, m_style);
            if (m_window->isWindow() && !qobject_cast<QDialog *>(m_window))
                placeOnShow(m_window, m_window->testAttribute(Qt::WA_Moved));
            m_kept.reset();
            break;
        case QEvent::WindowActivate:
            // The place it opened at, by its client area, which stays put when the window
            // manager's frame becomes known.
            if (!m_style.movable && !m_kept)
                m_kept = m_window->geometry().topLeft();
            break;
        case QEvent::Move:
            // A window manager that moves it anyway (or a user there) is undone.
            if (!m_style.movable && m_kept && event->spontaneous()
                && m_window->geometry().topLeft() != *m_kept) {
                QTimer::singleShot(0, m_window, [w = m_window, kept = *m_kept] {
                    const QPoint off = w ? kept - w->geometry().topLeft() : QPoint();
                    if (w && w->isVisible() && !off.isNull())
                        w->move(w->pos() + off);
                });
            }
            break;
        default: break;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::optional<QPoint> m_kept;
};

// The program's main window, which every other screen stands within: none while it is not
// shown.
const QMainWindow *mainWindowFor(const QWidget *window)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<const QMainWindow *>(w);
        if (main && w != window && w->isVisible())
            return main;
    }
    return nullptr;
}

// A screen stands within the main window's sides, by the frames the window manager draws (none
// without one; the screen's will be like the main window's), and above its status bar, which
// names the taxpayer and the form at hand. It only ever rises, for the status bar no higher
// than the main window's client area; one taller than that room rises on, as far as the main
// window's top or the screen's, to end within the main window. `pos` is its frame's place.
QPoint withinMainWindow(const QWidget *window, QPoint pos)
{
    const QMainWindow *main = mainWindowFor(window);
    if (!main)
        return pos;
    const QRect mainOuter = main->frameGeometry();
    const QSize outer = window->size() + mainOuter.size() - main->size();
    if (outer.width() <= mainOuter.width())
        pos.setX(std::clamp(pos.x(), mainOuter.left(), mainOuter.right() + 1 - outer.width()));
    const auto riseToEndAt = [&](int bottom, int highest) {
        if (pos.y() + outer.height() > bottom)
            pos.setY(std::max(bottom - outer.height(), std::min(pos.y(), highest)));
    };
    const auto *bar = main->findChild<const QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
    riseToEndAt(bar && bar->isVisible() ? bar->mapToGlobal(QPoint(0, 0)).y()
                                        : main->geometry().bottom() + 1,
                main->geometry().top());
    int top = mainOuter.top();
    if (const QScreen *screen = window->screen())
        top = std::max(top, screen->availableGeometry().top());
    riseToEndAt(mainOuter.bottom() + 1, top);
    return pos;
}

// Some designs put buttons, scroll bars, a toolbar or a tab strip partly past the client area
// that their outer size leaves: the screen grows until they show, a control's margin (60
// twips) past them. Panels that slide under the window's edge stay clipped. A screen placed
// within its opener stays within it, by the frames the window manager draws (none without
// one): it grows to the left, as far as the opener's left edge or the screen's, and what that
// leaves too narrow moves in to end at the client area's edge. Where it then stands is
// withinMainWindow's.
void growToHoldControls(QWidget *window, const QWidget *opener)
{
    QRect held;
    QList<QWidget *> holding;
    for (QObject *child : window->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && !w->isHidden()
            && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QScrollBar *>(w)
                || qobject_cast<QToolBar *>(w) || qobject_cast<QTabWidget *>(w))) {
            held |= w->geometry();
            holding << w;
        }
    }
    const int margin = twipsToPixels(60);
    QSize needed(std::max(window->width(), held.right() + 1 + margin),
                 std::max(window->height(), held.bottom() + 1 + margin));
    if (needed == window->size())
        return;
    QPoint place = window->pos();
    if (opener) {
        // The opener's frame as drawn; the screen will get a frame like it.
        const QRect outer = opener->frameGeometry();
        const QSize frame = outer.size() - opener->size();
        const int openerLeft = outer.left();
        const int openerRight = outer.right() + 1;
        int left = place.x();
        if (left >= openerLeft && left + window->width() + frame.width() <= openerRight) {
            int leftmost = openerLeft;
            if (const QScreen *screen = window->screen())
                leftmost = std::max(leftmost, screen->availableGeometry().left());
            needed.setWidth(
                std::max(window->width(),
                         std::min(needed.width(), openerRight - leftmost - frame.width())));
            left = std::max(leftmost,
                            std::min(left, openerRight - needed.width() - frame.width()));
            for (QWidget *w : holding) {
                if (w->geometry().right() >= needed.width() && w->x() > 0)
                    w->move(std::max(0, needed.width() - w->width()), w->y());
            }
            place.setX(left);
        }
    }
    // What the design lacked, for those who check the screens.
    window->setProperty("grownPastDesign", needed - window->size());
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(needed);
    else
        window->resize(needed);
    if (place != window->pos())
        window->move(place);
}

} // namespace

void placeOnShow(QWidget *window, bool placed)
{
    if (!window->isWindow())
        return;
    if (qobject_cast<QDialog *>(window))
        growToHoldControls(window, placed ? openerOf(window) : nullptr);
    const auto *rules = window->findChild<WindowRules *>(QLatin1String(kRulesName),
                                                         Qt::FindDirectChildrenOnly);
    if (rules && rules->m_style.fixedBorder)
        window->setFixedSize(window->size());
    // Every screen but the main window is modal: out of the taskbar also where its design
    // sets no style.
    if (!rules && qobject_cast<Form *>(window))
        skipTaskbar(window);
    QPoint pos = window->pos();
    if (!placed) {
        if (const QWidget *owner = openerOf(window)) {
            const QRect frame = owner->frameGeometry();
            pos = QPoint(frame.left() + floorHalf(owner->width() - window->width()),
                         frame.top() + (owner->height() - window->height()) / 2);
        }
    }
    Display *display = x11Display();
    const bool framed = display && windowManagerRunning(display);
    // Without a frame there is no border to hide past the screen's edge: what would go there
    // is the window's own caption or menu.
    if (!framed || !placed) {
        if (const QScreen *screen = window->screen()) {
            const QRect area = screen->availableGeometry();
            pos.setX(std::max(pos.x(), area.left()));
            pos.setY(std::max(pos.y(), area.top()));
        }
    }
    pos = withinMainWindow(window, pos);
    if (pos != window->pos())
        window->move(pos);
    // The toolkit tells the window manager either the client's position or the frame's,
    // depending on how and when the window was created, moved and sized; a screen's place is
    // its frame's. Set at the last moment before the window is mapped.
    if (display) {
        if (QWindow *handle = window->windowHandle())
            new FramePlacer(handle, pos);
    }
}

void setExitPath(QWidget *window, std::function<void()> exit)
{
    if (auto *path = window->findChild<ExitPath *>(QLatin1String(kExitName),
                                                   Qt::FindDirectChildrenOnly))
        path->setExit(std::move(exit));
    else
        new ExitPath(window, std::move(exit));
}

bool closeFromOutside(QWidget *window)
{
    if (auto *path = window->findChild<ExitPath *>(QLatin1String(kExitName),
                                                   Qt::FindDirectChildrenOnly)) {
        path->request();
        return false;
    }
    const auto *rules = window->findChild<WindowRules *>(QLatin1String(kRulesName),
                                                         Qt::FindDirectChildrenOnly);
    return rules && rules->m_style.controlBox;
}

void setWindowStyle(QWidget *window, const WindowStyle &style)
{
    Qt::WindowFlags flags = window->windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style.controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    window->setWindowFlags(flags);
    setBorderStyle(window, style.fixedBorder ? BorderStyle::FixedDialog : BorderStyle::Sizable);

    auto *rules = window->findChild<WindowRules *>(QLatin1String(kRulesName),
                                                   Qt::FindDirectChildrenOnly);
    if (rules) {
        rules->m_style = style;
    } else {
        rules = new WindowRules(window, style);
        window->installEventFilter(rules);
    }
    if (!style.inTaskbar)
        skipTaskbar(window);
}

} // namespace controls
