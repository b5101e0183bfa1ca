#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/progressbar.h"
#include "platform/controls/screen_compat.h"

#include <QEvent>
#include <QMouseEvent>

namespace controls {

Frame::Frame(QWidget *parent) : QGroupBox(parent)
{
    setMouseTracking(true);
    showOwnEnabledState(this);
}

Frame::Frame(const QString &caption, QWidget *parent) : QGroupBox(caption, parent)
{
    setMouseTracking(true);
    showOwnEnabledState(this);
}

void Frame::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QGroupBox::mouseMoveEvent(event);
}

Label::Label(QWidget *parent) : QLabel(parent)
{
    setMouseTracking(true);
    showOwnEnabledState(this);
}

Label::Label(const QString &caption, QWidget *parent) : QLabel(parent)
{
    setMouseTracking(true);
    setCaption(caption);
    showOwnEnabledState(this);
}

void Label::setCaption(const QString &caption)
{
    m_caption = caption;
    muestra();
}

void Label::muestra()
{
    // The label shows the access letter underlined only through a buddy; without one it
    // shows the caption without its marks.
    if (buddy()) {
        setText(m_caption);
        return;
    }
    QString shown;
    for (int i = 0; i < m_caption.size(); ++i) {
        if (m_caption.at(i) == QLatin1Char('&') && i + 1 < m_caption.size()) {
            ++i;
        }
        shown += m_caption.at(i);
    }
    // A wrapped caption that opens with a run of blanks: where the blanks and the first word
    // do not fit on the first line, the words start on the next one, as word breaking on
    // the original platform puts them (here the blanks would hold the word and cut it).
    if (wordWrap() && width() > 0) {
        qsizetype inicio = 0;
        while (inicio < shown.size() && shown.at(inicio) == QLatin1Char(' '))
            ++inicio;
        qsizetype fin = inicio;
        while (fin < shown.size() && !shown.at(fin).isSpace())
            ++fin;
        const int linea = contentsRect().width() - 2 * margin();
        if (inicio > 0 && inicio < shown.size()
            && fontMetrics().horizontalAdvance(shown.left(fin)) > linea) {
            shown = QLatin1Char('\n') + shown.mid(inicio);
        }
    }
    if (text() != shown)
        setText(shown);
}

void Label::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    muestra();
}

void Label::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        muestra();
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

ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent)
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
