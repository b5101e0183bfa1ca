#include "platform/controls/optionbutton.h"

#include "platform/controls/screen_compat.h"

#include <QMouseEvent>
#include <QPalette>

namespace controls {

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
    // A disabled option (a key that cannot change) stays readable: dark text, not the
    // toolkit's faint disabled grey; its greyed indicator tells that it is disabled.
    QPalette pal = palette();
    pal.setColor(QPalette::Disabled, QPalette::WindowText, sysColor(sysWindowText));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, sysColor(sysWindowText));
    pal.setColor(QPalette::Disabled, QPalette::Text, sysColor(sysWindowText));
    setPalette(pal);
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
    connect(button, &OptionButton::Click, this, [this, index] { emit Click(index); });
    connect(button, &OptionButton::GotFocus, this, [this, index] { emit GotFocus(index); });
    connect(button, &OptionButton::LostFocus, this, [this, index] { emit LostFocus(index); });
}

int OptionArray::selected() const
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.value()->isChecked())
            return it.key();
    }
    return -1;
}

} // namespace controls
