/*
 * Radio buttons that do their own exclusion: among the direct-child options of one container,
 * checking one silently unchecks the rest, and a group may have none checked. A user's click and
 * setValue(true) check the button and emit Click, but setValue emits it even when the button was
 * already checked. The arrow keys walk the group in window tab order, which groupOf works out,
 * skipping options that are disabled, hidden or NoFocus. Before each Tab, setTabStops gives each
 * container's group one StrongFocus member and makes the others ClickFocus. OptionArray maps
 * indexes to buttons and re-emits their signals with the index.
 */
#include "platform/controls/optionbutton.h"

#include "platform/controls/screen_compat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace controls {

namespace {

// The options that share `option`'s container, in the window's tab order.
QList<OptionButton *> groupOf(const QWidget *container)
{
    // Only direct children count, as in clearSiblings, so options in a nested container form a
    // group of their own.
    QList<OptionButton *> members = container->findChildren<OptionButton *>(
        Qt::FindDirectChildrenOnly);
    if (members.size() < 2)
        return members;
    QList<OptionButton *> ordered;
    QWidget *window = container->window();
    QWidget *w = window->nextInFocusChain();
    // One pass over the window's focus chain, which ends once every member is found or the chain
    // comes back to the window.
    while (w && w != window && ordered.size() < members.size()) {
        if (auto *o = qobject_cast<OptionButton *>(w); o && members.contains(o))
            ordered << o;
        w = w->nextInFocusChain();
    }
    // If a member never turns up in the chain, the group falls back to findChildren order.
    return ordered.size() == members.size() ? ordered : members;
}

bool reachable(const OptionButton *o)
{
    // Visible relative to its window, so options count as reachable before the window itself is
    // shown.
    return o->isEnabled() && o->isVisibleTo(o->window());
}

// Gives each option group of the window one tab stop. Options the screen keeps out of the
// focus altogether stay out.
void setTabStops(QWidget *window)
{
    QList<QWidget *> containers;
    for (OptionButton *o : window->findChildren<OptionButton *>()) {
        if (o->parentWidget() && !containers.contains(o->parentWidget()))
            containers << o->parentWidget();
    }
    QWidget *focus = window->focusWidget();
    for (QWidget *container : containers) {
        const QList<OptionButton *> group = groupOf(container);
        // The stop is the focused option, else the first checked reachable one, else the first
        // reachable one; a group with none reachable and unfocused gets no StrongFocus member.
        OptionButton *stop = nullptr;
        for (OptionButton *o : group) {
            if (o == focus)
                stop = o;
        }
        for (OptionButton *o : group) {
            if (!stop && o->isChecked() && reachable(o))
                stop = o;
        }
        for (OptionButton *o : group) {
            if (!stop && reachable(o))
                stop = o;
        }
        for (OptionButton *o : group) {
            // NoFocus options stay out; ClickFocus keeps the others clickable while Tab skips
            // them.
            if (o->focusPolicy() != Qt::NoFocus)
                o->setFocusPolicy(o == stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }
}

} // namespace

void setOptionTabStopsBeforeTab(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            setTabStops(static_cast<QWidget *>(watched)->window());
    }
}

OptionButton::OptionButton(QWidget *parent) : QRadioButton(parent)
{
    init();
}

OptionButton::OptionButton(const QString &caption, QWidget *parent) : QRadioButton(caption, parent)
{
    init();
}

void OptionButton::init()
{
    // Exclusion is ours: Qt's would forbid a group with nothing selected.
    setAutoExclusive(false);
    setMouseTracking(true);
    showOwnEnabledState(this);
    // Only the exclusion follows toggled; the screens' rules hang on Click.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked)
            clearSiblings();
    });
    trackFocus(this, this);
}

void OptionButton::clearSiblings()
{
    QWidget *container = parentWidget();
    if (!container)
        return;
    const QList<OptionButton *> siblings = container->findChildren<OptionButton *>(
        Qt::FindDirectChildrenOnly);
    for (OptionButton *other : siblings) {
        if (other != this && other->isChecked()) {
            // Blocking signals keeps the cleared sibling's toggled from reaching any listener.
            const QSignalBlocker block(other);
            other->setChecked(false);
        }
    }
}

void OptionButton::setValue(bool value)
{
    if (!value) {
        setChecked(false);
        return;
    }
    // setChecked emits toggled only on a change, but Click is emitted either way.
    setChecked(true);
    emit Click();
}

void OptionButton::checkStateSet()
{
    QRadioButton::checkStateSet();
}

void OptionButton::nextCheckState()
{
    // A user's click selects; it never unselects.
    if (isChecked())
        return;
    setChecked(true);
    emit Click();
}

void OptionButton::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: step = 1; break;
    default: QRadioButton::keyPressEvent(event); return;
    }
    event->accept();
    const QList<OptionButton *> group = parentWidget() ? groupOf(parentWidget())
                                                       : QList<OptionButton *>{this};
    const qsizetype at = group.indexOf(this);
    for (qsizetype i = 1; at >= 0 && i < group.size(); ++i) {
        // Adding size*i keeps the left side of % non-negative. With 3 options, at 0 and step -1:
        // i=1 gives (0-1+3)%3=2, the last; i=2 gives (0-2+6)%3=1.
        OptionButton *next = group.at((at + step * i + group.size() * i) % group.size());
        if (!reachable(next) || next->focusPolicy() == Qt::NoFocus)
            continue;
        next->setFocus(Qt::TabFocusReason);
        // A LostFocus that kept the focus where it was (a failed check) stops the move.
        if (window()->focusWidget() == next && !next->isChecked())
            next->nextCheckState();
        return;
    }
}

void OptionButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QRadioButton::mouseMoveEvent(event);
}

OptionArray::OptionArray(QObject *parent) : QObject(parent) {}

void OptionArray::add(int index, OptionButton *button)
{
    m_items.insert(index, button);
    // Each lambda captures its index, so the array's signals report which button raised them.
    connect(button, &OptionButton::Click, this, [this, index] { emit Click(index); });
    connect(button, &OptionButton::GotFocus, this, [this, index] { emit GotFocus(index); });
    connect(button, &OptionButton::LostFocus, this, [this, index] { emit LostFocus(index); });
}

int OptionArray::selected() const
{
    // QMap iterates in ascending key order, so the lowest checked index wins.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value()->isChecked())
            return it.key();
    }
    return -1;
}

} // namespace controls
