// The keyboard and the window manager as the screens meet them: real key events on the
// focused widget through the event loop, and closes sent as a window manager sends them.

#include "platform/controls/commandbutton.h"
#include "platform/controls/frame.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/textbox.h"
#include "platform/controls/window_style.h"
#include "tests/support/qt_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace controls;

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::application(); }
};

void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A close as the window manager asks for it (its close button, Alt+F4).
void closeAsTheWindowManagerDoes(QWidget *w)
{
    QCloseEvent close;
    QApplication::sendEvent(w->windowHandle(), &close);
}

// A key as the keyboard sends it: to the focused control, held down when `repeat` says so.
void press(int key, bool repeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), repeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), repeat);
    if (QWidget *now = QApplication::focusWidget())
        QApplication::sendEvent(now, &up);
}

// A screen: a box, an option group in a frame, another box and two buttons.
struct Screen {
    Form form;
    TextBox *before;
    Frame *frame;
    OptionArray options;
    TextBox *after;
    CommandButton *grabar;
    CommandButton *salir;
    QStringList log;

    Screen()
    {
        auto *layout = new QVBoxLayout(&form);
        before = new TextBox(&form);
        frame = new Frame(QStringLiteral("Tipo"), &form);
        auto *inner = new QVBoxLayout(frame);
        for (int i = 0; i < 3; ++i) {
            auto *o = new OptionButton(QStringLiteral("Opción %1").arg(i), frame);
            inner->addWidget(o);
            options.add(i, o);
        }
        after = new TextBox(&form);
        grabar = new CommandButton(QStringLiteral("&Grabar"), &form);
        salir = new CommandButton(QStringLiteral("&Salir"), &form);
        for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(frame),
                           static_cast<QWidget *>(after), static_cast<QWidget *>(grabar),
                           static_cast<QWidget *>(salir)})
            layout->addWidget(w);
        QObject::connect(&options, &OptionArray::Click,
                         [this](int i) { log << QStringLiteral("Click %1").arg(i); });
        QObject::connect(grabar, &CommandButton::Click, [this] { log << "Grabar"; });
        QObject::connect(salir, &CommandButton::Click, [this] { log << "Salir"; });
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        before->setFocus();
        processEvents();
    }
};

} // namespace

// Esc and a close from outside answer only a box with a Cancel button or a lone OK; any
// other question stays up until one of its buttons is pressed, however often Esc repeats.
TEST_F(KeyboardTest, EscAndACloseFromOutsideAnswerOnlyABoxWithCancelOrALoneOk)
{
    const msg::Handler previous = installMessageBoxHandler();
    QMainWindow main;
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    processEvents();
    const struct {
        msg::Buttons buttons;
        bool answersEsc;
        msg::Answer escAnswer;
    } cases[] = {
        {msg::Buttons::YesNo, false, msg::Answer::Yes},
        {msg::Buttons::AbortRetryIgnore, false, msg::Answer::Retry},
        {msg::Buttons::YesNoCancel, true, msg::Answer::Cancel},
        {msg::Buttons::OkCancel, true, msg::Answer::Cancel},
        {msg::Buttons::RetryCancel, true, msg::Answer::Cancel},
        {msg::Buttons::Ok, true, msg::Answer::Ok},
    };
    for (const auto &c : cases) {
        for (bool byClose : {false, true}) {
            bool upAfter = false;
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                ASSERT_TRUE(QTest::qWaitForWindowActive(box));
                if (byClose) {
                    closeAsTheWindowManagerDoes(box);
                    closeAsTheWindowManagerDoes(box);
                } else {
                    press(Qt::Key_Escape);
                    for (int i = 0; i < 3; ++i)
                        press(Qt::Key_Escape, true);
                }
                processEvents();
                upAfter = box->isVisible();
                // Left up: a press of one of its buttons answers.
                for (QAbstractButton *b : box->buttons()) {
                    if (upAfter
                        && (b->text() == QString::fromUtf8("Sí")
                            || b->text() == QStringLiteral("Reintentar")))
                        b->click();
                }
            });
            const msg::Answer answer = msg::show("¿Desea continuar?", c.buttons,
                                                 msg::Icon::Question, "Pregunta", 1);
            EXPECT_EQ(upAfter, !c.answersEsc) << int(c.buttons) << " close " << byClose;
            EXPECT_EQ(answer, c.escAnswer) << int(c.buttons) << " close " << byClose;
        }
    }
    msg::setHandler(previous);
}

TEST_F(KeyboardTest, EnterOnAFocusedButtonPressesItAndOnlyIt)
{
    Screen s;
    // From a box Enter presses no button of a screen without a default button.
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    EXPECT_TRUE(s.log.isEmpty()) << s.log.join(", ").toStdString();
    s.grabar->setFocus();
    press(Qt::Key_Return);
    press(Qt::Key_Enter, false, Qt::KeypadModifier);
    EXPECT_EQ(s.log, (QStringList{"Grabar", "Grabar"}));
    // The focused button, not the window's default, is the one Enter presses.
    s.salir->setDefault_(true);
    s.log.clear();
    press(Qt::Key_Return);
    EXPECT_EQ(s.log, QStringList{"Grabar"});
    s.before->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(s.log, (QStringList{"Grabar", "Salir"}));
    EXPECT_TRUE(s.form.isVisible());
}

// The options of one container are one tab stop: Tab reaches the selected one (the first when
// none is), the arrows move the choice with its Click, Tab and Enter as Tab leave the group.
TEST_F(KeyboardTest, AnOptionGroupIsOneTabStopAndTheArrowsMoveTheChoice)
{
    Screen s;
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.options(0));
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.after);
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), s.options(0));
    EXPECT_TRUE(s.log.isEmpty());

    // Arrows select as they go, with a Click each, round the group.
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), s.options(1));
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), s.options(0));
    press(Qt::Key_Up);
    EXPECT_EQ(s.options.selected(), 2);
    EXPECT_EQ(s.log, (QStringList{"Click 1", "Click 2", "Click 0", "Click 2"}));

    // Tab enters at the selected option, a disabled one is passed over by the arrows.
    s.before->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.options(2));
    s.options(0)->setEnabled(false);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), s.options(1));
    // Enter as Tab, as the screens send it, leaves the group.
    pEnterTab(QStringLiteral("TAB"));
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), s.after);
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), s.options(1));
    press(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), s.before);
}

// A selected option that is disabled is no tab stop: Tab enters the group at its first
// option that can take the focus.
TEST_F(KeyboardTest, TabPassesOverASelectedOptionThatIsDisabled)
{
    Screen s;
    s.options(2)->setValue(true);
    s.options(2)->setEnabled(false);
    s.log.clear();
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.options(0));
    EXPECT_EQ(s.options.selected(), 2);
    EXPECT_TRUE(s.log.isEmpty()) << s.log.join(", ").toStdString();
}

// An arrow moves the choice only where the focus went: a LostFocus that keeps the focus on
// its option (a check that failed) leaves the choice as it was, without a Click.
TEST_F(KeyboardTest, AnArrowMovesNoChoiceWhenLostFocusKeepsTheFocus)
{
    Screen s;
    s.options(0)->setValue(true);
    s.options(0)->setFocus();
    processEvents();
    s.log.clear();
    int perdidas = 0;
    QObject::connect(&s.options, &OptionArray::LostFocus, [&](int i) {
        if (i != 0)
            return;
        ++perdidas;
        s.options(0)->setFocus();
    });
    press(Qt::Key_Down);
    processEvents();
    EXPECT_EQ(perdidas, 1);
    EXPECT_EQ(QApplication::focusWidget(), s.options(0));
    EXPECT_EQ(s.options.selected(), 0);
    EXPECT_TRUE(s.log.isEmpty()) << s.log.join(", ").toStdString();
}

// Keys typed after Enter as Tab on an option land in the control after the group.
TEST_F(KeyboardTest, KeysTypedAheadAfterEnterOnAnOptionGoPastTheGroup)
{
    Screen s;
    s.options(0)->setValue(true);
    s.options(0)->setFocus();
    s.log.clear();
    pEnterTab(QStringLiteral("TAB"));
    for (const char c : std::string("acme sa"))
        QTest::keyClick(QApplication::focusWidget(), c);
    processEvents();
    EXPECT_EQ(s.after->text(), QStringLiteral("acme sa"));
    EXPECT_EQ(s.options.selected(), 0);
    EXPECT_TRUE(s.log.isEmpty()) << s.log.join(", ").toStdString();
}

// A close from outside runs the screen's own exit once, after the event; a screen without one
// stays open and nothing runs.
TEST_F(KeyboardTest, ACloseFromOutsideRunsTheScreensExitOrNothing)
{
    Screen withExit;
    setExitPath(&withExit.form, [&] { withExit.salir->click(); });
    QObject::connect(withExit.salir, &CommandButton::Click, &withExit.form, &QDialog::accept);
    closeAsTheWindowManagerDoes(&withExit.form);
    closeAsTheWindowManagerDoes(&withExit.form);
    EXPECT_TRUE(withExit.log.isEmpty());
    processEvents();
    EXPECT_EQ(withExit.log, QStringList{"Salir"});
    EXPECT_FALSE(withExit.form.isVisible());

    for (bool styled : {false, true}) {
        Screen without;
        if (styled) {
            setWindowStyle(&without.form, fixedDialog());
            without.form.show();
            processEvents();
        }
        closeAsTheWindowManagerDoes(&without.form);
        processEvents();
        EXPECT_TRUE(without.form.isVisible()) << styled;
        EXPECT_TRUE(without.log.isEmpty()) << styled;
    }
}

// An exit that leaves the screen open (a save that a check stopped) runs again at the next
// close from outside.
TEST_F(KeyboardTest, ACloseFromOutsideRunsTheExitAgainWhenTheScreenStayedOpen)
{
    Screen s;
    setExitPath(&s.form, [&] { s.salir->click(); });
    for (int i = 0; i < 2; ++i) {
        closeAsTheWindowManagerDoes(&s.form);
        processEvents();
    }
    EXPECT_EQ(s.log, (QStringList{"Salir", "Salir"}));
    EXPECT_TRUE(s.form.isVisible());
}

// The window a screen opened over has the keyboard again when the screen closes, without a
// window manager to give it back.
TEST_F(KeyboardTest, TheWindowUnderAScreenHasTheKeyboardWhenItCloses)
{
    QMainWindow main;
    main.resize(600, 400);
    main.show();
    main.activateWindow();
    processEvents();
    Screen list;
    list.grabar->setFocus();
    processEvents();
    for (bool asked : {false, true}) {
        Screen top;
        QObject::connect(top.salir, &CommandButton::Click, &top.form, [&] {
            if (asked)
                QApplication::setActiveWindow(nullptr); // a question went and took it along
            top.form.accept();
        });
        ASSERT_EQ(QApplication::activeWindow(), &top.form);
        top.salir->setFocus();
        press(Qt::Key_Return);
        processEvents();
        EXPECT_FALSE(top.form.isVisible());
        EXPECT_EQ(QApplication::activeWindow(), &list.form) << asked;
        EXPECT_EQ(QApplication::focusWidget(), list.grabar) << asked;
    }
}
