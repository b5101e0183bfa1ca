#include "platform/controls/commandbutton.h"

#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>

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
    connect(this, &QPushButton::clicked, this, [this] { emit Click(); });
    trackFocus(this, this);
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
}

void Form::showEvent(QShowEvent *event)
{
    const bool placed = testAttribute(Qt::WA_Moved);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        placeOnShow(this, placed);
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
