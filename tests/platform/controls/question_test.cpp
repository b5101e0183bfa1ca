// Questions and the keys a clerk types without looking, at a human pace.

#include "platform/controls/beep.h"
#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/textbox.h"
#include "tests/support/clerk.h"
#include "tests/support/qt_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace controls;
using test_support::Clerk;
using test_support::Key;

namespace {

QMessageBox *questionUp()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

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

    // The amount box holding `text`, the caret at its end; returns what it shows.
    std::function<QString()> amountShowing(const char *text)
    {
        amount->setText(QString::fromLatin1(text));
        amount->end(false);
        return [this] { return amount->Text(); };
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
        std::vector<Key> keys = test_support::typedKeys(row);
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

// An Alt chord that no control takes types nothing, with Ctrl or Shift held too: not into a
// box, nor into a cell that takes digits only, nor into a list chosen by typing, nor into a
// grid's KeyPress.
TEST_F(QuestionTest, AnAltChordTypesNothingIntoABox)
{
    const std::vector<Key> chords = {{Qt::Key_N, Qt::AltModifier},
                                     {Qt::Key_E, Qt::AltModifier},
                                     {Qt::Key_W, Qt::AltModifier},
                                     {Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier},
                                     {Qt::Key_X, Qt::ControlModifier | Qt::AltModifier},
                                     {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier},
                                     {Qt::Key_2, Qt::AltModifier},
                                     {Qt::Key_D, Qt::ControlModifier | Qt::AltModifier}};
    const struct {
        const char *what;
        // Makes the control on the screen, focused, and returns what it shows.
        std::function<std::function<QString()>(Screen &)> make;
        const char *shown;
    } cases[] = {
        {"a box", [](Screen &s) { return s.amountShowing("PAREDES LUNA"); }, "PAREDES LUNA"},
        {"a cell that takes digits only",
         [](Screen &s) {
             s.amount->setFiltered(true);
             QObject::connect(s.amount, &TextBox::KeyPress, s.amount, [](int &KeyAscii) {
                 if (KeyAscii != 8 && (KeyAscii < '0' || KeyAscii > '9'))
                     KeyAscii = 0;
             });
             return s.amountShowing("12");
         },
         "12"},
        {"a list",
         [](Screen &s) {
             auto *list = new Combo(&s.form);
             for (const char *item : {"uno", "nueve", "dos"})
                 list->AddItem(QString::fromLatin1(item));
             list->setListIndex(0);
             s.form.layout()->addWidget(list);
             list->show();
             list->setFocus();
             return [list] { return list->currentText(); };
         },
         "uno"},
        {"a grid",
         [](Screen &s) {
             auto *grid = new DBGrid(&s.form);
             const auto raised = std::make_shared<QString>();
             QObject::connect(grid, &DBGrid::KeyPress, grid,
                              [raised](int &KeyAscii) { raised->append(QChar(KeyAscii)); });
             s.form.layout()->addWidget(grid);
             grid->show();
             grid->setFocus();
             return [raised] { return *raised; };
         },
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        const std::function<QString()> shown = c.make(s);
        QWidget *focused = QApplication::focusWidget();
        Clerk clerk(chords);
        clerk.type();
        EXPECT_EQ(shown().toStdString(), c.shown);
        EXPECT_EQ(QApplication::focusWidget(), focused);
    }
}

// A message box is at least as wide as its title, drawn bold in the caption beside the
// caption's icon and its three buttons (120 px), so that no window manager cuts it: at 13 px,
// as window managers commonly draw captions (openbox does), where the program's text is
// smaller; at the program's own size where that is larger.
TEST_F(QuestionTest, AMessageBoxIsAsWideAsItsTitle)
{
    const QString title = QString::fromUtf8(
        "0863 Declaración Pago a Cuenta del Impuesto a la Renta de Tercera Categoría");
    const QFont original = QApplication::font();
    const struct {
        int programPixels;
        int captionPixels;
    } cases[] = {{11, 13}, {18, 18}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.programPixels);
        QFont font = original;
        font.setPixelSize(c.programPixels);
        QApplication::setFont(font);
        QMessageBox *box = buildMessageBox({"Grabado.", title.toStdString()});
        box->show();
        QApplication::processEvents();
        QFont caption = font;
        caption.setBold(true);
        caption.setPixelSize(c.captionPixels);
        EXPECT_GE(box->width(), QFontMetrics(caption).horizontalAdvance(title) + 120);
        delete box;
    }
    QApplication::setFont(original);
}

// A question raised by Enter in a box, with the keys the clerk types from then on; what the
// question answered, what the keys left in the boxes, and how many times it sounded.
struct Blind {
    std::vector<msg::Answer> answers;
    QString amount;
    QString next;
    int beeps = 0;
};

Blind typeAcrossAQuestion(const std::vector<Key> &after)
{
    Screen s;
    Blind seen;
    QObject::connect(s.amount, &TextBox::KeyPress, s.amount, [&](int &KeyAscii) {
        if (KeyAscii != 13)
            return;
        KeyAscii = 0;
        seen.answers.push_back(msg::show("¿Está seguro de ajustar en esta casilla?",
                                         msg::Buttons::YesNo, msg::Icon::Question, "0863"));
        pEnterTab(QStringLiteral("TAB"));
    });
    std::vector<Key> keys = test_support::typedKeys("70000\r");
    keys.insert(keys.end(), after.begin(), after.end());
    const int before = beepCount();
    Clerk clerk(keys);
    // A question left up fails the case soon.
    clerk.deadlineMs = 5000;
    clerk.type();
    seen.beeps = beepCount() - before;
    seen.amount = s.amount->Text();
    seen.next = s.next->Text();
    if (questionUp())
        questionUp()->buttons().first()->click();
    return seen;
}

// An Alt+letter typed blind across a question that a key raised is refused as any key is,
// with a beep: it presses none of the question's buttons; the clerk's answer once the
// question could be read does.
TEST_F(QuestionTest, AnAltLetterTypedBlindPressesNoButtonOfAQuestion)
{
    const struct {
        Key blind;
        Key answer;
        msg::Answer expected;
    } cases[] = {
        {{Qt::Key_N, Qt::AltModifier}, {Qt::Key_S}, msg::Answer::Yes},
        {{Qt::Key_S, Qt::AltModifier}, {Qt::Key_N}, msg::Answer::No},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "Alt+" << char(c.blind.key));
        Key answer = c.answer;
        answer.pauseBefore = kQuestionRestMs + 300;
        const Blind seen = typeAcrossAQuestion({c.blind, {Qt::Key_5}, answer});
        EXPECT_EQ(seen.answers, std::vector<msg::Answer>{c.expected});
        EXPECT_EQ(seen.beeps, 2);
        EXPECT_EQ(seen.amount, QStringLiteral("70000"));
        EXPECT_EQ(seen.next, QString());
    }
}

// A lone Alt (or Shift, or Ctrl) pressed while the keyboard rests for a question is no key
// typed blind: it does not sound and does not start the rest again, so a letter typed once
// the question could be read answers it.
TEST_F(QuestionTest, ALoneModifierInsideTheRestNeitherSoundsNorRestartsIt)
{
    for (Qt::Key modifier : {Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Control}) {
        SCOPED_TRACE(modifier);
        const Blind seen = typeAcrossAQuestion(
            {{modifier, Qt::NoModifier, 250, true}, {Qt::Key_N, Qt::NoModifier, 350}});
        EXPECT_EQ(seen.answers, std::vector<msg::Answer>{msg::Answer::No});
        EXPECT_EQ(seen.beeps, 0);
    }
}

// The rest a question asks for is bounded: a letter typed a second after the question
// appeared, or a second after the last key it refused, answers it.
TEST_F(QuestionTest, ALetterTypedASecondLaterAnswersAQuestion)
{
    const struct {
        const char *after;
        std::vector<Key> keys;
    } cases[] = {
        {"it appeared", {{Qt::Key_N, Qt::NoModifier, 1000, true}}},
        {"a refused key",
         {{Qt::Key_5, Qt::NoModifier, 20, true}, {Qt::Key_N, Qt::NoModifier, 1000}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        const Blind seen = typeAcrossAQuestion(c.keys);
        EXPECT_EQ(seen.answers, std::vector<msg::Answer>{msg::Answer::No});
        EXPECT_EQ(seen.amount, QStringLiteral("70000"));
    }
}

// The rest runs from when the question shows: one made while the program stays busy a while
// before it shows refuses, with a beep, a letter typed just after it appeared; the letter
// typed once it could be read answers it.
TEST_F(QuestionTest, AQuestionShownLateRestsFromWhenItShows)
{
    // Busy for longer than the rest as the question is about to show.
    struct Busy : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
                QThread::msleep(kQuestionRestMs + 200);
            return false;
        }
    } busy;
    qApp->installEventFilter(&busy);
    const Blind seen = typeAcrossAQuestion(
        {{Qt::Key_S, Qt::NoModifier, 50, true}, {Qt::Key_N, Qt::NoModifier, 1000}});
    qApp->removeEventFilter(&busy);
    EXPECT_EQ(seen.answers, std::vector<msg::Answer>{msg::Answer::No});
    EXPECT_EQ(seen.beeps, 1);
}

// A key that opens a screen nobody closes blocks the clerk: the case fails by name, and the
// screen is closed, instead of the test hanging.
TEST_F(QuestionTest, AClerkBlockedByAScreenFailsTheCase)
{
    static Screen *s = nullptr;
    Screen screen;
    s = &screen;
    QObject::connect(s->grabar, &CommandButton::Click, s->grabar, [] {
        Form never(&s->form);
        never.exec();
    });
    EXPECT_NONFATAL_FAILURE(
        {
            Clerk clerk({{Qt::Key_G, Qt::AltModifier}, {Qt::Key_7}});
            clerk.deadlineMs = 500;
            clerk.type();
        },
        "the clerk was blocked");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    s = nullptr;
}
