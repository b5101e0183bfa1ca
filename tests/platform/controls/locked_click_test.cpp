// The refusal after a click into a box that takes no typing, against what else reaches
// another window meanwhile.

#include "platform/controls/beep.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/textbox.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using namespace controls;

namespace {

void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A screen with a box the clerk typed in (its caption's access key Alt+N), a closed box and a
// box after it, and another window beside it.
struct TwoWindows {
    QWidget screen;
    QLabel *caption = new QLabel(QStringLiteral("&Nombre"), &screen);
    TextBox *typed = new TextBox(&screen);
    TextBox *closed = new TextBox(&screen);
    TextBox *next = new TextBox(&screen);
    QWidget other;
    QLabel *otherCaption = new QLabel(QStringLiteral("&Otro"), &other);
    TextBox *otherBox = new TextBox(&other);

    TwoWindows()
    {
        auto *layout = new QVBoxLayout(&screen);
        caption->setBuddy(typed);
        layout->addWidget(caption);
        layout->addWidget(typed);
        layout->addWidget(closed);
        layout->addWidget(next);
        new QVBoxLayout(&other);
        otherCaption->setBuddy(otherBox);
        other.layout()->addWidget(otherCaption);
        other.layout()->addWidget(otherBox);
        otherBox->setToolTip(QStringLiteral("Ayuda"));
        closed->setText(QStringLiteral("500"));
        closed->setEnabled(false);
        other.show();
        screen.show();
        QApplication::setActiveWindow(&screen);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&screen));
        typed->setFocus();
        QTest::keyClicks(typed, QStringLiteral("12"));
        processEvents();
    }

    void clickTheClosedBox()
    {
        QTest::mouseClick(closed, Qt::LeftButton, {}, QPoint(4, closed->height() / 2));
        processEvents();
    }
};

class LockedClickTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::application(); }
};

} // namespace

// After the click, only the clerk ends the refusal from another window: a key typed there does
// (an access key too, which comes as its shortcut alone), a paint, a timer, a tool tip or an
// input method's empty event there does not, and the next digit in the screen still beeps and
// types nothing.
TEST_F(LockedClickTest, OnlyAKeyTypedIntoAnotherWindowEndsTheRefusal)
{
    const struct {
        const char *what;
        std::function<void(TwoWindows &)> reachOther;
        bool ends;
    } cases[] = {
        {"a paint", [](TwoWindows &w) { w.otherBox->repaint(); }, false},
        {"a timer",
         [](TwoWindows &w) {
             QTimerEvent tick(1);
             QApplication::sendEvent(w.otherBox, &tick);
         },
         false},
        {"a tool tip",
         [](TwoWindows &w) {
             const QPoint at(2, 2);
             QHelpEvent tip(QEvent::ToolTip, at, w.otherBox->mapToGlobal(at));
             QApplication::sendEvent(w.otherBox, &tip);
             processEvents();
         },
         false},
        {"an input method's empty event",
         [](TwoWindows &w) {
             QInputMethodEvent empty;
             QApplication::sendEvent(w.otherBox, &empty);
         },
         false},
        {"a lone Shift typed there",
         [](TwoWindows &w) { QTest::keyClick(w.otherBox, Qt::Key_Shift); }, false},
        {"a digit typed there", [](TwoWindows &w) { QTest::keyClick(w.otherBox, Qt::Key_4); },
         true},
        {"an access key typed there, taken as its shortcut",
         [](TwoWindows &w) {
             QApplication::setActiveWindow(&w.other);
             QTest::keyClick(w.otherBox, Qt::Key_O, Qt::AltModifier);
             processEvents();
             QApplication::setActiveWindow(&w.screen);
         },
         true},
        {"an input method's text there",
         [](TwoWindows &w) {
             QInputMethodEvent text;
             text.setCommitString(QStringLiteral("4"));
             QApplication::sendEvent(w.otherBox, &text);
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TwoWindows w;
        w.clickTheClosedBox();
        ASSERT_EQ(QApplication::focusWidget(), w.typed);
        c.reachOther(w);
        processEvents();
        const int beeps = beepCount();
        QTest::keyClick(w.typed, Qt::Key_9);
        processEvents();
        EXPECT_EQ(w.typed->Text().toStdString(), c.ends ? "129" : "12");
        EXPECT_EQ(beepCount() - beeps, c.ends ? 0 : 1);
        EXPECT_EQ(w.closed->Text().toStdString(), "500");
    }
}

// After the click, a key that moves no focus and runs no command keeps the refusal, so the digit
// that follows types nothing: a key that would act in the box left is refused with a beep (the
// menu keys open no menu of it); Esc, a function key, an arrow or Enter that moves nothing does
// what it always does (nothing, or the caret), and an Alt chord no control takes beeps. An access
// key ends it and does what it always does, and the digit then types (Alt+N is taken as its
// caption's shortcut).
TEST_F(LockedClickTest, OnlyAKeyThatMovesEndsTheRefusal)
{
    const struct {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *typedAfter; // the box the clerk typed "12" in, after the key and a 9
        int beeps;
    } cases[] = {
        {"End", Qt::Key_End, Qt::NoModifier, "12", 2},
        {"Home", Qt::Key_Home, Qt::NoModifier, "12", 2},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, "12", 2},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, "12", 2},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, "12", 2},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "12", 2},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "12", 2},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, "12", 2},
        {"the Menu key", Qt::Key_Menu, Qt::NoModifier, "12", 2},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, "12", 2},
        {"a Ctrl+Alt chord", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, "12", 2},
        {"Left, which only moves the caret", Qt::Key_Left, Qt::NoModifier, "12", 1},
        {"Right, which only moves the caret", Qt::Key_Right, Qt::NoModifier, "12", 1},
        {"Enter, which moves nothing here", Qt::Key_Return, Qt::NoModifier, "12", 1},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, "12", 1},
        {"F2", Qt::Key_F2, Qt::NoModifier, "12", 1},
        {"F5", Qt::Key_F5, Qt::NoModifier, "12", 1},
        {"F10", Qt::Key_F10, Qt::NoModifier, "12", 1},
        {"F12", Qt::Key_F12, Qt::NoModifier, "12", 1},
        {"Alt+J, an Alt chord no control takes", Qt::Key_J, Qt::AltModifier, "12", 2},
        {"Alt+Shift+9", Qt::Key_9, Qt::AltModifier | Qt::ShiftModifier, "12", 2},
        {"an access key", Qt::Key_N, Qt::AltModifier, "129", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TwoWindows w;
        w.clickTheClosedBox();
        ASSERT_EQ(QApplication::focusWidget(), w.typed);
        const int beeps = beepCount();
        QTest::keyClick(w.typed, c.key, c.modifiers);
        processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), w.typed);
        QTest::keyClick(w.typed, Qt::Key_9);
        processEvents();
        EXPECT_EQ(w.typed->Text().toStdString(), c.typedAfter);
        EXPECT_EQ(beepCount() - beeps, c.beeps);
        EXPECT_EQ(w.closed->Text().toStdString(), "500");
    }
}

// After the click, Tab, or Enter that moves on as Tab, where the box the clerk typed in is the
// window's only stop, brings the focus back where it was: that moves nothing, and the digit after
// it is refused too, also typed ahead of Enter's Tab.
TEST_F(LockedClickTest, TabOrEnterBackIntoTheSameBoxKeepsTheRefusal)
{
    const struct {
        Qt::Key key;
        bool typedAhead;
    } cases[] = {{Qt::Key_Tab, false}, {Qt::Key_Return, false}, {Qt::Key_Return, true}};
    for (const auto [key, typedAhead] : cases) {
        SCOPED_TRACE(testing::Message() << key << (typedAhead ? ", the 9 typed ahead" : ""));
        TwoWindows w;
        w.next->setFocusPolicy(Qt::NoFocus);
        QObject::connect(w.typed, &TextBox::KeyPress, w.typed, [](int &KeyAscii) {
            if (KeyAscii == 13)
                pEnterTab(QStringLiteral("TAB"));
        });
        w.clickTheClosedBox();
        ASSERT_EQ(QApplication::focusWidget(), w.typed);
        QTest::keyClick(w.typed, key);
        if (!typedAhead)
            processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w.typed);
        const int beeps = beepCount();
        QTest::keyClick(w.typed, Qt::Key_9);
        processEvents();
        EXPECT_EQ(w.typed->Text().toStdString(), "12");
        EXPECT_EQ(beepCount() - beeps, 1);
    }
}

// Between the click and the digit a note opens and closes. F1 that shows it, or the clerk's key
// that answers it, ends the refusal, and the digit goes on after what was typed; a close from
// outside types no key, and the digit is refused.
TEST_F(LockedClickTest, ANoteBetweenTheClickAndTheDigitEndsTheRefusalOnlyByTheClerk)
{
    const msg::Handler previous = installMessageBoxHandler();
    const auto byEnter = [](QMessageBox *note) { QTest::keyClick(note, Qt::Key_Return); };
    const auto fromOutside = [](QMessageBox *note) {
        QCloseEvent close;
        QApplication::sendEvent(note->windowHandle(), &close);
    };
    const struct {
        const char *what;
        bool byF1; // else the program raises it
        std::function<void(QMessageBox *)> close;
        const char *typedAfter;
        int beeps;
    } cases[] = {
        {"F1's note, closed by Enter", true, byEnter, "129", 0},
        {"F1's note, closed from outside", true, fromOutside, "129", 0},
        {"the program's note, closed by Enter", false, byEnter, "129", 0},
        {"the program's note, closed from outside", false, fromOutside, "12", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TwoWindows w;
        bool shown = false;
        const auto showNote = [&] {
            QTimer::singleShot(0, [&] {
                auto *note = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_NE(note, nullptr);
                ASSERT_TRUE(QTest::qWaitForWindowActive(note));
                shown = true;
                c.close(note);
            });
            msg::show("Nota", msg::Buttons::Ok, msg::Icon::Information, "Ayuda");
        };
        installHelpKey([&](int) { showNote(); });
        w.clickTheClosedBox();
        ASSERT_EQ(QApplication::focusWidget(), w.typed);
        if (c.byF1)
            QTest::keyClick(w.typed, Qt::Key_F1);
        else
            showNote();
        processEvents();
        installHelpKey({});
        ASSERT_TRUE(shown);
        QApplication::setActiveWindow(&w.screen);
        processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w.typed);
        const int beeps = beepCount();
        QTest::keyClick(w.typed, Qt::Key_9);
        processEvents();
        EXPECT_EQ(w.typed->Text().toStdString(), c.typedAfter);
        EXPECT_EQ(beepCount() - beeps, c.beeps);
        EXPECT_EQ(w.closed->Text().toStdString(), "500");
    }
    msg::setHandler(previous);
}

// After the click, a key that moves the focus or runs a command ends the refusal, and the digit
// after it goes where the clerk now is: live or typed ahead of Enter's Tab.
TEST_F(LockedClickTest, AKeyThatMovesTheFocusOrRunsACommandEndsTheRefusal)
{
    const auto enterMovesOn = [](TwoWindows &w) {
        QObject::connect(w.typed, &TextBox::KeyPress, w.typed, [](int &KeyAscii) {
            if (KeyAscii == 13)
                pEnterTab(QStringLiteral("TAB"));
        });
    };
    const struct {
        const char *what;
        std::function<void(TwoWindows &)> prepare;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool typedAhead; // the 9 comes before the events the key queued have run
        const char *typedAfter;
        const char *nextAfter;
    } cases[] = {
        {"Tab", {}, Qt::Key_Tab, Qt::NoModifier, false, "12", "9"},
        {"Shift+Tab", {}, Qt::Key_Backtab, Qt::ShiftModifier, false, "12", "9"},
        {"Enter that moves on as Tab", enterMovesOn, Qt::Key_Return, Qt::NoModifier, false, "12",
         "9"},
        {"Enter that moves on as Tab, the 9 typed ahead", enterMovesOn, Qt::Key_Return,
         Qt::NoModifier, true, "12", "9"},
        {"Down that moves the focus",
         [](TwoWindows &w) {
             QObject::connect(w.typed, &TextBox::KeyDown, w.typed, [&w](int &KeyCode, int) {
                 if (KeyCode == 40)
                     w.next->SetFocus();
             });
         },
         Qt::Key_Down, Qt::NoModifier, false, "12", "9"},
        {"Enter that presses the window's default button",
         [](TwoWindows &w) {
             auto *button = new CommandButton(QStringLiteral("&Grabar"), &w.screen);
             w.screen.layout()->addWidget(button);
             button->setDefault_(true);
         },
         Qt::Key_Return, Qt::NoModifier, false, "129", ""},
        {"F1 that shows its note", [](TwoWindows &) { installHelpKey([](int) {}); }, Qt::Key_F1,
         Qt::NoModifier, false, "129", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TwoWindows w;
        if (c.prepare)
            c.prepare(w);
        w.clickTheClosedBox();
        ASSERT_EQ(QApplication::focusWidget(), w.typed);
        const int beeps = beepCount();
        QTest::keyClick(w.typed, c.key, c.modifiers);
        if (!c.typedAhead)
            processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_9);
        processEvents();
        installHelpKey({});
        EXPECT_EQ(w.typed->Text().toStdString(), c.typedAfter);
        EXPECT_EQ(w.next->Text().toStdString(), c.nextAfter);
        EXPECT_EQ(beepCount() - beeps, 0);
        EXPECT_EQ(w.closed->Text().toStdString(), "500");
    }
}

// A click into a locked box puts the focus in it: Ctrl+A and Ctrl+C do there what its menu says,
// and still no other key acts (End beeps) and no character goes in anywhere.
TEST_F(LockedClickTest, InTheLockedBoxClickedCtrlAAndCtrlCDoWhatItsMenuSays)
{
    TwoWindows w;
    w.closed->setEnabled(true);
    w.closed->setLocked(true);
    w.clickTheClosedBox();
    ASSERT_EQ(QApplication::focusWidget(), w.closed);
    QApplication::clipboard()->clear();
    const int beeps = beepCount();
    QTest::keyClick(w.closed, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.closed->selectedText().toStdString(), "500");
    QTest::keyClick(w.closed, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "500");
    EXPECT_EQ(beepCount() - beeps, 0);
    QTest::keyClick(w.closed, Qt::Key_End);
    EXPECT_EQ(w.closed->selectedText().toStdString(), "500");
    QTest::keyClick(w.closed, Qt::Key_9);
    processEvents();
    EXPECT_EQ(beepCount() - beeps, 2);
    EXPECT_EQ(w.closed->Text().toStdString(), "500");
    EXPECT_EQ(w.typed->Text().toStdString(), "12");
    EXPECT_EQ(QApplication::focusWidget(), w.closed);
}
