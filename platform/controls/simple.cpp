#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/progressbar.h"
#include "platform/controls/screen_compat.h"

#include <QMouseEvent>

namespace controls {

Frame::Frame(QWidget *parent)
    : QGroupBox(parent)
{
    setMouseTracking(true);
}

Frame::Frame(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
{
    setMouseTracking(true);
}

void Frame::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QGroupBox::mouseMoveEvent(event);
}

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    setMouseTracking(true);
}

Label::Label(const QString &caption, QWidget *parent)
    : QLabel(parent)
{
    setMouseTracking(true);
    setCaption(caption);
}

void Label::setCaption(const QString &caption)
{
    m_caption = caption;
    // The label shows the access letter underlined only through a buddy; without one it
    // shows the caption without its marks.
    if (buddy()) {
        setText(caption);
        return;
    }
    QString shown;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        shown += caption.at(i);
    }
    setText(shown);
}

void Label::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QLabel::mouseMoveEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void ProgressBar::setValue_(int value)
{
    if (value < minimum())
        value = minimum();
    if (value > maximum())
        value = maximum();
    setValue(value);
}

} // namespace controls
