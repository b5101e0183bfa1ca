#include "platform/controls/textbox.h"

#include "platform/controls/beep.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/keypad.h"
#include "platform/controls/screen_compat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>

namespace controls {

namespace {

CommandButton *findButton(QWidget *from, bool wantDefault)
{
    if (!from)
        return nullptr;
    const QList<CommandButton *> buttons = from->window()->findChildren<CommandButton *>();
    for (CommandButton *b : buttons) {
        const bool marked = wantDefault ? b->Default() : b->Cancel();
        if (marked && b->isVisible() && b->isEnabled() && b->window() == from->window())
            return b;
    }
    return nullptr;
}

// The character code a key hands to KeyPress, 0 when the key raises none.
int keyAsciiOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0;
    default: break;
    }
    const QString text = event->text();
    if (text.size() != 1)
        return 0;
    ushort code = text.at(0).unicode();
    // Ctrl with a letter is its control character, whoever made the event.
    if ((event->modifiers() & Qt::ControlModifier) && text.at(0).isLetter() && code < 128)
        code = text.at(0).toUpper().unicode() & 0x1f;
    if (code == 127)
        return 0;
    return code;
}

class UserEdit {
public:
    explicit UserEdit(int &depth) : m_depth(depth) { ++m_depth; }
    ~UserEdit() { --m_depth; }
    UserEdit(const UserEdit &) = delete;
    UserEdit &operator=(const UserEdit &) = delete;

private:
    int &m_depth;
};

bool isPasteKey(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste))
        return true;
    return event->key() == Qt::Key_Insert && (event->modifiers() & Qt::ShiftModifier);
}

// A text of characters that a key without Ctrl or Meta delivers at once (a letter composed
// by the layout, a character outside the basic plane): typed one by one as keys.
bool isComposedText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    for (const QChar c : text) {
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    }
    return true;
}

// One of the toolkit's standard menu items, known by its caption (in whatever language the
// toolkit speaks), since not every version names them.
bool isMenuItem(const QAction *action, const QString &caption)
{
    return action->text().section(QLatin1Char('\t'), 0, 0) == caption;
}

// A closed box's menu, however the box is closed: what reads its text and nothing that would
// edit it.
void keepReadingOnly(QMenu *menu)
{
    QAction *selectAll = nullptr;
    for (QAction *action : menu->actions()) {
        if (isMenuItem(action, QLineEdit::tr("Select All")))
            selectAll = action;
        else if (!isMenuItem(action, QLineEdit::tr("&Copy")))
            menu->removeAction(action);
    }
    if (selectAll && menu->actions().size() > 1)
        menu->insertSeparator(selectAll);
}

// Character codes of a text, one per character whatever its plane.
QList<uint> characters(const QString &text)
{
    return text.toUcs4();
}

} // namespace

bool pressDefaultButton(QWidget *from)
{
    if (CommandButton *b = findButton(from, true)) {
        b->click();
        return true;
    }
    return false;
}

bool pressCancelButton(QWidget *from)
{
    if (CommandButton *b = findButton(from, false)) {
        b->click();
        return true;
    }
    return false;
}

TextBox::TextBox(QWidget *parent) : QLineEdit(parent)
{
    setMouseTracking(true);
    connect(this, &QLineEdit::textChanged, this, &TextBox::onTextChanged);
    trackFocus(this, this);
    // Disabled boxes hold computed totals that must stay readable on their grey: the text
    // keeps its colour instead of the toolkit's faint disabled grey.
    showOwnEnabledState(this);
}

QString TextBox::Text() const
{
    return text();
}

void TextBox::noteText()
{
    m_lastText = Text();
}

void TextBox::onTextChanged()
{
    // A text set by code shows from its start, as on the original screens; QLineEdit would
    // scroll to its end, so a long or blank-padded text would look empty.
    if (m_userEdit == 0 && !hasFocus())
        setCursorPosition(0);
    const QString now = Text();
    if (now == m_lastText)
        return;
    m_lastText = now;
    emit Change();
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    m_focusReason = event->reason();
    QLineEdit::focusInEvent(event);
}

void TextBox::raiseGotFocus()
{
    emit GotFocus();
    // A masked box keeps the toolkit's rule: the caret goes to the first blank of the mask.
    if (!hasFocus() || !inputMask().isEmpty())
        return;
    switch (m_focusReason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::OtherFocusReason: selectAll(); break;
    default: break;
    }
}

void TextBox::setFiltered(bool filtered)
{
    m_filtered = filtered;
    setAcceptDrops(!filtered);
}

void TextBox::setBackColor(std::uint32_t oleColor)
{
    controls::setBackColor(this, oleColor);
}

void TextBox::setForeColor(std::uint32_t oleColor)
{
    controls::setForeColor(this, oleColor);
}

bool TextBox::roomFor(int characters) const
{
    if (m_maxLength <= 0)
        return true;
    return text().size() - selectedText().size() + characters <= m_maxLength;
}

bool TextBox::insertTyped(const QString &text)
{
    // A locked box and a full one take nothing, and say so.
    if (isReadOnly() || !roomFor(text.size())) {
        Beep();
        return false;
    }
    insert(text);
    return true;
}

void TextBox::typeCharacter(int original, QKeyEvent *event)
{
    int keyAscii = original;
    emit KeyPress(keyAscii);
    if (keyAscii == 0) {
        // Enter, Esc and the control keys a handler takes are no refusal.
        if (original >= 32 || original == 8)
            Beep();
        return;
    }
    switch (keyAscii) {
    case 13:
    case 27:
        // Enter and Esc do nothing more in a box; the handlers decide.
        return;
    case 8:
        if (isReadOnly())
            Beep();
        else
            backspace();
        return;
    default: break;
    }
    if (keyAscii < 32) {
        if (event && keyAscii == original)
            QLineEdit::keyPressEvent(event);
        return;
    }
    insertTyped(QString::fromUcs4(reinterpret_cast<const char32_t *>(&keyAscii), 1));
}

void TextBox::insertExternal(const QString &text)
{
    const UserEdit edit(m_userEdit);
    if (text.isEmpty())
        return;
    // A box with a key filter takes no text but what is typed in it, key by key.
    if (m_filtered || isReadOnly()) {
        Beep();
        return;
    }
    QString piece = text;
    piece.remove(QLatin1Char('\r'));
    const int cut = piece.indexOf(QLatin1Char('\n'));
    if (cut >= 0)
        piece.truncate(cut);
    if (m_maxLength > 0) {
        const int room = m_maxLength - (this->text().size() - selectedText().size());
        piece.truncate(room < 0 ? 0 : room);
    }
    if (piece.isEmpty()) {
        Beep();
        return;
    }
    if (piece.size() < text.size())
        Beep();
    insert(piece);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    const UserEdit edit(m_userEdit);
    int keyCode = sysKeyCode(event);
    const int shift = sysShiftState(event->modifiers());
    if (keyCode != 0) {
        const int before = keyCode;
        emit KeyDown(keyCode, shift);
        if (keyCode == 0 && before != 0) {
            event->accept();
            return;
        }
    }

    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pressDefaultButton(this)) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && pressCancelButton(this)) {
        event->accept();
        return;
    }

    if (isPasteKey(event)) {
        int keyAscii = event->matches(QKeySequence::Paste) ? 22 : 0;
        if (keyAscii != 0) {
            emit KeyPress(keyAscii);
            if (keyAscii != 22) {
                if (keyAscii == 0)
                    Beep();
                event->accept();
                return;
            }
        }
        insertExternal(QApplication::clipboard()->text());
        event->accept();
        return;
    }

    // A key that would edit a locked box refuses there.
    if (isReadOnly() && (key == Qt::Key_Delete || event->matches(QKeySequence::Cut)))
        Beep();
    int original = keyAsciiOf(event);
    if (m_keypadPoint && original >= 32 && isKeypadDecimal(event))
        original = '.';
    if (original == 0) {
        if (isComposedText(event)) {
            event->accept();
            for (const uint c : characters(event->text()))
                typeCharacter(static_cast<int>(c), nullptr);
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    typeCharacter(original, event);
    // Ctrl+A selects the text, as the menu of every box offers, whatever KeyPress made of its
    // control character: a filter drops it as a character, and a selection changes nothing.
    if (event->matches(QKeySequence::SelectAll))
        selectAll();
}

void TextBox::inputMethodEvent(QInputMethodEvent *event)
{
    // What an input method or a dead key composes is typed as keys are, one character at a
    // time, so that the box's KeyPress rules it; the toolkit would insert it unseen.
    const QString commit = event->commitString();
    const bool composing = !event->preeditString().isEmpty();
    {
        const UserEdit edit(m_userEdit);
        for (const uint c : characters(commit))
            typeCharacter(static_cast<int>(c), nullptr);
    }
    // A filtered box shows nothing it has not taken, not even while a letter is composed.
    const bool shown = composing && !m_filtered;
    QInputMethodEvent rest(shown ? event->preeditString() : QString(),
                           shown ? event->attributes() : QList<QInputMethodEvent::Attribute>());
    QLineEdit::inputMethodEvent(&rest);
    event->accept();
}

void TextBox::keyReleaseEvent(QKeyEvent *event)
{
    int keyCode = sysKeyCode(event);
    if (keyCode != 0)
        emit KeyUp(keyCode, sysShiftState(event->modifiers()));
    QLineEdit::keyReleaseEvent(event);
}

void TextBox::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseDown(sysMouseButton(event->button()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QLineEdit::mousePressEvent(event);
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseUp(sysMouseButton(event->button()), sysShiftState(event->modifiers()),
                 pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    if (event->button() == Qt::MiddleButton) {
        // The selection paste of the middle button obeys the same rules as any paste.
        QClipboard *clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection())
            insertExternal(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TextBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    emit MouseMove(sysMouseButton(event->buttons()), sysShiftState(event->modifiers()),
                   pixelsToTwipsF(p.x()), pixelsToTwipsF(p.y()));
    QLineEdit::mouseMoveEvent(event);
}

void TextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit DblClick();
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (isReadOnly() || m_derived) {
        keepReadingOnly(menu);
    } else {
        for (QAction *action : menu->actions()) {
            if (isMenuItem(action, QLineEdit::tr("&Paste"))) {
                action->disconnect();
                action->setEnabled(!m_filtered && !QApplication::clipboard()->text().isEmpty());
                connect(action, &QAction::triggered, this,
                        [this] { insertExternal(QApplication::clipboard()->text()); });
            }
        }
    }
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}

void TextBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_filtered) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void TextBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_filtered) {
        event->ignore();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void TextBox::dropEvent(QDropEvent *event)
{
    const UserEdit edit(m_userEdit);
    if (m_filtered || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    if (!roomFor(event->mimeData()->text().size())) {
        Beep();
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

} // namespace controls
