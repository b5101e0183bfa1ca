/*
 * Builds the screens' menus and a toolbar of icon buttons, numbered from 1 in the order they are
 * added. Placeholders are disabled and iconless but still take a number, so they shift the numbers
 * of buttons added after them. The toolbar filters the events of every button and placeholder,
 * reporting a pointer move over one as its own MouseMove in twips. A click on a button emits
 * ButtonClick with its number inside a CommandScope. A lookup by a number out of range yields
 * null, false or 0 rather than failing.
 */
#include "platform/controls/toolbar.h"

#include "platform/controls/keyboard.h"
#include "platform/controls/screen_compat.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

namespace controls {

// The name goes on both the menu and its menu-bar action, so either can be found by object name.
QMenu *addMenu(QMenuBar *bar, const QString &name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption)
{
    // A caption of "-" adds a separator instead of an item; the name is set on either.
    QAction *action = caption == QLatin1String("-") ? menu->addSeparator()
                                                    : menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setMouseTracking(true);
}

int Toolbar::addButton(const QIcon &picture, const QString &toolTip)
{
    auto *b = new QToolButton(this);
    b->setIcon(picture);
    b->setToolTip(toolTip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMouseTracking(true);
    b->installEventFilter(this);
    addWidget(b);
    m_buttons.append(b);
    // The number is the list size after appending, so the first button is 1 and the third is 3;
    // the lambda captures it by value.
    const int index = int(m_buttons.size());
    connect(b, &QToolButton::clicked, this, [this, index] {
        const CommandScope command;
        emit ButtonClick(index);
    });
    return index;
}

int Toolbar::addPlaceholder()
{
    auto *b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(false);
    b->setMouseTracking(true);
    b->installEventFilter(this);
    // Icon size plus 8 pixels each way, so the placeholder still occupies room: 24 by 24 pixels
    // with the 16-pixel icons set in the constructor.
    b->setFixedSize(iconSize() + QSize(8, 8));
    addWidget(b);
    m_buttons.append(b);
    return int(m_buttons.size());
}

QToolButton *Toolbar::button(int index) const
{
    // Numbers run from 1 to the count; 0, a negative number or one past the end gives null.
    return index >= 1 && index <= m_buttons.size() ? m_buttons.at(index - 1) : nullptr;
}

bool Toolbar::ButtonEnabled(int index) const
{
    QToolButton *b = button(index);
    return b && b->isEnabled();
}

void Toolbar::setButtonEnabled(int index, bool enabled)
{
    if (QToolButton *b = button(index))
        b->setEnabled(enabled);
}

int Toolbar::ButtonLeft(int index) const
{
    QToolButton *b = button(index);
    return b ? pixelsToTwips(b->x()) : 0;
}

int Toolbar::ButtonWidth(int index) const
{
    QToolButton *b = button(index);
    return b ? pixelsToTwips(b->width()) : 0;
}

bool Toolbar::eventFilter(QObject *watched, QEvent *event)
{
    // Moves over the buttons are moves over the toolbar, in its own coordinates.
    if (event->type() == QEvent::MouseMove) {
        auto *b = qobject_cast<QToolButton *>(watched);
        auto *e = static_cast<QMouseEvent *>(event);
        if (b) {
            const QPointF p = b->mapToParent(e->position());
            emit MouseMove(sysMouseButton(e->buttons()), sysShiftState(e->modifiers()),
                           pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
        }
    }
    // The move is never swallowed here, so the button still receives it.
    return QToolBar::eventFilter(watched, event);
}

void Toolbar::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QToolBar::mouseMoveEvent(event);
}

} // namespace controls
