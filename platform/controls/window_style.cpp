#include "platform/controls/window_style.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace controls {

namespace {

const char kRulesName[] = "windowStyleRules";

// Out of the taskbar: _NET_WM_STATE_SKIP_TASKBAR, set before the window is mapped (the
// toolkit keeps the states it does not manage).
void skipTaskbar(QWidget *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return;
    Display *display = x11->display();
    const Window id = static_cast<Window>(window->winId());
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom skip = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    XChangeProperty(display, id, state, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char *>(&skip), 1);
    XFlush(display);
}

// The toolkit leaves the functions hint at "all" when a window asks for no caption button, and
// window managers then draw every button. The hint is set again, just before the window is
// mapped, to the functions the style gives (openbox keeps close whatever the hint says; the
// rules below cover it).
void setFunctionsHint(QWidget *window, const WindowStyle &style)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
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
    unsigned long functions = FuncMove;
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
    Display *display = x11->display();
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, static_cast<Window>(window->winId()), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(hints), 5);
    XFlush(display);
}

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
            // A close from the window manager; the screen's own code closes it at will.
            if (!m_style.controlBox && event->spontaneous()) {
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
                    if (w)
                        w->setWindowState(w->windowState() & ~refused);
                });
            }
            break;
        }
        case QEvent::Show:
            if (m_style.fixedBorder)
                m_window->setFixedSize(m_window->size());
            if (m_window->isWindow() && QGuiApplication::platformName() == QLatin1String("xcb"))
                setFunctionsHint(m_window, m_style);
            break;
        default: break;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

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

    auto *rules = window->findChild<WindowRules *>(QLatin1String(kRulesName),
                                                   Qt::FindDirectChildrenOnly);
    if (rules) {
        rules->m_style = style;
    } else {
        rules = new WindowRules(window, style);
        window->installEventFilter(rules);
    }
    if (!style.inTaskbar && QGuiApplication::platformName() == QLatin1String("xcb"))
        skipTaskbar(window);
}

} // namespace controls
