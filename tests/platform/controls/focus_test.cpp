/*
 * Checks the focus, keyboard, cursor, size and message-box behaviour that the controls layer adds
 * on top of Qt widgets. TwoBoxes builds a shown, active form with two text boxes and a button, and
 * logs each GotFocus and LostFocus in order, so tests compare focus traffic as a list. The
 * Enter-as-Tab tests drive pEnterTab and rely on its move happening only after events are
 * processed. The size tests convert twips to pixels at 15 twips a pixel. The message-box tests
 * install a handler, answer the box from a zero-delay timer, then put the previous handler back.
 */
#include "platform/controls/commandbutton.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "tests/support/qt_application.h"

#include <QFontInfo>
#include <QLabel>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace controls;

namespace {

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::application(); }
};

struct TwoBoxes {
    Form form;
    TextBox *a;
    TextBox *b;
    CommandButton *ok;
    // Entries such as "Got a" or "Lost b", in the order the signals arrive.
    QStringList log;
    TwoBoxes()
    {
        auto *layout = new QVBoxLayout(&form);
        a = new TextBox(&form);
        b = new TextBox(&form);
        ok = new CommandButton(QStringLiteral("&Aceptar"), &form);
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addWidget(ok);
        // The name is captured by value, so each lambda keeps its own label after the loop ends.
        for (auto [box, name] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
            const QString n = QString::fromLatin1(name);
            QObject::connect(box, &TextBox::GotFocus, [this, n] { log << "Got " + n; });
            QObject::connect(box, &TextBox::LostFocus, [this, n] { log << "Lost " + n; });
        }
        form.show();
        form.activateWindow();
        // Focus events only arrive in an active window; a failed EXPECT marks the test failed, but
        // construction carries on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form)) << "the form was not activated";
        // Focus starts in a; processing events delivers it, so the log begins with "Got a".
        a->setFocus();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(FocusTest, MovesWithinTheWindowRaiseLostAndGotFocus)
{
    TwoBoxes w;
    EXPECT_EQ(w.log, QStringList{"Got a"});
    w.b->setFocus();
    // Moving within the window raises the old box's LostFocus before the new box's GotFocus.
    EXPECT_EQ(w.log, (QStringList{"Got a", "Lost a", "Got b"}));
}

TEST_F(FocusTest, AMessageBoxOrAnotherWindowIsNoLostFocus)
{
    TwoBoxes w;
    w.log.clear();
    // A box that takes the keyboard and is answered.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    QMessageBox::information(&w.form, QStringLiteral("t"), QStringLiteral("m"));
    // Another window comes to the front and goes again.
    QWidget other;
    auto *otherBox = new TextBox(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherBox->setFocus();
    w.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
    QApplication::processEvents();
    // The log is cleared just before, so any focus event from the box or the other window would
    // show here; focus must end up back on a.
    EXPECT_TRUE(w.log.isEmpty()) << w.log.join(", ").toStdString();
    EXPECT_EQ(QApplication::focusWidget(), w.a);
}

TEST_F(FocusTest, EnterAsTabIsQueuedAndOnlyForTheExactText)
{
    TwoBoxes w;
    // Only the exact text "TAB" moves the focus: lowercase and a trailing space do nothing, even
    // after events run.
    pEnterTab(QStringLiteral("tab"));
    pEnterTab(QStringLiteral("TAB "));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.a);
    pEnterTab(QStringLiteral("TAB"));
    EXPECT_EQ(QApplication::focusWidget(), w.a); // not before the current event ends
    // Processing events runs the queued move to the next box, b.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.b);
}

// A key typed into another window while Enter's Tab waits goes to that window's box as typed;
// the Tab still moves the focus on in its own window, and no key follows it there.
TEST_F(FocusTest, EnterAsTabTakesNoKeyTypedIntoAnotherWindow)
{
    // other is built first and stays a separate window; w, built last, becomes the active form.
    TwoBoxes other;
    TwoBoxes w;
    pEnterTab(QStringLiteral("TAB"));
    // keyClick goes straight to other.a while the Tab from pEnterTab is still queued for w.
    QTest::keyClick(other.a, Qt::Key_5);
    QApplication::processEvents();
    EXPECT_EQ(other.a->Text().toStdString(), "5");
    EXPECT_EQ(w.form.focusWidget(), w.b);
    // b stays empty, so the queued move carried no typed key with it.
    EXPECT_EQ(w.b->Text().toStdString(), "");
}

TEST_F(FocusTest, EnterAsTabMovesOnWhileTheModalScreenIsNotActiveYet)
{
    TwoBoxes w;
    // Qt applies a modality change only to a hidden window, hence the hide and show around it.
    w.form.hide();
    w.form.setWindowModality(Qt::ApplicationModal);
    w.form.show();
    (void)QTest::qWaitForWindowActive(&w.form);
    w.a->setFocus();
    QApplication::processEvents();
    // As right after a message box has closed where no window manager gives the keyboard
    // back at once.
    QApplication::setActiveWindow(nullptr);
    // With no active window there is no focus widget, yet the queued move must still take w's
    // focus from a to b.
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    pEnterTab(QStringLiteral("TAB"));
    QApplication::processEvents();
    EXPECT_EQ(w.form.focusWidget(), w.b);
}

TEST_F(FocusTest, EnterAndEscPressNoButtonUnlessTheScreenSaysSo)
{
    TwoBoxes w;
    int clicks = 0;
    QObject::connect(w.ok, &CommandButton::Click, [&] { ++clicks; });
    // With no auto-default, Return in a box and Escape on the button press nothing.
    EXPECT_FALSE(w.ok->autoDefault());
    QTest::keyClick(w.a, Qt::Key_Return);
    w.ok->setFocus();
    QTest::keyClick(w.ok, Qt::Key_Escape);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(w.form.isVisible()); // Esc rejects nothing

    // Marking the button default makes Return in a box press it; marking it cancel instead makes
    // Escape press it, so the count goes to 1, then 2.
    w.ok->setDefault_(true);
    w.a->setFocus();
    QTest::keyClick(w.a, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    w.ok->setDefault_(false);
    w.ok->setCancel(true);
    QTest::keyClick(w.a, Qt::Key_Escape);
    EXPECT_EQ(clicks, 2);
}

TEST_F(FocusTest, HourglassHasOneLevel)
{
    // Two hourglass calls followed by one default clear the override cursor, so the calls do not
    // nest the way QApplication's override stack would.
    setMousePointer(MousePointer::Hourglass);
    setMousePointer(MousePointer::Hourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    setMousePointer(MousePointer::Default);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(mousePointer(), MousePointer::Default);
}

// A screen's Width and Height are its outer size: its controls get what the frame of its
// border style leaves, the classic desktop's caption of 19 pixels, borders of 4 (sizable) or 3
// (fixed dialog) a side, and a menu bar of 19.
TEST_F(FocusTest, AScreensSizeInTwipsIsItsOuterSize)
{
    QDialog sizable;
    QDialog fixed;
    setWindowStyle(&fixed, fixedDialog());
    QMainWindow main;
    setWindowStyle(&main, mainWindow());
    main.menuBar()->addMenu(QStringLiteral("&Declaraciones"));
    // The real menu bar height is measured here and added to the main window's expected inner
    // height.
    const int menu = main.menuBar()->sizeHint().height();
    QWidget control;
    // 7065 by 4140 twips is 471 by 276 pixels. A sizable screen loses 8 across (4 a side) and 27
    // down (19 caption plus 8), giving 463 by 249. The main window also takes off the classic
    // 19-pixel menu but adds the real menu bar back, since Qt counts it inside the QMainWindow.
    const struct {
        const char *what;
        QWidget *widget;
        QSize inner;
    } cases[] = {
        {"sizable", &sizable, QSize(7065 / 15 - 8, 4140 / 15 - 27)},
        {"fixed dialog", &fixed, QSize(7065 / 15 - 6, 4140 / 15 - 25)},
        {"main window", &main, QSize(7065 / 15 - 8, 4140 / 15 - 46 + menu)},
        {"no screen", &control, QSize(7065 / 15, 4140 / 15)},
    };
    for (const auto &c : cases) {
        resizeTwips(c.widget, 7065, 4140);
        EXPECT_EQ(c.widget->size(), c.inner) << c.what;
        // Reading the size back gives the outer twips, so the frame is added again on the way out.
        EXPECT_EQ(widthTwips(c.widget), 7065) << c.what;
        EXPECT_EQ(heightTwips(c.widget), 4140) << c.what;
    }
    // A border style set after the size keeps the outer size.
    setBorderStyle(&sizable, BorderStyle::FixedDialog);
    // Switching to a fixed dialog keeps 471 by 276 outer, so the inner size grows from 463 by 249
    // to 465 by 251.
    EXPECT_EQ(sizable.size(), QSize(7065 / 15 - 6, 4140 / 15 - 25));
    // Its place is the frame's.
    placeTwips(&fixed, 2040, 1665, 5625, 2880);
    // 2040 and 1665 twips are 136 and 111 pixels for the frame's corner; 5625 by 2880 is 375 by
    // 192 outer, less 6 and 25, giving 369 by 167.
    EXPECT_EQ(fixed.pos(), QPoint(136, 111));
    EXPECT_EQ(fixed.size(), QSize(369, 167));
}

TEST_F(FocusTest, TwipsAndFonts)
{
    // At 15 twips a pixel, 1500 is 100, 7 comes to 0, and 20 pixels is 300 twips.
    EXPECT_EQ(twipsToPixels(1500), 100);
    EXPECT_EQ(twipsToPixels(7), 0);
    EXPECT_EQ(pixelsToTwips(20), 300);
    QWidget w;
    // 310 and 315 twips both become 21 pixels, so 310/15 = 20.67 is rounded up rather than cut;
    // 900 gives 60 and 1370 gives 91.
    placeTwips(&w, 900, 310, 1370, 315);
    EXPECT_EQ(w.geometry(), QRect(60, 21, 91, 21));
    // The lowest byte of the value becomes red and the third byte blue, so 0x00800000 is (0, 0,
    // 128).
    EXPECT_EQ(sysColor(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(sysColor(0x00800000), QColor(0, 0, 128));
}

TEST_F(FocusTest, ScreenFontsAreMappedAndSizedInPixels)
{
    struct Case {
        const char *family;
        double points;
        const char *mapped;
        int pixels;
    };
    // Pixel sizes are points times 4/3, rounded: 8.25 gives 11, 9.75 gives 13, 8 gives 11, 6.75
    // gives 9. Names match regardless of case, an empty name maps to FreeSans, and an unmapped
    // family is kept.
    const Case cases[] = {
        {"MS Sans Serif", 8.25, "FreeSans", 11},
        {"ms sans serif", 9.75, "FreeSans", 13},
        {"", 12, "FreeSans", 16},
        {"Arial", 8, "Liberation Sans", 11},
        {"Courier New", 8.25, "Liberation Mono", 11},
        {"Times New Roman", 6.75, "Times New Roman", 9},
    };
    for (const Case &c : cases) {
        const QFont f = sysFont(QString::fromUtf8(c.family), c.points);
        EXPECT_EQ(f.family(), QString::fromUtf8(c.mapped)) << c.family;
        EXPECT_EQ(f.pixelSize(), c.pixels) << c.family << " " << c.points;
    }
    // The chosen family is installed, not silently replaced by another.
    EXPECT_EQ(QFontInfo(sysFont(QStringLiteral("MS Sans Serif"), 8.25, true)).family(),
              QStringLiteral("FreeSans"));

    // A desktop default font of another family and size does not reach the screens.
    const QFont before = QApplication::font();
    QFont desktop(QStringLiteral("DejaVu Serif"));
    desktop.setPointSize(16);
    QApplication::setFont(desktop);
    // After this call a new label must ignore the 16-point DejaVu Serif set as the application
    // font.
    installScreenLook();
    QLabel label(QStringLiteral("Razón Social :"));
    EXPECT_EQ(label.font().family(), QStringLiteral("FreeSans"));
    EXPECT_EQ(label.font().pixelSize(), 11);
    // Restores the application font so later tests see the original.
    QApplication::setFont(before);
}

TEST_F(FocusTest, AltAndTheLetterOfAButtonRunsTheBoxLostFocusBeforeTheClick)
{
    TwoBoxes w;
    QObject::connect(w.ok, &CommandButton::Click, [&] { w.log << "Click"; });
    w.log.clear();
    // Alt+A hits the &Aceptar mnemonic; the box's LostFocus must be logged before the Click.
    QTest::keyClick(&w.form, Qt::Key_A, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(w.log, (QStringList{"Lost a", "Click"}));
    EXPECT_EQ(QApplication::focusWidget(), w.ok);

    // A LostFocus that keeps the focus in its box (a failed check) cancels the Click.
    w.a->setFocus();
    QApplication::processEvents();
    // Puts focus back into a on each LostFocus, as a failing check would; it stays connected for
    // the rest of the test.
    QObject::connect(w.a, &TextBox::LostFocus, [&] { w.a->setFocus(); });
    w.log.clear();
    QTest::keyClick(&w.form, Qt::Key_A, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_FALSE(w.log.contains("Click")) << w.log.join(',').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), w.a);
}

TEST_F(FocusTest, MessageBoxBelongsToTheScreenThatAsksAndGivesItsFocusBack)
{
    // The previous handler is kept so it can be restored at the end.
    const msg::Handler previous = installMessageBoxHandler();
    QMainWindow main;
    main.setGeometry(0, 0, 640, 480);
    main.show();
    QDialog screen(&main);
    screen.setGeometry(300, 200, 400, 300);
    auto *first = new TextBox(&screen);
    auto *second = new TextBox(&screen);
    second->move(0, 40);
    screen.open();
    QApplication::processEvents();
    second->setFocus();
    QApplication::processEvents();
    int lostFocus = 0;
    QObject::connect(second, &TextBox::LostFocus, [&] { ++lostFocus; });

    // Asked from the modal screen, and again once it has been deactivated (no active
    // window at all): the box is the screen's, centred over it.
    for (bool deactivate : {false, true}) {
        if (deactivate)
            QApplication::setActiveWindow(nullptr);
        QWidget *parent = nullptr;
        QPoint centre;
        // Runs inside msg::show's modal loop: records the box's parent and centre, then clicks the
        // default button to close it.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            centre = box->frameGeometry().center();
            box->defaultButton()->click();
        });
        msg::show("Debe registrar el Saldo .", msg::Buttons::Ok, msg::Icon::Critical, "Error");
        QApplication::processEvents();
        EXPECT_EQ(parent, &screen) << deactivate;
        // Allows up to 4 pixels between the box's frame centre and the screen's.
        EXPECT_LE((centre - screen.frameGeometry().center()).manhattanLength(), 4) << deactivate;
        EXPECT_EQ(QApplication::activeWindow(), &screen) << deactivate;
        EXPECT_EQ(QApplication::focusWidget(), second) << deactivate;
    }
    // Showing and closing the box twice raised no LostFocus on the box that held focus.
    EXPECT_EQ(lostFocus, 0);

    // With no screen up, the main window asks.
    screen.close();
    QWidget *parent = nullptr;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        box->defaultButton()->click();
    });
    msg::show("Listo.");
    EXPECT_EQ(parent, &main);
    msg::setHandler(previous);
    (void)first;
}

TEST_F(FocusTest, MessageBoxHandlerShowsTheMessageAndReturnsTheAnswer)
{
    const msg::Handler previous = installMessageBoxHandler();
    QString title;
    QString defaultCaption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        icon = box->icon();
        defaultCaption = box->defaultButton()->text();
        for (QAbstractButton *b : box->buttons())
            captions << b->text();
        box->defaultButton()->click();
    });
    // With YesNo and a last argument of 1, the expected default is "&No", the second button, so
    // the timer's click returns No; the Yes caption is "&Sí".
    const msg::Answer answer
        = msg::show(QString::fromUtf8("¿Confirma que va a eliminar?").toStdString(),
                    msg::Buttons::YesNo, msg::Icon::Question, "0863 Declaración", 1);
    // The handler is restored as soon as the box has closed, before the checks run.
    msg::setHandler(previous);
    EXPECT_EQ(answer, msg::Answer::No);
    EXPECT_EQ(title, QString::fromUtf8("0863 Declaración"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(defaultCaption, QStringLiteral("&No"));
    EXPECT_TRUE(captions.contains(QString::fromUtf8("&Sí")));
}
