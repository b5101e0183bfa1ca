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
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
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

class WindowRules : public QObject {
public:
    WindowRules(QWidget *window, const WindowStyle &style)
        : QObject(window)
        , m_window(window)
        , m_style(style)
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
            break;
        default:
            break;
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
