#include "platform/controls/scrollbar.h"

#include "platform/controls/beep.h"
#include "platform/controls/key_hold.h"

#include <QKeyEvent>
#include <QPainter>

namespace controls {

namespace {

// Keys that mean something past the bar, or are no key yet.
bool goesOn(const QKeyEvent *key)
{
    const int k = key->key();
    if (isModifierKey(k) || (k >= Qt::Key_Dead_Grave && k <= Qt::Key_Dead_Longsolidusoverlay))
        return true;
    switch (k) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape: return true;
    default: return k >= Qt::Key_F1 && k <= Qt::Key_F35;
    }
}

} // namespace

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{}

void ScrollBar::keyPressEvent(QKeyEvent *event)
{
    QScrollBar::keyPressEvent(event);
    if (event->isAccepted() || goesOn(event))
        return;
    // Passed on, Enter or Space would reach the screen's default button.
    event->accept();
    Beep();
}

void ScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    constexpr int kWidth = 2;
    painter.setPen(QPen(palette().color(QPalette::Highlight), kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
}

} // namespace controls
