#include "platform/controls/msgbox_qt.h"

#include "platform/controls/beep.h"
#include "platform/controls/key_hold.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/window_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>

#include <vector>

namespace controls {

namespace {

struct ButtonSpec {
    msg::Answer answer;
    const char *caption;
    QMessageBox::ButtonRole role;
};

std::vector<ButtonSpec> buttonsOf(msg::Buttons buttons)
{
    // The captions and access letters of the platform's own boxes: Aceptar and Cancelar
    // answer Enter and Esc, the others their letters.
    const ButtonSpec ok{msg::Answer::Ok, "Aceptar", QMessageBox::AcceptRole};
    const ButtonSpec cancel{msg::Answer::Cancel, "Cancelar", QMessageBox::RejectRole};
    const ButtonSpec abort{msg::Answer::Abort, "&Anular", QMessageBox::RejectRole};
    const ButtonSpec retry{msg::Answer::Retry, "&Reintentar", QMessageBox::AcceptRole};
    const ButtonSpec ignore{msg::Answer::Ignore, "&Omitir", QMessageBox::AcceptRole};
    const ButtonSpec yes{msg::Answer::Yes, "&Sí", QMessageBox::YesRole};
    const ButtonSpec no{msg::Answer::No, "&No", QMessageBox::NoRole};
    switch (buttons) {
    case msg::Buttons::Ok: return {ok};
    case msg::Buttons::OkCancel: return {ok, cancel};
    case msg::Buttons::AbortRetryIgnore: return {abort, retry, ignore};
    case msg::Buttons::YesNoCancel: return {yes, no, cancel};
    case msg::Buttons::YesNo: return {yes, no};
    case msg::Buttons::RetryCancel: return {retry, cancel};
    }
    return {ok};
}

QMessageBox::Icon iconOf(msg::Icon icon)
{
    switch (icon) {
    case msg::Icon::Critical: return QMessageBox::Critical;
    case msg::Icon::Question: return QMessageBox::Question;
    case msg::Icon::Exclamation: return QMessageBox::Warning;
    case msg::Icon::Information: return QMessageBox::Information;
    case msg::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

const char kAnswerProperty[] = "msgAnswer";

// Centred over its owner also where a window manager would place it by its own rule. Esc and
// a close from outside answer only through the box's escape button: a question without one
// (Yes/No, Abort/Retry/Ignore) stays open until a button is pressed, where the toolkit would
// take No or Abort for an escape; Esc there beeps, as any key no button takes. A button's access
// letter, with or without Alt, presses it at once (the toolkit would press it a moment later,
// after a quick Enter).
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    QPointer<QAbstractButton> escape;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride
            && buttonOfLetter(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return QMessageBox::event(event);
    }

    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (event->spontaneous())
            return;
        placeOnShow(this, false);
        // Keys typed before it took the keyboard are its own.
        holdKeysFor(this);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel) && !escape) {
            // No button takes it: refused aloud, and the question stays.
            event->accept();
            Beep();
            return;
        }
        if (QAbstractButton *button = buttonOfLetter(event)) {
            event->accept();
            button->click();
            return;
        }
        QMessageBox::keyPressEvent(event);
        // A key that no button takes (a digit typed on as a note appears) is refused aloud.
        if (!event->isAccepted() && !isModifierKey(event->key()))
            Beep();
    }

    void closeEvent(QCloseEvent *event) override
    {
        if (!escape) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    QAbstractButton *buttonOfLetter(const QKeyEvent *event) const
    {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier && mods != Qt::AltModifier && mods != Qt::ShiftModifier)
            return nullptr;
        for (QAbstractButton *b : buttons()) {
            const QKeySequence letter = QKeySequence::mnemonic(b->text());
            if (!letter.isEmpty() && letter[0].key() == event->key() && b->isEnabled())
                return b;
        }
        return nullptr;
    }
};

// A box is at least as wide as its title, which the window manager would otherwise cut: the
// title drawn bold, at the size window managers commonly draw captions when that is larger
// than ours, beside the caption's icon and its three buttons.
void fitTitle(QMessageBox *box, const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int kCaptionPixels = 13;
    if (QFontInfo(font).pixelSize() < kCaptionPixels)
        font.setPixelSize(kCaptionPixels);
    constexpr int kCaptionExtras = 120;
    const int width = QFontMetrics(font).horizontalAdvance(title) + kCaptionExtras;
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

QMessageBox *buildMessageBox(const msg::Message &message, QWidget *parent)
{
    auto *box = new MessageBox(parent);
    box->setIcon(iconOf(message.icon));
    QString title = QString::fromStdString(message.title);
    if (title.isEmpty())
        title = QGuiApplication::applicationDisplayName();
    box->setWindowTitle(title);
    box->setText(QString::fromStdString(message.text));
    box->setTextFormat(Qt::PlainText);
    fitTitle(box, title);
    const std::vector<ButtonSpec> specs = buttonsOf(message.buttons);
    QPushButton *escape = nullptr;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        QPushButton *b = box->addButton(QString::fromUtf8(specs[i].caption), specs[i].role);
        b->setProperty(kAnswerProperty, int(specs[i].answer));
        if (int(i) == message.defaultButton)
            box->setDefaultButton(b);
        if (specs[i].answer == msg::Answer::Cancel || specs.size() == 1)
            escape = b;
    }
    if (!box->defaultButton() && !box->buttons().isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton *>(box->buttons().first()));
    // Esc answers only where the box has a Cancel button (or a lone OK).
    if (escape)
        box->setEscapeButton(escape);
    box->escape = escape;
    // No minimise or maximise, and a close button only where a close answers.
    WindowStyle style = fixedDialog();
    style.controlBox = escape != nullptr;
    style.inTaskbar = parent == nullptr;
    setWindowStyle(box, style);
    return box;
}

msg::Answer answerOf(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    if (!clicked) {
        const QAbstractButton *escape = box.escapeButton();
        if (escape)
            return msg::Answer(escape->property(kAnswerProperty).toInt());
        return msg::Answer::Cancel;
    }
    return msg::Answer(clicked->property(kAnswerProperty).toInt());
}

QWidget *messageOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QMainWindow *>(w))
            return w;
    }
    return QApplication::activeWindow();
}

msg::Handler installMessageBoxHandler()
{
    return msg::setHandler([](const msg::Message &message) {
        QPointer<QWidget> owner = messageOwner();
        QPointer<QWidget> control = owner ? owner->focusWidget() : nullptr;
        // A parented box is centred over its owner and stays above it.
        QMessageBox *box = buildMessageBox(message, owner);
        if (box->buttons().size() > 1 && !askedByCommand())
            guardQuestion(box);
        box->exec();
        const msg::Answer answer = answerOf(*box);
        delete box;
        // Without a window manager nobody gives the keyboard back to the window that asked.
        if (owner && owner->isVisible()) {
            owner->activateWindow();
            if (control && control->window() == owner && control->isEnabled()
                && control->isVisible())
                control->setFocus(Qt::ActiveWindowFocusReason);
        }
        return answer;
    });
}

} // namespace controls
