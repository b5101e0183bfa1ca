// The keyboard and the window manager as the screens meet them: real key events on the
// focused widget through the event loop, and closes sent as a window manager sends them.

#include "platform/controls/beep.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/frame.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/textbox.h"
#include "platform/controls/window_style.h"
#include "tests/support/clerk.h"
#include "tests/support/qt_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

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

// The main window the questions belong to, up and active.
void showMainWindow(QMainWindow &main)
{
    main.resize(400, 300);
    main.show();
    main.activateWindow();
    processEvents();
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

    explicit Screen(bool shown = true)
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
        if (shown)
            show();
    }

    void show()
    {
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
    showMainWindow(main);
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
                        && (b->text() == QString::fromUtf8("&Sí")
                            || b->text() == QStringLiteral("&Reintentar")))
                        b->click();
                }
            });
            // Asked by a command: the keys answer at once.
            const CommandScope command;
            const msg::Answer answer = msg::show("¿Desea continuar?", c.buttons,
                                                 msg::Icon::Question, "Pregunta", 1);
            EXPECT_EQ(upAfter, !c.answersEsc) << int(c.buttons) << " close " << byClose;
            EXPECT_EQ(answer, c.escAnswer) << int(c.buttons) << " close " << byClose;
        }
    }
    msg::setHandler(previous);
}

// Esc that no button of a box takes is a refused key: it beeps each time and the question stays
// up; where a button takes it, it answers without a sound. A close from outside is no key.
TEST_F(KeyboardTest, EscThatNoButtonTakesBeeps)
{
    const msg::Handler previous = installMessageBoxHandler();
    QMainWindow main;
    showMainWindow(main);
    const struct {
        msg::Buttons buttons;
        bool byClose;
        int beeps;
    } cases[] = {
        {msg::Buttons::YesNo, false, 2}, {msg::Buttons::AbortRetryIgnore, false, 2},
        {msg::Buttons::YesNo, true, 0},  {msg::Buttons::YesNoCancel, false, 0},
        {msg::Buttons::Ok, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.buttons) << " close " << c.byClose);
        int beeps = -1;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(box));
            const int before = beepCount();
            for (int i = 0; i < 2 && box->isVisible(); ++i) {
                if (c.byClose)
                    closeAsTheWindowManagerDoes(box);
                else
                    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
                processEvents();
            }
            beeps = beepCount() - before;
            if (box->isVisible())
                box->buttons().first()->click();
        });
        const CommandScope command;
        msg::show("¿La declaración ha sido modificada, desea guardar los cambios?", c.buttons,
                  msg::Icon::Question, "0863", 0);
        EXPECT_EQ(beeps, c.beeps);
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

// The first box a computed total, locked, that moves on at every key; the amount after it 9.
void lockTotalThatMovesOn(Screen &s)
{
    s.frame->setEnabled(false);
    s.before->setText(QStringLiteral("850"));
    s.before->setLocked(true);
    QObject::connect(s.before, &TextBox::KeyPress, s.before,
                     [](int &) { pEnterTab(QStringLiteral("TAB")); });
    s.after->setText(QStringLiteral("9"));
}

// A locked box that moves on at every key (a computed total between typed amounts) takes the
// key for the move alone: the key changes nothing in it nor in the box it moves to, whichever
// key it is (the next box's text is selected on arrival), and Enter moves on once.
TEST_F(KeyboardTest, AKeyTypedInALockedBoxChangesNothingAnywhere)
{
    const struct {
        Qt::Key key;
    } cases[]
        = {{Qt::Key_3}, {Qt::Key_Backspace}, {Qt::Key_Minus}, {Qt::Key_Delete}, {Qt::Key_Return}};
    for (const auto &c : cases) {
        Screen s;
        lockTotalThatMovesOn(s);
        QTest::keyClick(s.before, c.key, Qt::NoModifier);
        processEvents();
        EXPECT_EQ(s.before->text(), QStringLiteral("850")) << c.key;
        EXPECT_EQ(s.after->text(), QStringLiteral("9")) << c.key;
        if (c.key != Qt::Key_Delete) {
            EXPECT_EQ(QApplication::focusWidget(), s.after) << c.key;
        }
        EXPECT_TRUE(s.log.isEmpty()) << s.log.join(", ").toStdString();
    }
    // A locked box that does not move on keeps the focus and takes nothing.
    Screen s;
    s.before->setText(QStringLiteral("850"));
    s.before->setLocked(true);
    for (Qt::Key key : {Qt::Key_3, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Minus})
        QTest::keyClick(s.before, key);
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), s.before);
    EXPECT_EQ(s.before->text(), QStringLiteral("850"));
}

// Keys typed on after a locked box moved on go where the move went, as typed there.
TEST_F(KeyboardTest, KeysTypedAfterALockedBoxMovedOnLandInTheNextBox)
{
    for (bool slow : {false, true}) {
        Screen s;
        lockTotalThatMovesOn(s);
        for (const char c : std::string("\r300")) {
            QTest::keyClick(QApplication::focusWidget(), c);
            if (slow)
                processEvents();
        }
        processEvents();
        EXPECT_EQ(s.before->text(), QStringLiteral("850")) << slow;
        EXPECT_EQ(s.after->text(), QStringLiteral("300")) << slow;
        EXPECT_EQ(QApplication::focusWidget(), s.after) << slow;
    }
}

// The key that opens a screen or a note, which Enter then closes: typed by the clerk, so that a
// key refused there fails the case at the clerk's deadline instead of leaving the screen up.
void answeredByTheClerk(const test_support::Key &opens)
{
    test_support::Clerk clerk({opens, {Qt::Key_Return}});
    clerk.deadlineMs = 5000;
    clerk.type();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A box that takes the focus from the keyboard, from code, or as its window opens or comes back
// after another screen selects its text once its GotFocus has rewritten it, so that a typed
// key replaces the value; a click leaves the caret where it falls, and the keyboard given back
// after a message box finds the caret where it was.
TEST_F(KeyboardTest, ABoxThatTakesTheFocusSelectsItsTextSoTypingReplacesIt)
{
    const msg::Handler previous = installMessageBoxHandler();
    const struct {
        const char *how;
        std::function<void(Screen &)> arrive;
        const char *typed;
    } cases[] = {
        {"as its window opens",
         [](Screen &s) {
             // The box is the screen's first stop.
             s.before->setEnabled(false);
             s.frame->setEnabled(false);
             s.form.show();
             s.form.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&s.form));
         },
         "7"},
        {"by Tab",
         [](Screen &s) {
             s.show();
             press(Qt::Key_Tab);
             press(Qt::Key_Tab);
         },
         "7"},
        {"by Shift+Tab",
         [](Screen &s) {
             s.show();
             s.grabar->setFocus();
             press(Qt::Key_Backtab, false, Qt::ShiftModifier);
         },
         "7"},
        {"by code",
         [](Screen &s) {
             s.show();
             s.after->SetFocus();
         },
         "7"},
        {"when its window comes back after another screen",
         [](Screen &s) {
             s.show();
             s.grabar->setFocus();
             // Grabar opens another screen, which Enter on its Aceptar closes; the screen gives
             // the focus back to the box as the keyboard returns to it.
             QObject::connect(s.grabar, &CommandButton::Click, &s.form, [&s] {
                 Form other(&s.form);
                 auto *ok = new CommandButton(QStringLiteral("&Aceptar"), &other);
                 QObject::connect(ok, &CommandButton::Click, &other, &QDialog::accept);
                 QObject::connect(&other, &QDialog::finished, &s.form,
                                  [&s] { s.after->SetFocus(); });
                 other.exec();
             });
             answeredByTheClerk({Qt::Key_G, Qt::AltModifier});
         },
         "7"},
        {"by a click",
         [](Screen &s) {
             s.show();
             QTest::mouseClick(s.after, Qt::LeftButton, {}, QPoint(2, s.after->height() / 2));
         },
         "71500"},
        {"back from a message box",
         [](Screen &s) {
             s.show();
             s.after->SetFocus();
             processEvents();
             s.after->end(false);
             // Enter in the box shows a note, which Enter answers.
             QObject::connect(s.after, &TextBox::KeyDown, &s.form, [](int &KeyCode, int) {
                 if (KeyCode != sysKeyReturn)
                     return;
                 KeyCode = 0;
                 msg::show("Aviso", msg::Buttons::Ok, msg::Icon::Information, "Aviso");
             });
             answeredByTheClerk({Qt::Key_Return});
         },
         "15007"},
    };
    for (const auto &c : cases) {
        Screen s(false);
        s.after->setText(QStringLiteral("1,500"));
        // The edit presentation drops the separators, as the amount cells do.
        QObject::connect(s.after, &TextBox::GotFocus, s.after,
                         [&s] { s.after->setText(s.after->text().remove(QLatin1Char(','))); });
        c.arrive(s);
        processEvents();
        ASSERT_EQ(QApplication::focusWidget(), s.after) << c.how;
        QTest::keyClick(s.after, Qt::Key_7);
        EXPECT_EQ(s.after->text(), QString::fromLatin1(c.typed)) << c.how;
    }
    msg::setHandler(previous);
}

// A scroll bar made a tab stop takes the focus, and its arrows move it the way they point.
TEST_F(KeyboardTest, AScrollBarTabStopMovesTheWayItsArrowsPoint)
{
    const struct {
        Qt::Orientation orientation;
        Qt::Key key;
        int value;
    } cases[] = {{Qt::Horizontal, Qt::Key_Right, 55},
                 {Qt::Horizontal, Qt::Key_Left, 45},
                 {Qt::Vertical, Qt::Key_Down, 55},
                 {Qt::Vertical, Qt::Key_Up, 45}};
    for (const auto &c : cases) {
        Screen s;
        auto *bar = new QScrollBar(c.orientation, &s.form);
        bar->setRange(0, 100);
        bar->setSingleStep(5);
        bar->setValue(50);
        keyboardScrollBar(bar);
        bar->show();
        QWidget::setTabOrder(s.before, bar);
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), bar) << c.key;
        press(c.key);
        EXPECT_EQ(bar->value(), c.value) << c.key;
    }
}

// A scroll bar that holds the keyboard: what means something past it (Ctrl+Tab, Esc, a lone
// modifier, a dead key, a function key) goes on to the screen unheard, as from any control; a
// key typed into it is refused aloud and reaches nothing else.
TEST_F(KeyboardTest, AScrollBarPassesOnTheScreensKeysAndRefusesTypedOnesAloud)
{
    class Pantalla : public QWidget {
    public:
        QList<int> teclas;

    protected:
        void keyPressEvent(QKeyEvent *event) override { teclas << event->key(); }
    } pantalla;
    auto *bar = new ScrollBar(Qt::Vertical, &pantalla);
    bar->setRange(0, 100);
    bar->setValue(50);
    bar->setFocusPolicy(Qt::StrongFocus);
    pantalla.resize(100, 200);
    pantalla.show();
    QApplication::setActiveWindow(&pantalla);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pantalla));
    bar->setFocus();
    processEvents();
    ASSERT_EQ(QApplication::focusWidget(), bar);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool goesOn;
    } cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, true},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Shift, Qt::ShiftModifier, true},
        {Qt::Key_Control, Qt::ControlModifier, true},
        {Qt::Key_Dead_Acute, Qt::NoModifier, true},
        {Qt::Key_F1, Qt::NoModifier, true},
        {Qt::Key_F12, Qt::NoModifier, true},
        {Qt::Key_7, Qt::NoModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
        {Qt::Key_Space, Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        pantalla.teclas.clear();
        const int pitidos = beepCount();
        press(c.key, false, c.mods);
        EXPECT_EQ(beepCount() - pitidos, c.goesOn ? 0 : 1);
        EXPECT_EQ(pantalla.teclas, c.goesOn ? QList<int>{c.key} : QList<int>{});
        EXPECT_EQ(QApplication::focusWidget(), bar);
        EXPECT_EQ(bar->value(), 50);
    }
}

// Every key a control refuses sounds once: a locked box takes no digit, Backspace or Delete; a
// full box takes no more; a note with one button takes no digit typed as it appears.
TEST_F(KeyboardTest, EveryRefusedKeySounds)
{
    const msg::Handler previous = installMessageBoxHandler();
    const struct {
        const char *what;
        std::function<void(Screen &)> prepare;
        Qt::Key key;
    } cases[] = {
        {"digit in a locked box", [](Screen &s) { s.before->setLocked(true); }, Qt::Key_3},
        {"Backspace in a locked box", [](Screen &s) { s.before->setLocked(true); },
         Qt::Key_Backspace},
        {"Delete in a locked box", [](Screen &s) { s.before->setLocked(true); }, Qt::Key_Delete},
        {"digit in a full box", [](Screen &s) { s.before->setMaxLength(3); }, Qt::Key_4},
        {"digit in a note",
         [](Screen &s) {
             QObject::connect(s.before, &TextBox::KeyPress, s.before, [](int &KeyAscii) {
                 if (KeyAscii != 13)
                     return;
                 KeyAscii = 0;
                 QTimer::singleShot(50, [] {
                     if (QWidget *note = QApplication::activeModalWidget())
                         QTest::keyClick(note, Qt::Key_8);
                 });
                 QTimer::singleShot(200, [] {
                     if (auto *note = qobject_cast<QMessageBox *>(
                             QApplication::activeModalWidget()))
                         note->buttons().first()->click();
                 });
                 msg::show("El año no es válido.", msg::Buttons::Ok, msg::Icon::Exclamation,
                           "0863");
             });
         },
         Qt::Key_Return},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        s.before->setText(QStringLiteral("850"));
        c.prepare(s);
        s.before->setFocus();
        processEvents();
        const int before = beepCount();
        QTest::keyClick(s.before, c.key);
        processEvents();
        EXPECT_EQ(beepCount() - before, 1);
        EXPECT_EQ(s.before->text(), QStringLiteral("850"));
    }
    msg::setHandler(previous);
}

// A confirmation that a command asks after a screen it opened has closed is still the
// command's own: it answers at once, keys typed ahead included. The screen's own questions
// are guarded.
TEST_F(KeyboardTest, ACommandsConfirmationAfterTheScreenItOpenedClosedAnswersAtOnce)
{
    const msg::Handler previous = installMessageBoxHandler();
    Screen s;
    std::vector<msg::Answer> answers;
    QObject::connect(s.grabar, &CommandButton::Click, [&] {
        Form sub(&s.form);
        auto *ok = new CommandButton(QStringLiteral("&Aceptar"), &sub);
        (new QVBoxLayout(&sub))->addWidget(ok);
        QObject::connect(ok, &CommandButton::Click, &sub, [&] { sub.done(0); });
        QTimer::singleShot(50, &sub, [&] { sub.done(0); });
        sub.exec();
        // N is already typed as the confirmation comes up.
        QTimer::singleShot(0, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_N);
        });
        // Left up, it is answered with the mouse; the timer dies with the screen, so that it
        // answers no question of a later case.
        QTimer::singleShot(kQuestionRestMs + 1000, &s.form, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->buttons().first()->click();
        });
        answers.push_back(
            msg::show("¿Desea grabar?", msg::Buttons::YesNo, msg::Icon::Question, "0863"));
    });
    s.grabar->click();
    processEvents();
    EXPECT_EQ(answers, std::vector<msg::Answer>{msg::Answer::No});
    msg::setHandler(previous);
}
