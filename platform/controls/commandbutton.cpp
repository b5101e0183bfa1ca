#include "platform/controls/commandbutton.h"

#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/window_style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QWindow>

namespace controls {

CommandButton::CommandButton(QWidget *parent) : QPushButton(parent)
{
    init();
}

CommandButton::CommandButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    init();
}

void CommandButton::init()
{
    setAutoDefault(false);
    QPushButton::setDefault(false);
    setMouseTracking(true);
    connect(this, &QPushButton::clicked, this, [this] {
        const CommandScope command;
        emit Click();
    });
    trackFocus(this, this);
    showOwnEnabledState(this);
}

void CommandButton::setDefault_(bool isDefault)
{
    m_default = isDefault;
    if (isDefault) {
        // One default button per window.
        const QList<CommandButton *> others = window()->findChildren<CommandButton *>();
        for (CommandButton *b : others) {
            if (b != this && b->m_default) {
                b->m_default = false;
                b->QPushButton::setDefault(false);
            }
        }
    }
    QPushButton::setDefault(isDefault);
}

bool CommandButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(event)->isAmbiguous()
        && isEnabled() && focusPolicy() != Qt::NoFocus) {
        // Alt+letter takes the focus first, so that the control left behind runs its
        // LostFocus (formatting, checks) before the Click; a LostFocus that keeps the focus
        // away from the button cancels the Click.
        setFocus(Qt::ShortcutFocusReason);
        if (window()->focusWidget() == this)
            click();
        return true;
    }
    return QPushButton::event(event);
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(held & (Qt::ControlModifier | Qt::AltModifier))) {
        // The focused button is the one Enter presses, whatever the window's default.
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CommandButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QPushButton::mouseMoveEvent(event);
}

Form::Form(QWidget *parent) : QDialog(parent)
{
    setMouseTracking(true);
    // Another window of the program active meanwhile makes the next activation a return from
    // within the program.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) {
        if (w && w != windowHandle())
            m_leftProgram = false;
    });
}

bool Form::event(QEvent *event)
{
    // From its load on, the keys typed wait for the screen.
    if (event->type() == QEvent::Show && !event->spontaneous())
        screenOpens(this);
    if (event->type() == QEvent::WindowDeactivate)
        m_leftProgram = QApplication::activeWindow() == nullptr;
    if (event->type() == QEvent::WindowActivate) {
        m_backFromOutside = m_leftProgram;
        m_leftProgram = false;
    }
    if (event->type() == QEvent::Close && event->spontaneous() && !closeFromOutside(this)) {
        event->ignore();
        return true;
    }
    return QDialog::event(event);
}

void Form::showEvent(QShowEvent *event)
{
    const bool placed = testAttribute(Qt::WA_Moved);
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    placeOnShow(this, placed);
    // The window under this one now: the modal screen that opens it, else the active window.
    m_below = nullptr;
    for (QWidget *w : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (w && w != this && w->isVisible()) {
            m_below = w;
            break;
        }
    }
    if (!m_below)
        m_below = openerOf(this);
}

void Form::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    QWidget *below = m_below.data();
    m_below = nullptr;
    if (below && below->isVisible() && below != this)
        below->activateWindow();
}

void Form::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressDefaultButton(this);
        event->accept();
        return;
    case Qt::Key_Escape:
        pressCancelButton(this);
        event->accept();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

void Form::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QDialog::mouseMoveEvent(event);
}

} // namespace controls
