// Questions and the keys a clerk types without looking: real key events at a human pace, sent
// from the event loop to whatever has the keyboard at that moment, questions included.

#include "platform/controls/commandbutton.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/textbox.h"
#include "tests/support/qt_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace controls;

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int pauseBefore = 80; // ms
};

std::vector<Key> typed(const std::string &text, int pace = 80)
{
    std::vector<Key> keys;
    for (const char c : text) {
        Qt::Key key = Qt::Key(QChar(c).toUpper().unicode());
        if (c == '\r')
            key = Qt::Key_Return;
        else if (c == '\t')
            key = Qt::Key_Tab;
        keys.push_back({key, Qt::NoModifier, pace});
    }
    return keys;
}

QMessageBox *questionUp()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// A clerk typing: each key goes, at its moment, to the control that has the keyboard, even
// while the key before it still runs (a question it raised waits for its answer). Notes
// whether a question was up as each key went.
class Clerk {
public:
    explicit Clerk(std::vector<Key> keys) : m_keys(std::move(keys)) {}

    void type()
    {
        m_next = 0;
        schedule();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_done == m_keys.size(); }, 20000));
        QTest::qWait(50);
    }

    std::vector<bool> questionUpAtKey;

private:
    void schedule()
    {
        if (m_next >= m_keys.size())
            return;
        QTimer::singleShot(m_keys[m_next].pauseBefore, [this] { send(); });
    }

    void send()
    {
        const Key key = m_keys[m_next++];
        // The next key comes at its pace whatever this one starts.
        schedule();
        questionUpAtKey.push_back(questionUp() != nullptr);
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeModalWidget();
        if (!target)
            target = QApplication::activeWindow();
        if (target)
            QTest::keyClick(target, key.key, key.modifiers);
        ++m_done;
    }

    std::vector<Key> m_keys;
    std::size_t m_next = 0;
    std::size_t m_done = 0;
};

// A screen with two amount boxes and a Grabar button, shown.
struct Screen {
    Form form;
    TextBox *amount;
    TextBox *next;
    CommandButton *grabar;

    Screen()
    {
        auto *layout = new QVBoxLayout(&form);
        amount = new TextBox(&form);
        next = new TextBox(&form);
        grabar = new CommandButton(QStringLiteral("&Grabar"), &form);
        layout->addWidget(amount);
        layout->addWidget(next);
        layout->addWidget(grabar);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        amount->setFocus();
        QApplication::processEvents();
    }
};

class QuestionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::application();
        m_previous = installMessageBoxHandler();
    }
    void TearDown() override { msg::setHandler(m_previous); }

private:
    msg::Handler m_previous;
};

} // namespace

// A question raised by Enter in a box (the inflation-adjustment check) while the clerk types a
// row of amounts blind: none of the keys typed on answers it or lands anywhere; once the
// keyboard has rested, a key answers it.
TEST_F(QuestionTest, AQuestionRaisedByAKeyRefusesTheKeysTypedOnBlind)
{
    for (const char *row : {"70000\r500\t600\r", "70000\r500\r600\r"}) {
        SCOPED_TRACE(row);
        Screen s;
        std::vector<msg::Answer> answers;
        QObject::connect(s.amount, &TextBox::KeyPress, s.amount, [&](int &KeyAscii) {
            if (KeyAscii != 13)
                return;
            KeyAscii = 0;
            answers.push_back(msg::show("¿Está seguro de ajustar en esta casilla?",
                                        msg::Buttons::YesNo, msg::Icon::Question, "0863"));
            pEnterTab(QStringLiteral("TAB"));
        });
        std::vector<Key> keys = typed(row);
        keys.push_back({Qt::Key_N, Qt::NoModifier, kQuestionRestMs + 300});
        Clerk clerk(keys);
        clerk.type();
        ASSERT_EQ(clerk.questionUpAtKey.size(), keys.size());
        for (std::size_t i = 6; i < keys.size(); ++i)
            EXPECT_TRUE(clerk.questionUpAtKey[i]) << "key " << i;
        EXPECT_EQ(answers, std::vector<msg::Answer>{msg::Answer::No});
        EXPECT_EQ(questionUp(), nullptr);
        EXPECT_EQ(s.amount->Text(), QStringLiteral("70000"));
        EXPECT_EQ(s.next->Text(), QString());
    }
}

// A confirmation the clerk asked for by a command answers at once, by its buttons' letters
// with or without Alt; so does an unasked question once it could be read.
TEST_F(QuestionTest, AConfirmationAskedByACommandAnswersItsLettersAtOnce)
{
    const struct {
        msg::Buttons buttons;
        Key answer;
        msg::Answer expected;
    } cases[] = {
        {msg::Buttons::YesNo, {Qt::Key_N}, msg::Answer::No},
        {msg::Buttons::YesNo, {Qt::Key_N, Qt::AltModifier}, msg::Answer::No},
        {msg::Buttons::YesNo, {Qt::Key_S}, msg::Answer::Yes},
        {msg::Buttons::YesNo, {Qt::Key_S, Qt::AltModifier}, msg::Answer::Yes},
        {msg::Buttons::YesNoCancel, {Qt::Key_N, Qt::AltModifier}, msg::Answer::No},
        {msg::Buttons::AbortRetryIgnore, {Qt::Key_R}, msg::Answer::Retry},
        {msg::Buttons::AbortRetryIgnore, {Qt::Key_O, Qt::AltModifier}, msg::Answer::Ignore},
        {msg::Buttons::RetryCancel, {Qt::Key_R, Qt::AltModifier}, msg::Answer::Retry},
    };
    for (bool command : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << int(c.buttons) << " " << c.answer.key << " "
                                            << (command ? "asked by Grabar" : "unasked"));
            Screen s;
            std::vector<msg::Answer> answers;
            auto ask = [&] {
                answers.push_back(
                    msg::show("¿Desea grabar?", c.buttons, msg::Icon::Question, "0863"));
            };
            QObject::connect(s.grabar, &CommandButton::Click, s.grabar, ask);
            QObject::connect(s.amount, &TextBox::KeyPress, s.amount, [&](int &KeyAscii) {
                if (KeyAscii == 13)
                    ask();
            });
            Key answer = c.answer;
            answer.pauseBefore = command ? 30 : kQuestionRestMs + 300;
            const Key ask_key = command ? Key{Qt::Key_G, Qt::AltModifier} : Key{Qt::Key_Return};
            Clerk clerk({ask_key, answer, {Qt::Key_7, Qt::NoModifier, 200}});
            clerk.type();
            EXPECT_EQ(answers, std::vector<msg::Answer>{c.expected});
            EXPECT_EQ(questionUp(), nullptr);
            if (questionUp())
                questionUp()->buttons().first()->click();
        }
    }
}

// An Alt chord that no control takes types nothing into the box.
TEST_F(QuestionTest, AnAltChordTypesNothingIntoABox)
{
    Screen s;
    s.amount->setText(QStringLiteral("PAREDES LUNA"));
    s.amount->end(false);
    Clerk clerk({{Qt::Key_N, Qt::AltModifier},
                 {Qt::Key_E, Qt::AltModifier},
                 {Qt::Key_W, Qt::AltModifier},
                 {Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier}});
    clerk.type();
    EXPECT_EQ(s.amount->Text(), QStringLiteral("PAREDES LUNA"));
    EXPECT_EQ(QApplication::focusWidget(), s.amount);
}

// A message box is at least as wide as its title, drawn bold in the caption beside the
// caption's icon and buttons (room for three at least), so that no window manager cuts it.
TEST_F(QuestionTest, AMessageBoxIsAsWideAsItsTitle)
{
    const QString title = QString::fromUtf8(
        "0863 Declaración Pago a Cuenta del Impuesto a la Renta de Tercera Categoría");
    QMessageBox *box = buildMessageBox({"Grabado.", title.toStdString()});
    box->show();
    QApplication::processEvents();
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(title) + 3 * 20);
    delete box;
}
