/*
 * Tests for TextBox and MaskEdBox, each run against a fresh box in a shared application. Every
 * case drives the box the way a clerk would (keys, clicks, clipboard pastes, drops, input-method
 * events, context-menu requests) and then checks the text, the popup menu's items, the palette
 * colours drawn, or how many beeps controls::beepCount counted. Beeps are always measured as a
 * difference from a count read just before the input, so beeps from earlier cases don't matter.
 * The clipboard is global, so each paste case sets it just before it sends its keys. Table-driven
 * cases tag each row with SCOPED_TRACE or a case string, so a failure names the row it came from.
 */
#include "platform/controls/beep.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/textbox.h"
#include "platform/look/toolkit_look.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using controls::Frame;
using controls::Label;
using controls::MaskEdBox;
using controls::sysButtonFace;
using controls::sysColor;
using controls::sysWhite;
using controls::TextBox;

namespace {

class TextBoxTest : public ::testing::Test {
protected:
    // Called before every case and ahead of building any widget.
    void SetUp() override { test_support::application(); }
};

} // namespace

// The slot reads Text() while Change is being emitted, so `seen` shows that the new text is
// already in place before setText returns. Setting the same "100" again emits nothing, clearing it
// emits a second time, and typing "7" emits a third.
TEST_F(TextBoxTest, ChangeOnlyWhenTextDiffersAndBeforeSetterReturns)
{
    TextBox box;
    int changes = 0;
    QString seen;
    QObject::connect(&box, &TextBox::Change, [&] {
        ++changes;
        seen = box.Text();
    });
    box.setText(QStringLiteral("100"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, QStringLiteral("100"));
    box.setText(QStringLiteral("100"));
    EXPECT_EQ(changes, 1);
    box.setText(QString());
    EXPECT_EQ(changes, 2);
    QTest::keyClicks(&box, QStringLiteral("7"));
    EXPECT_EQ(changes, 3);
}

// Lowering the limit to 11 leaves the 15-character text set by code as it was. Typing "abc" at the
// end of ten characters then takes only the eleventh, "a", and drops "b" and "c".
TEST_F(TextBoxTest, LengthLimitAppliesToTypingNotToCode)
{
    TextBox box;
    box.setText(QStringLiteral("123456789012345"));
    box.setMaxLength(11);
    EXPECT_EQ(box.Text(), QStringLiteral("123456789012345"));
    box.setText(QStringLiteral("1234567890"));
    box.setCursorPosition(10);
    QTest::keyClicks(&box, QStringLiteral("abc"));
    EXPECT_EQ(box.Text(), QStringLiteral("1234567890a"));
    // Replacing a selection makes room.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("9"));
    EXPECT_EQ(box.Text(), QStringLiteral("9"));
}

// KeyPress gets the key by reference. This handler turns lowercase ASCII into uppercase ('a' 97
// becomes 'A' 65) and sets digits to 0, which drops them, so "ab1c2" leaves "ABC". Backspace (8)
// passes through untouched and still deletes.
TEST_F(TextBoxTest, KeyPressMayReplaceOrDropTheKey)
{
    TextBox box;
    QObject::connect(&box, &TextBox::KeyPress, [](int &key) {
        if (key >= 'a' && key <= 'z')
            key -= 32;
        else if (key >= '0' && key <= '9')
            key = 0;
    });
    QTest::keyClicks(&box, QStringLiteral("ab1c2"));
    EXPECT_EQ(box.Text(), QStringLiteral("ABC"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), QStringLiteral("AB"));
}

// Return and Escape reach KeyPress as their ASCII control codes, 13 and 27.
TEST_F(TextBoxTest, EnterAndEscReachKeyPressWithCodes13And27)
{
    TextBox box;
    std::vector<int> keys;
    QObject::connect(&box, &TextBox::KeyPress, [&](int &key) { keys.push_back(key); });
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(keys, (std::vector<int>{13, 27}));
}

// Four paste routes are tried on a filtered box: Ctrl+V, Shift+Insert, a middle click that pastes
// the selection, and a drop sent straight to the box. None of them may add the "999".
TEST_F(TextBoxTest, FilteredBoxTakesNoPasteByAnyPath)
{
    TextBox box;
    box.setFiltered(true);
    box.show();
    QApplication::clipboard()->setText(QStringLiteral("999"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    // The middle-click paste is tried only where the clipboard has a selection buffer.
    if (QApplication::clipboard()->supportsSelection()) {
        QApplication::clipboard()->setText(QStringLiteral("999"), QClipboard::Selection);
        QTest::mouseClick(&box, Qt::MiddleButton);
    }
    QMimeData mime;
    mime.setText(QStringLiteral("999"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &drop);
    EXPECT_EQ(box.Text(), QString());
    EXPECT_FALSE(box.acceptDrops());
}

// A right click on a box, the Menu key or Shift+F10 in it, with "999" on the clipboard and the
// box's text "12" selected: a closed box (locked, or showing another screen's total) offers
// Copiar and Seleccionar todo alone; an open one its editing menu, whose Pegar obeys the rules
// of every paste.
TEST_F(TextBoxTest, TheMenuOffersOnlyWhatTheBoxTakes)
{
    // The three ways of opening the context menu, each run against every case below.
    const struct {
        const char *what;
        std::function<void(TextBox &)> open;
    } ways[] = {
        {"a right click",
         [](TextBox &box) {
             const QPoint at(4, 4);
             QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, box.mapToGlobal(at));
             QApplication::sendEvent(&box, &rightClick);
         }},
        {"the Menu key", [](TextBox &box) { QTest::keyClick(&box, Qt::Key_Menu); }},
        {"Shift+F10", [](TextBox &box) { QTest::keyClick(&box, Qt::Key_F10, Qt::ShiftModifier); }},
    };
    const std::vector<std::string> closed = {"&Copiar", "Seleccionar todo"};
    // afterPaste is the text once the menu's Pegar has been triggered over the selected "12". With
    // a limit of 2, the pasted "999" is cut to "99". "12" means the paste changed nothing.
    const struct {
        const char *what;
        std::function<void(TextBox &)> prepare;
        bool opensMenu; // else the closed box's menu
        bool pasteEnabled;
        const char *afterPaste;
    } cases[] = {
        {"a plain box", [](TextBox &) {}, true, true, "999"},
        {"a plain box with room for two", [](TextBox &b) { b.setMaxLength(2); }, true, true, "99"},
        {"a filtered box", [](TextBox &b) { b.setFiltered(true); }, true, false, "12"},
        {"a locked box", [](TextBox &b) { b.setLocked(true); }, false, false, "12"},
        {"a box showing another screen's total", [](TextBox &b) { b.setDerived(true); }, false,
         false, "12"},
    };
    for (const auto &way : ways) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " by " + way.what);
            TextBox box;
            box.setText(QStringLiteral("12"));
            c.prepare(box);
            box.show();
            box.selectAll();
            QApplication::clipboard()->setText(QStringLiteral("999"));
            way.open(box);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            std::vector<std::string> texts;
            QAction *paste = nullptr;
            // Text after the tab (the shortcut) is cut off before comparing. Separators are left
            // out of `texts`, but the Pegar item is found by its text alone.
            for (QAction *action : menu->actions()) {
                const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
                if (!action->isSeparator())
                    texts.push_back(text.toStdString());
                if (text == QStringLiteral("&Pegar"))
                    paste = action;
            }
            if (c.opensMenu) {
                // An open box's menu must be something other than the closed box's two items.
                EXPECT_NE(texts, closed);
                ASSERT_NE(paste, nullptr);
                EXPECT_EQ(paste->isEnabled(), c.pasteEnabled);
                // Even a disabled item must not paste if something triggers it.
                paste->trigger();
            } else {
                EXPECT_EQ(texts, closed);
            }
            menu->close();
            // Checked after the menu closes, so a triggered Pegar has had its effect.
            EXPECT_EQ(box.Text().toStdString(), c.afterPaste);
        }
    }
}

// Ctrl+A selects the whole text in every box, as the menu's "Seleccionar todo Control+A" says:
// also where KeyPress drops its control character, as a digit filter does, and in a closed box.
// The text stays as it was and nothing beeps.
TEST_F(TextBoxTest, CtrlASelectsTheWholeTextInEveryBox)
{
    const struct {
        const char *what;
        std::function<void(TextBox &)> prepare;
    } cases[] = {
        {"a plain box", [](TextBox &) {}},
        {"a box whose KeyPress keeps digits only",
         [](TextBox &b) {
             b.setFiltered(true);
             // Ctrl+A's control character (1) is neither backspace nor a digit, so this handler
             // zeroes it. Ctrl+A must still select everything.
             QObject::connect(&b, &TextBox::KeyPress, [](int &k) {
                 if (k != 8 && (k < '0' || k > '9'))
                     k = 0;
             });
         }},
        {"a locked box", [](TextBox &b) { b.setLocked(true); }},
        {"a box showing another screen's total", [](TextBox &b) { b.setDerived(true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TextBox box;
        box.setText(QStringLiteral("1234"));
        c.prepare(box);
        box.show();
        // The caret sits mid-text first, so a whole-text selection afterwards comes from Ctrl+A.
        box.setCursorPosition(2);
        // Baseline, so that only beeps caused by Ctrl+A count.
        const int beeps = controls::beepCount();
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box.selectedText().toStdString(), "1234");
        EXPECT_EQ(box.Text().toStdString(), "1234");
        EXPECT_EQ(controls::beepCount() - beeps, 0);
    }
}

// A six-character paste into a box limited to 4 keeps the first four, by Ctrl+V and again by
// Shift+Insert after clearing.
TEST_F(TextBoxTest, PasteIntoPlainBoxStopsAtTheLimit)
{
    TextBox box;
    box.setMaxLength(4);
    QApplication::clipboard()->setText(QStringLiteral("123456"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("1234"));
    box.clear();
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("1234"));
}

// Each "#" shows as the prompt "_" until a digit fills it, and the "/" literals are skipped while
// typing. "3112" thus fills "31/12", and ClipText gives the digits without literals, "31122003".
// At least eight Change signals are expected, one per digit typed. Setting empty text brings the
// prompts back.
TEST_F(TextBoxTest, MaskedDateShowsItsPromptCharacters)
{
    MaskEdBox box;
    box.setMask(QStringLiteral("##/##/####"));
    EXPECT_EQ(box.Text(), QStringLiteral("__/__/____"));
    int changes = 0;
    QObject::connect(&box, &TextBox::Change, [&] { ++changes; });
    box.setCursorPosition(0);
    QTest::keyClicks(&box, QStringLiteral("3112"));
    EXPECT_EQ(box.Text(), QStringLiteral("31/12/____"));
    EXPECT_TRUE(box.Text().contains(QLatin1Char('_')));
    QTest::keyClicks(&box, QStringLiteral("2003"));
    EXPECT_EQ(box.Text(), QStringLiteral("31/12/2003"));
    EXPECT_EQ(box.ClipText(), QStringLiteral("31122003"));
    EXPECT_GE(changes, 8);
    box.setText(QString());
    EXPECT_EQ(box.Text(), QStringLiteral("__/__/____"));

    MaskEdBox year;
    year.setMask(QStringLiteral("####"));
    EXPECT_EQ(year.Text(), QStringLiteral("____"));
    year.setText(QStringLiteral("2001"));
    EXPECT_EQ(year.Text(), QStringLiteral("2001"));
}

// A click anywhere in a masked box, also past what it shows, and then keys: each character
// lands in the first free position or where the caret stands before it, and one the box
// cannot take beeps.
TEST_F(TextBoxTest, MaskedBoxTakesWhatIsTypedAfterAClickAnywhere)
{
    // Where the click lands: the first position, between the first and second characters, the
    // middle of the text, just past the text, the middle of the box, or near its right edge.
    enum Donde { Inicio, Segunda, MitadTexto, TrasTexto, MitadCaja, Final };
    const struct {
        const char *mascara;
        const char *antes; // typed before, without literals
        const char *teclas;
        const char *despues;
        int pitidos;
        std::vector<Donde> clics;
    } casos[] = {
        {"####",
         "",
         "2001",
         "2001",
         0,
         {Inicio, Segunda, MitadTexto, TrasTexto, MitadCaja, Final}},
        {"##/##/####",
         "",
         "15042003",
         "15/04/2003",
         0,
         {Inicio, MitadTexto, TrasTexto, MitadCaja, Final}},
        {"##/##/####", "150", "42003", "15/04/2003", 0, {MitadTexto, TrasTexto, Final}},
        // Before the first free position the clerk corrects what stands at the caret.
        {"##/##/####", "15042003", "2", "25/04/2003", 0, {Inicio}},
        {"####", "2001", "5", "2001", 1, {TrasTexto, MitadCaja, Final}},
        {"####", "", "x", "____", 1, {Inicio, MitadCaja, Final}},
        {"####", "20", "0x1", "2001", 1, {MitadCaja}},
    };
    for (const auto &c : casos) {
        for (const Donde d : c.clics) {
            QWidget ventana;
            ventana.resize(260, 40);
            MaskEdBox box(&ventana);
            box.setMask(QString::fromLatin1(c.mascara));
            box.setText(QString::fromLatin1(c.antes));
            box.setGeometry(10, 8, 240, 24);
            ventana.show();
            ventana.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
            // Pixel width of the shown text in the box's font. The click positions below are
            // computed from it plus a fixed 4-pixel margin.
            const int ancho = box.fontMetrics().horizontalAdvance(box.Text());
            const int margen = 4; // frame and inner margin of the box
            // The second position: between the first and the second character shown.
            const int segunda = margen
                                + box.fontMetrics().horizontalAdvance(box.displayText().left(1));
            const int x = d == Inicio       ? margen
                          : d == Segunda    ? segunda
                          : d == MitadTexto ? margen + ancho / 2
                          : d == TrasTexto  ? margen + ancho + 6
                          : d == MitadCaja  ? box.width() / 2
                                            : box.width() - 3;
            // A click at half the box's height. The focus check confirms the click reached the box
            // in an active window.
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(x, box.height() / 2));
            ASSERT_TRUE(box.hasFocus());
            // For the second position the caret must land at 1. This checks that the assumed
            // margin puts the click where intended.
            if (d == Segunda) {
                ASSERT_EQ(box.cursorPosition(), 1) << c.mascara;
            }
            const int pitidos = controls::beepCount();
            QTest::keyClicks(&box, QString::fromLatin1(c.teclas));
            // The click position prints as its enum number (0 for Inicio up to 5 for Final).
            const std::string caso = std::string(c.mascara) + " holding \"" + c.antes
                                     + "\", click " + std::to_string(d) + ", keys " + c.teclas;
            EXPECT_EQ(box.Text().toStdString(), c.despues) << caso;
            EXPECT_EQ(controls::beepCount() - pitidos, c.pitidos) << caso;
        }
    }
}

// Over its whole text selected (as Tab or code leaves it), a digit typed into a masked date
// starts it again from its first position, whole or partial as the date stood.
TEST_F(TextBoxTest, MaskedDateTypedOverItsSelectedTextStartsAgain)
{
    // One partial date and one full date. Either way, "2" over the selected text gives
    // "2_/__/____" with no beep.
    for (const char *antes : {"150", "15042003"}) {
        SCOPED_TRACE(antes);
        QWidget ventana;
        MaskEdBox box(&ventana);
        box.setMask(QStringLiteral("##/##/####"));
        box.setText(QString::fromLatin1(antes));
        ventana.show();
        ventana.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
        box.setFocus();
        box.selectAll();
        const int pitidos = controls::beepCount();
        QTest::keyClick(&box, Qt::Key_2);
        EXPECT_EQ(box.Text().toStdString(), "2_/__/____");
        EXPECT_EQ(controls::beepCount() - pitidos, 0);
    }
}

// The 60-pixel box is narrower than this text padded with 37 spaces. Text set by code leaves the
// caret at 0, so the start shows. Typed text leaves the caret after the last character typed, at
// 3.
TEST_F(TextBoxTest, TextSetByCodeShowsFromItsStartWhileTypingGoesOn)
{
    TextBox box;
    box.resize(60, 22);
    box.setText(QStringLiteral("LIBRETA ELECTORAL O DNI") + QString(37, QLatin1Char(' ')));
    EXPECT_EQ(box.cursorPosition(), 0);
    box.setText(QString());
    QTest::keyClicks(&box, QStringLiteral("123"));
    EXPECT_EQ(box.Text(), QStringLiteral("123"));
    EXPECT_EQ(box.cursorPosition(), 3);
}

namespace {

// Contrast ratio from relative luminance. Each channel is linearised (divided by 12.92 up to
// 0.03928, otherwise raised to the power 2.4) and weighted 0.2126, 0.7152 and 0.0722. The ratio is
// (lighter + 0.05) / (darker + 0.05), ranging from 1 to 21. White on black gives 1.05 / 0.05 = 21.
double contrast(const QColor &a, const QColor &b)
{
    const auto light = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
               + 0.0722 * channel(c.blueF());
    };
    const double la = light(a);
    const double lb = light(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a control is drawn with in its present state.
QColor drawn(const QWidget *w, QPalette::ColorRole role)
{
    // Uses the Active group while the widget is enabled and the Disabled group otherwise. In Qt, a
    // child of a disabled parent also reports itself as not enabled.
    return w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled, role);
}

} // namespace

// Colours that an application palette other than the screens' (a dark desktop's, had it got
// through) would give: a box keeps the colours it was laid out with, its amount readable
// whatever background the screen gives it.
TEST_F(TextBoxTest, ABoxKeepsTheScreensColoursWhateverTheApplicationsPalette)
{
    // The palette in force is kept so it can be restored at the end. Only EXPECT checks run in
    // between, so the restore always happens.
    const QPalette given = QApplication::palette();
    QPalette dark = given;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(35, 38, 41));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(252, 252, 252));
    QApplication::setPalette(dark);
    const struct {
        // `back` is the value passed to setBackColor. Because 0x00FFFF00 is expected to show as
        // cyan, red sits in the low byte.
        std::uint32_t back;
        QColor shown;
    } cases[] = {
        {sysWhite, Qt::white},
        {0x00FFFF00, Qt::cyan},
        {0x00C0C0C0, QColor(0xc0, 0xc0, 0xc0)},
        {sysButtonFace, look::screenPalette().color(QPalette::Button)},
        {controls::sysWindowBackground, look::screenPalette().color(QPalette::Base)},
    };
    for (const auto &c : cases) {
        TextBox box;
        box.setText(QStringLiteral("85,000"));
        box.setBackColor(c.back);
        EXPECT_EQ(drawn(&box, QPalette::Base), c.shown) << c.back;
        // Whatever the background, the text must keep a contrast of at least 7 against it, despite
        // the dark palette's near-white text.
        EXPECT_GE(contrast(drawn(&box, QPalette::Text), drawn(&box, QPalette::Base)), 7.0)
            << c.back;
    }
    QApplication::setPalette(given);
}

// Only a control that is disabled itself may look disabled. A disabled frame greys its own caption
// but not its children, and every greyed text keeps a contrast of at least 4.5.
TEST_F(TextBoxTest, OnlyAControlDisabledItselfLooksDisabledAndStaysReadable)
{
    QWidget window;
    auto *frame = new Frame(QStringLiteral("Exoneración"), &window);
    auto *question = new Label(QStringLiteral("¿Está exonerado?"), frame);
    auto *box = new TextBox(frame);
    box->setText(QStringLiteral("LEY-27"));
    box->setBackColor(sysWhite);
    // Colours as drawn while everything is enabled, compared against below.
    const QColor caption = drawn(frame, QPalette::WindowText);
    const QColor text = drawn(question, QPalette::WindowText);
    const QColor background = drawn(frame, QPalette::Window);

    // The frame disabled: its caption greys; the question and the box keep their look.
    frame->setEnabled(false);
    EXPECT_NE(drawn(frame, QPalette::WindowText), caption);
    EXPECT_GE(contrast(drawn(frame, QPalette::WindowText), background), 4.5);
    // With the frame disabled, drawn() reads the children's Disabled group, so this checks that a
    // child's Disabled colours equal its normal ones.
    EXPECT_EQ(drawn(question, QPalette::WindowText), text);
    EXPECT_EQ(drawn(box, QPalette::Base), sysColor(sysWhite));

    // Each disabled itself: the label greys, the box takes the button face, both readable.
    frame->setEnabled(true);
    question->setEnabled(false);
    box->setEnabled(false);
    EXPECT_NE(drawn(question, QPalette::WindowText), text);
    EXPECT_GE(contrast(drawn(question, QPalette::WindowText), background), 4.5);
    // A box disabled itself takes the button face, whatever background it was given.
    EXPECT_EQ(drawn(box, QPalette::Base), sysColor(sysButtonFace));
    EXPECT_GE(contrast(drawn(box, QPalette::Text), drawn(box, QPalette::Base)), 4.5);
    // A colour given while disabled does not make the box look enabled.
    box->setBackColor(sysWhite);
    EXPECT_EQ(drawn(box, QPalette::Base), sysColor(sysButtonFace));
    box->setEnabled(true);
    EXPECT_EQ(drawn(box, QPalette::Base), sysColor(sysWhite));

    // Disabled itself while its frame is disabled already (no event tells it): painted so.
    frame->setEnabled(false);
    box->setEnabled(false);
    // Grabbing renders the window, so the box is painted once before its colours are read.
    window.grab();
    EXPECT_EQ(drawn(box, QPalette::Base), sysColor(sysButtonFace));
    EXPECT_NE(drawn(question, QPalette::WindowText), text);
}

// Whatever way a character comes, key, a letter composed from a dead key, an input method's
// text, a paste or a drop, the box's rule decides it, and each one refused beeps.
TEST_F(TextBoxTest, EveryCharacterMeetsTheBoxRuleWhateverItsRoute)
{
    // The four boxes: Importe keeps digits and backspace through its KeyPress, Nombre uppercases
    // a–z and keeps A–Z, space and backspace, Limite holds four characters, and Bloqueada is
    // locked holding "81".
    enum class Caja { Importe, Nombre, Limite, Bloqueada };
    enum class Ruta { Teclas, Compuesta, Metodo, Pegar, ShiftInsert, Soltar };
    const auto prepara = [](TextBox &box, Caja caja) {
        switch (caja) {
        case Caja::Importe:
            box.setFiltered(true);
            QObject::connect(&box, &TextBox::KeyPress, [](int &k) {
                if (k != 8 && (k < '0' || k > '9'))
                    k = 0;
            });
            break;
        case Caja::Nombre:
            box.setFiltered(true);
            QObject::connect(&box, &TextBox::KeyPress, [](int &k) {
                if (k >= 'a' && k <= 'z')
                    k -= 32;
                if (k != 8 && k != ' ' && (k < 'A' || k > 'Z'))
                    k = 0;
            });
            break;
        case Caja::Limite: box.setMaxLength(4); break;
        case Caja::Bloqueada:
            box.setText(QStringLiteral("81"));
            box.setLocked(true);
            break;
        }
    };
    const auto envia = [](TextBox &box, Ruta ruta, const QString &texto) {
        switch (ruta) {
        case Ruta::Teclas:
            for (const QChar c : texto) {
                // The Teclas route sends one key event per character, with code Key_0 plus the
                // digit for digits and 0 otherwise, carrying the character as text. Compuesta
                // sends the whole string as one key event with code 0, the way a letter composed
                // from a dead key arrives.
                QKeyEvent k(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0,
                            Qt::NoModifier, QString(c));
                QApplication::sendEvent(&box, &k);
            }
            break;
        case Ruta::Compuesta: {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, texto);
            QApplication::sendEvent(&box, &k);
            break;
        }
        case Ruta::Metodo: {
            QInputMethodEvent e;
            e.setCommitString(texto);
            QApplication::sendEvent(&box, &e);
            break;
        }
        case Ruta::Pegar:
            QApplication::clipboard()->setText(texto);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            break;
        case Ruta::ShiftInsert:
            QApplication::clipboard()->setText(texto);
            QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Ruta::Soltar: {
            QMimeData mime;
            mime.setText(texto);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&box, &drop);
            break;
        }
        }
    };
    // Each refused character beeps once: "8á5\"è" into Importe keeps "85" and beeps for á, the
    // quote and è. A paste into Importe is refused whole with one beep, and a drop is refused
    // silently. "pérez" gives "PREZ" and beeps for é alone, and the fifth digit into Limite beeps
    // once.
    const struct {
        Caja caja;
        Ruta ruta;
        const char *texto;
        const char *queda;
        int pitidos;
    } casos[] = {
        {Caja::Importe, Ruta::Teclas, "8á5\"è", "85", 3},
        {Caja::Importe, Ruta::Compuesta, "á", "", 1},
        {Caja::Importe, Ruta::Compuesta, "5á\"", "5", 2},
        {Caja::Importe, Ruta::Metodo, "á", "", 1},
        {Caja::Importe, Ruta::Metodo, "8á5\"è", "85", 3},
        {Caja::Importe, Ruta::Metodo, "𝟗", "", 1},
        {Caja::Importe, Ruta::Pegar, "12", "", 1},
        {Caja::Importe, Ruta::ShiftInsert, "12", "", 1},
        {Caja::Importe, Ruta::Soltar, "12", "", 0},
        {Caja::Nombre, Ruta::Metodo, "áéü", "", 3},
        {Caja::Nombre, Ruta::Metodo, "pérez", "PREZ", 1},
        {Caja::Nombre, Ruta::Compuesta, "ñu", "U", 1},
        {Caja::Limite, Ruta::Metodo, "12345", "1234", 1},
        {Caja::Limite, Ruta::Compuesta, "áéíóú", "áéíó", 1},
        {Caja::Limite, Ruta::Teclas, "12345", "1234", 1},
        {Caja::Limite, Ruta::Pegar, "12345", "1234", 1},
        {Caja::Bloqueada, Ruta::Teclas, "9", "81", 1},
        {Caja::Bloqueada, Ruta::Metodo, "9", "81", 1},
        {Caja::Bloqueada, Ruta::Pegar, "9", "81", 1},
    };
    for (const auto &c : casos) {
        const std::string caso = "box " + std::to_string(static_cast<int>(c.caja)) + ", route "
                                 + std::to_string(static_cast<int>(c.ruta)) + ", " + c.texto;
        TextBox box;
        prepara(box, c.caja);
        box.show();
        box.setFocus();
        // The caret goes to the end with nothing selected, so input is added after the text
        // already there.
        box.end(false);
        const int pitidos = controls::beepCount();
        envia(box, c.ruta, QString::fromUtf8(c.texto));
        EXPECT_EQ(box.Text().toStdString(), c.queda) << caso;
        EXPECT_EQ(controls::beepCount() - pitidos, c.pitidos) << caso;
    }
}

// A locked box takes no key that would edit it, and says so.
TEST_F(TextBoxTest, ALockedBoxBeepsForEveryKeyThatWouldEditIt)
{
    // Editing keys (a digit, Backspace, Delete, Ctrl+X) beep once on a locked box. Moving left and
    // copying with Ctrl+C don't beep.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int pitidos;
    } casos[] = {
        {Qt::Key_9, Qt::NoModifier, 1},      {Qt::Key_Backspace, Qt::NoModifier, 1},
        {Qt::Key_Delete, Qt::NoModifier, 1}, {Qt::Key_X, Qt::ControlModifier, 1},
        {Qt::Key_Left, Qt::NoModifier, 0},   {Qt::Key_C, Qt::ControlModifier, 0},
    };
    for (const auto &c : casos) {
        TextBox box;
        box.setText(QStringLiteral("81"));
        box.setLocked(true);
        box.show();
        box.setFocus();
        // The whole text is selected, so Backspace, Delete and Ctrl+X would each have something to
        // remove.
        box.selectAll();
        const int pitidos = controls::beepCount();
        QTest::keyClick(&box, c.key, c.mods);
        EXPECT_EQ(box.Text(), QStringLiteral("81")) << c.key;
        EXPECT_EQ(controls::beepCount() - pitidos, c.pitidos) << c.key;
    }
}

// While a letter is being composed, a filtered box shows nothing of it: only what its rule
// takes ever shows there.
TEST_F(TextBoxTest, AFilteredBoxShowsNoLetterBeingComposed)
{
    // Run both ways. In the unfiltered box the pre-edit "á" must change the picture, which shows
    // that the comparison can tell the difference.
    for (const bool filtrada : {true, false}) {
        TextBox box;
        box.setFiltered(filtrada);
        box.setText(QStringLiteral("85"));
        box.resize(120, 24);
        box.show();
        box.setFocus();
        box.end(false);
        const QImage antes = box.grab().toImage();
        // A pre-edit string with no commit, so the text stays "85" either way.
        QInputMethodEvent e(QStringLiteral("á"), {});
        QApplication::sendEvent(&box, &e);
        // The picture stays the same before and after only when the box is filtered.
        EXPECT_EQ(box.grab().toImage() == antes, filtrada) << filtrada;
        EXPECT_EQ(box.Text(), QStringLiteral("85"));
    }
}
