#include "platform/controls/combo.h"

#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>

namespace controls {

namespace {

// Paints an entry of the open list as the box shows it: without its hidden tail.
class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(Combo *combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        return QStyledItemDelegate::displayText(m_combo->shownText(value.toString()), locale);
    }

    // The accents over capitals ("Ñ", "Ú") stand above the font's ascent, where a row as tall as
    // the font would cut them: the row holds their ink above and below the text it centres.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics metrics(option.font);
        const int above = -metrics.tightBoundingRect(QStringLiteral("ÁÉÍÓÚÑÜ")).top();
        const int over = std::max(0, above - metrics.ascent());
        size.setHeight(std::max(size.height(), metrics.height() + 2 * over));
        return size;
    }

private:
    Combo *m_combo;
};

} // namespace

Combo::Combo(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    setMaxVisibleItems(8);
    showOwnEnabledState(this);
    // The style's menu-like delegate elides long entries in the middle, which would bring
    // the hidden tails into sight; a plain item delegate cuts them at the list's edge.
    view()->setItemDelegate(new EntryDelegate(this));
    view()->setTextElideMode(Qt::ElideNone);
    view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view()->installEventFilter(this);
    setMouseTracking(true);
    // A user's choice is a Click; code selects through setListIndex.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { emit Click(); });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (isEditable())
            emit Change();
    });
    trackFocus(this, this);
}

void Combo::AddItem(const QString &item)
{
    AddItem(item, count());
}

void Combo::AddItem(const QString &item, int index)
{
    // Adding never selects: the list stays without a choice until one is made.
    const QSignalBlocker block(this);
    const int selected = currentIndex();
    insertItem(index, item);
    if (selected < 0)
        setCurrentIndex(-1);
}

void Combo::RemoveItem(int index)
{
    const QSignalBlocker block(this);
    removeItem(index);
}

void Combo::Clear()
{
    const QSignalBlocker block(this);
    clear();
}

QString Combo::List(int index) const
{
    return itemText(index);
}

void Combo::setListIndex(int index)
{
    if (index < -1 || index >= count())
        return;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    if (index >= 0)
        emit Click();
}

QString Combo::Text() const
{
    return currentText();
}

void Combo::setText(const QString &text)
{
    if (isEditable()) {
        setEditText(text);
        return;
    }
    // A drop-down list takes a text only when it is one of its entries.
    const int index = findText(text, Qt::MatchExactly);
    if (index >= 0)
        setListIndex(index);
}

void Combo::setShownLength(int characters)
{
    m_shownLength = std::max(0, characters);
    update();
}

QString Combo::shownText(const QString &entry) const
{
    if (m_shownLength <= 0 || isEditable())
        return entry;
    QString shown = entry.left(m_shownLength);
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown;
}

void Combo::paintEvent(QPaintEvent *)
{
    // As the toolkit paints a closed list, but with the chosen entry's tail left out.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    opt.currentText = shownText(opt.currentText);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void Combo::showPopup()
{
    // A list without a choice opens with nothing highlighted, and Down takes its first
    // entry. The view would otherwise make its first row current when it takes the focus,
    // but only the first time: the same keys would choose different entries.
    if (currentIndex() < 0)
        view()->setCurrentIndex(QModelIndex());
    QComboBox::showPopup();
    if (currentIndex() < 0)
        view()->selectionModel()->clear();
    // The list keeps the width the screen chose, so the tails of the entries stay out of
    // sight as on the original screens.
    QWidget *popup = view()->window();
    if (popup && popup != window()) {
        const int width = m_droppedWidth > this->width() ? m_droppedWidth : this->width();
        popup->resize(width, popup->height());
    }
}

bool Combo::eventFilter(QObject *watched, QEvent *event)
{
    // With nothing highlighted the toolkit's list takes its first entry for any key; End
    // means the last one, or a clerk after the last taxpayer would choose the first.
    if (watched == view() && event->type() == QEvent::KeyPress && !view()->currentIndex().isValid()
        && count() > 0) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_End && key->modifiers() == Qt::NoModifier) {
            view()->setCurrentIndex(model()->index(count() - 1, modelColumn(), rootModelIndex()));
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void Combo::keyPressEvent(QKeyEvent *event)
{
    int keyCode = sysKeyCode(event);
    if (keyCode != 0) {
        emit KeyDown(keyCode, sysShiftState(event->modifiers()));
        if (keyCode == 0) {
            event->accept();
            return;
        }
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!pressDefaultButton(this)) {
            int keyAscii = 13;
            emit KeyPress(keyAscii);
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        if (!pressCancelButton(this)) {
            int keyAscii = 27;
            emit KeyPress(keyAscii);
        }
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint()) {
        int keyAscii = text.at(0).unicode();
        emit KeyPress(keyAscii);
        if (keyAscii == 0) {
            event->accept();
            return;
        }
    }
    if (m_locked) {
        event->accept();
        return;
    }
    if (!isEditable() && text.size() == 1 && text.at(0).isPrint() && text.at(0) != u' ') {
        event->accept();
        typeAhead(text);
        return;
    }
    // Keys that move the selection of a closed list act as the user's choice.
    const int before = currentIndex();
    {
        const QSignalBlocker block(this);
        QComboBox::keyPressEvent(event);
    }
    if (currentIndex() != before && currentIndex() >= 0)
        emit Click();
}

void Combo::typeAhead(const QString &key)
{
    // Keys typed within the toolkit's keyboard interval make one search.
    if (m_typedAt.isValid() && m_typedAt.elapsed() <= QApplication::keyboardInputInterval())
        m_typed += key;
    else
        m_typed = key;
    m_typedAt.start();
    // The same key typed again steps on to the next entry that begins with it.
    const bool sameKey = m_typed.size() > 1 && m_typed.count(m_typed.front()) == m_typed.size();
    const QString wanted = sameKey ? m_typed.left(1) : m_typed;
    const int before = currentIndex();
    // The chosen entry stays while it begins with what was typed: its own number or code typed
    // over it chooses no other entry on the way.
    if (!sameKey && before >= 0 && itemText(before).startsWith(wanted, Qt::CaseInsensitive))
        return;
    const int entries = count();
    for (int step = 1; step < entries + (before < 0 ? 1 : 0); ++step) {
        const int index = (before + step) % entries;
        if (!itemText(index).startsWith(wanted, Qt::CaseInsensitive))
            continue;
        {
            const QSignalBlocker block(this);
            setCurrentIndex(index);
        }
        emit Click();
        return;
    }
}

void Combo::wheelEvent(QWheelEvent *event)
{
    // Rolling the wheel over a list passed by on the way changes nothing.
    if (!hasFocus() || m_locked) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void Combo::mousePressEvent(QMouseEvent *event)
{
    if (m_locked) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void Combo::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QComboBox::mouseMoveEvent(event);
}

} // namespace controls
