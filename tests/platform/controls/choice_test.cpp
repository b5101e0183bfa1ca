#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "tests/support/qt_application.h"

#include <QAbstractItemView>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace controls;

namespace {

class ChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::application(); }
};

} // namespace

TEST_F(ChoiceTest, SelectingAnOptionByCodeAlwaysRunsClick)
{
    QWidget frame;
    OptionArray opt;
    opt.add(0, new OptionButton(QStringLiteral("No"), &frame));
    opt.add(1, new OptionButton(QStringLiteral("Si"), &frame));
    std::vector<int> clicks;
    QObject::connect(&opt, &OptionArray::Click, [&](int index) { clicks.push_back(index); });
    int toggles = 0;
    QObject::connect(opt(0), &QRadioButton::toggled, [&] { ++toggles; });

    opt(0)->setValue(true);
    opt(0)->setValue(true); // already selected: Click again
    opt(1)->setValue(true); // the other one is unselected without a Click
    EXPECT_EQ(clicks, (std::vector<int>{0, 0, 1}));
    EXPECT_FALSE(opt(0)->Value());
    EXPECT_EQ(opt.selected(), 1);
    EXPECT_GT(toggles, 0);

    // A pair can have neither selected, and unselecting runs nothing.
    opt(1)->setValue(false);
    EXPECT_EQ(opt.selected(), -1);
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(ChoiceTest, UsersClickSelectsButNeverUnselects)
{
    QWidget frame;
    auto *yes = new OptionButton(QStringLiteral("Si"), &frame);
    auto *no = new OptionButton(QStringLiteral("No"), &frame);
    frame.setLayout(new QVBoxLayout);
    frame.layout()->addWidget(yes);
    frame.layout()->addWidget(no);
    frame.show();
    int clicks = 0;
    QObject::connect(yes, &OptionButton::Click, [&] { ++clicks; });
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_TRUE(yes->Value());
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_TRUE(yes->Value());
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(no, Qt::LeftButton);
    EXPECT_FALSE(yes->Value());
    EXPECT_TRUE(no->Value());
}

TEST_F(ChoiceTest, OptionsOfDifferentContainersDoNotExclude)
{
    QWidget form;
    QWidget frameA(&form);
    QWidget frameB(&form);
    auto *a = new OptionButton(&frameA);
    auto *b = new OptionButton(&frameB);
    a->setValue(true);
    b->setValue(true);
    EXPECT_TRUE(a->Value());
    EXPECT_TRUE(b->Value());
}

TEST_F(ChoiceTest, ComboSelectionByCodeRaisesClickEveryStep)
{
    Combo combo;
    combo.AddItem(QStringLiteral("01  -  DNI") + QString(50, QLatin1Char(' '))
                  + QStringLiteral("8 1 1"));
    combo.AddItem(QStringLiteral("06  -  RUC") + QString(50, QLatin1Char(' '))
                  + QStringLiteral("11 1 1"));
    std::vector<QString> seen;
    QObject::connect(&combo, &Combo::Click, [&] { seen.push_back(combo.Text().left(2)); });
    EXPECT_EQ(combo.ListIndex(), -1);
    combo.setListIndex(0);
    combo.setListIndex(0);
    combo.setListIndex(1);
    EXPECT_EQ(seen, (std::vector<QString>{"01", "01", "06"}));
    // The hidden tail is read back by position.
    EXPECT_EQ(combo.Text().mid(60).trimmed(), QStringLiteral("11 1 1"));
    EXPECT_EQ(combo.List(0).size(), 65);
    combo.setListIndex(-1);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(combo.Text(), QString());
}

TEST_F(ChoiceTest, ComboListKeepsTheChosenWidthAndCutsTails)
{
    Combo combo;
    combo.resize(80, 22);
    combo.AddItem(QStringLiteral("LIMA") + QString(100, QLatin1Char(' ')) + QStringLiteral("15"));
    combo.setDroppedWidth(120);
    combo.show();
    combo.showPopup();
    QWidget *popup = combo.view()->window();
    EXPECT_EQ(popup->width(), 120);
    EXPECT_EQ(combo.view()->textElideMode(), Qt::ElideNone);
    // Nothing of the tail is drawn: the right part of the row stays blank.
    QAbstractItemView *view = combo.view();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);
    const QColor blank = image.pixelColor(row.right() - 1, row.top() + 1);
    bool drawn = false;
    for (int x = row.left() + row.width() / 2; x < row.right(); ++x) {
        for (int y = row.top(); y <= row.bottom(); ++y)
            drawn = drawn || image.pixelColor(x, y) != blank;
    }
    EXPECT_FALSE(drawn);
    combo.hidePopup();
}

// Whether anything is drawn in `area` of `image` that differs, line by line, from the
// pixel at `fondoX`.
bool fTinta(const QImage &image, const QRect &area, int fondoX)
{
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixel(x, y) != image.pixel(fondoX, y))
                return true;
        }
    }
    return false;
}

TEST_F(ChoiceTest, ComboShowsNoHiddenTailWhateverTheFont)
{
    // So small a font that the whole entry fits: only the shown length keeps the tail out.
    Combo combo;
    QFont chica = combo.font();
    chica.setPixelSize(6);
    combo.setFont(chica);
    combo.view()->setFont(chica);
    combo.resize(260, 22);
    const QString visible = QStringLiteral("06  -  RUC");
    combo.setShownLength(37);
    combo.AddItem(visible + QString(50, QLatin1Char(' ')) + QStringLiteral("11 5 1"));
    combo.setListIndex(0);
    EXPECT_EQ(combo.Text().mid(60), QStringLiteral("11 5 1"));
    combo.show();
    QCoreApplication::processEvents();
    const int fin = QFontMetrics(chica).horizontalAdvance(visible);

    // The closed box: nothing right of the entry's text, up to the arrow.
    QStyleOptionComboBox opt;
    opt.initFrom(&combo);
    const QRect campo = combo.style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                      QStyle::SC_ComboBoxEditField, &combo);
    const QImage cerrado = combo.grab().toImage();
    EXPECT_TRUE(fTinta(cerrado, QRect(campo.left(), campo.top() + 2, fin, campo.height() - 4),
                       campo.right() - 1));
    EXPECT_FALSE(fTinta(cerrado,
                        QRect(QPoint(campo.left() + fin + 8, campo.top() + 2),
                              QPoint(campo.right() - 2, campo.bottom() - 2)),
                        campo.right() - 1));

    // The open list: the same.
    combo.showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView *view = combo.view();
    const QRect fila = view->visualRect(view->model()->index(0, 0));
    const QImage abierto = view->viewport()->grab(fila).toImage();
    EXPECT_FALSE(fTinta(abierto,
                        QRect(QPoint(fin + 10, 2), QPoint(fila.width() - 4, fila.height() - 3)),
                        1));
    combo.hidePopup();
}

// The accents over a name's capitals stand higher than the letters: each row of the open list,
// the highlighted one too, shows all of their ink, as a label tall enough for them does.
TEST_F(ChoiceTest, TheOpenListShowsTheAccentsOfItsCapitals)
{
    QWidget window;
    window.setFont(sysFont(QStringLiteral("MS Sans Serif"), 8.25));
    auto *combo = new Combo(&window);
    combo->setGeometry(10, 10, 360, 20);
    const QString conTildes = QStringLiteral("20603214570 - MUÑOZ ÑANDÚ Y CÍA. S.A.");
    const QString sinTildes = QStringLiteral("20603214570 - MUNOZ NANDU Y CIA. S.A.");
    window.resize(400, 300);
    window.show();
    QCoreApplication::processEvents();

    // How much two pictures of one size differ, pixel by pixel: the accents' ink alone, where
    // the texts differ only by them.
    const auto diferencia = [](const QImage &a, const QImage &b) {
        qint64 suma = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                suma += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
        }
        return suma;
    };
    // The first row as the open list paints it, highlighted or not.
    const auto enFila = [&](const QString &texto, bool resaltada) {
        combo->Clear();
        combo->AddItem(texto);
        combo->AddItem(QStringLiteral("20451789032 - OTRO"));
        combo->showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView *view = combo->view();
        view->setCurrentIndex(view->model()->index(resaltada ? 0 : 1, 0));
        QCoreApplication::processEvents();
        const QRect fila = view->visualRect(view->model()->index(0, 0));
        const QImage img = view->viewport()->grab(fila).toImage();
        combo->hidePopup();
        return img;
    };
    // The same text on a label tall enough for it, in the row's colours.
    QLabel alto;
    alto.setFont(combo->view()->font());
    alto.setAutoFillBackground(true);
    alto.resize(360, 3 * QFontMetrics(alto.font()).height());
    const auto enAlto = [&](const QString &texto, bool resaltada) {
        const QPalette colores = combo->view()->palette();
        QPalette p = alto.palette();
        p.setColor(QPalette::Window,
                   colores.color(resaltada ? QPalette::Highlight : QPalette::Base));
        p.setColor(QPalette::WindowText,
                   colores.color(resaltada ? QPalette::HighlightedText : QPalette::Text));
        alto.setPalette(p);
        alto.setText(texto);
        return alto.grab().toImage();
    };
    for (const bool resaltada : {false, true}) {
        const qint64 acentos = diferencia(enAlto(conTildes, resaltada),
                                          enAlto(sinTildes, resaltada));
        ASSERT_GT(acentos, 0);
        const QImage fila = enFila(conTildes, resaltada);
        // A cut row keeps a third of the ink or less; the highlight's shading takes a little
        // of the contrast.
        EXPECT_GE(diferencia(fila, enFila(sinTildes, resaltada)), acentos * 4 / 5)
            << (resaltada ? "highlighted: " : "") << "the accents are cut off; the row is "
            << fila.height() << " pixels high";
    }
}

TEST_F(ChoiceTest, UserChoiceInComboIsAClick)
{
    Combo combo;
    combo.AddItem(QStringLiteral("A"));
    combo.AddItem(QStringLiteral("B"));
    combo.show();
    int clicks = 0;
    QObject::connect(&combo, &Combo::Click, [&] { ++clicks; });
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(combo.ListIndex(), 0);
    // Loading by code without a selection raises nothing.
    combo.Clear();
    combo.AddItem(QStringLiteral("C"));
    EXPECT_EQ(clicks, 1);
}

// Keys typed into a closed list choose the entry that begins with them, passing no other on the
// way: the chosen entry's own code typed over it chooses nothing.
TEST_F(ChoiceTest, KeysTypedIntoAClosedListChooseOnlyWhereTheyEnd)
{
    const struct {
        const char *que;
        int elegida;
        const char *teclas;
        std::vector<std::string> clics;
    } casos[] = {
        {"the chosen entry's code", 0, "01", {}},
        {"the chosen entry's code, upper case", 3, "RUC", {}},
        {"another entry's code", 0, "06", {"06"}},
        {"the same key again", 0, "00", {"06"}},
        {"a key no entry begins with", 1, "9", {}},
        {"the first key, nothing chosen", -1, "0", {"01"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        Combo combo;
        for (const char *e : {"01 DNI", "06 RUC 11", "04 CARNET", "ruc alias"})
            combo.AddItem(QString::fromLatin1(e));
        combo.show();
        combo.setFocus();
        {
            const QSignalBlocker quieto(&combo);
            combo.setCurrentIndex(c.elegida);
        }
        std::vector<std::string> clics;
        QObject::connect(&combo, &Combo::Click,
                         [&] { clics.push_back(combo.Text().left(2).toStdString()); });
        QTest::keyClicks(&combo, QString::fromLatin1(c.teclas));
        EXPECT_EQ(clics, c.clics);
        if (c.clics.empty()) {
            EXPECT_EQ(combo.ListIndex(), c.elegida);
        }
    }
}

TEST_F(ChoiceTest, AListWithoutAChoiceOpensWithNothingHighlightedEveryTime)
{
    QWidget window;
    auto *combo = new Combo(&window);
    for (const char *item : {"A", "B", "C"})
        combo->AddItem(QString::fromLatin1(item));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    combo->setFocus();
    // Opened, closed without a choice, opened again; then after a choice was taken back.
    for (int vez = 0; vez < 3; ++vez) {
        if (vez == 2) {
            combo->setListIndex(1);
            combo->setListIndex(-1);
        }
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *lista = combo->view();
        ASSERT_TRUE(lista->isVisible()) << vez;
        EXPECT_FALSE(lista->currentIndex().isValid()) << vez;
        if (vez == 0) {
            QTest::keyClick(lista, Qt::Key_Escape);
            EXPECT_EQ(combo->ListIndex(), -1);
            continue;
        }
        QTest::keyClick(lista, Qt::Key_Down);
        QTest::keyClick(lista, Qt::Key_Return);
        EXPECT_EQ(combo->ListIndex(), 0) << vez;
        combo->setListIndex(-1);
    }
}

namespace {

struct Strip {
    QWidget window;
    TabStrip *strip;
    TextBox *outside;
    Strip()
    {
        auto *layout = new QVBoxLayout(&window);
        outside = new TextBox(&window);
        strip = new TabStrip(&window);
        for (const char *caption : {"&Identificación", "Estados &Financieros", "Deuda"}) {
            auto *page = new QWidget;
            new TextBox(page);
            strip->addTab(page, QString::fromUtf8(caption));
        }
        layout->addWidget(outside);
        layout->addWidget(strip);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window was not activated";
        outside->setFocus();
    }
    QPoint tabCenter(int index) const { return strip->tabBar()->tabRect(index).center(); }
};

} // namespace

TEST_F(ChoiceTest, TabStripClickOnlyForUsersPageChange)
{
    Strip s;
    std::vector<int> clicks;
    QObject::connect(s.strip, &TabStrip::Click, [&](int previous) { clicks.push_back(previous); });
    s.strip->setTab(2);
    s.strip->setTab(0);
    s.strip->setTabVisible_(0, false); // the page in front goes: no Click either
    s.strip->setTabVisible_(0, true);
    EXPECT_TRUE(clicks.empty());
    s.strip->setTab(0);
    QTest::mouseClick(s.strip->tabBar(), Qt::LeftButton, {}, s.tabCenter(1));
    EXPECT_EQ(clicks, (std::vector<int>{0}));
    EXPECT_EQ(s.strip->Tab(), 1);
}

TEST_F(ChoiceTest, TabStripGotFocusSeesTheNewPageAndOnlyOnEntry)
{
    Strip s;
    std::vector<int> gotFocusOnTab;
    std::vector<QString> order;
    QObject::connect(s.strip, &TabStrip::GotFocus, [&] {
        gotFocusOnTab.push_back(s.strip->Tab());
        order.push_back(QStringLiteral("GotFocus"));
    });
    QObject::connect(s.strip, &TabStrip::Click, [&](int) { order.push_back("Click"); });
    QTest::mouseClick(s.strip->tabBar(), Qt::LeftButton, {}, s.tabCenter(2));
    QApplication::processEvents();
    EXPECT_EQ(gotFocusOnTab, (std::vector<int>{2}));
    EXPECT_EQ(order, (std::vector<QString>{"Click", "GotFocus"}));
    // Another page changed while the strip holds the focus: no entry.
    QTest::mouseClick(s.strip->tabBar(), Qt::LeftButton, {}, s.tabCenter(1));
    QApplication::processEvents();
    EXPECT_EQ(gotFocusOnTab.size(), 1u);
    // A control on a page taking the focus is not the strip's GotFocus.
    s.strip->currentWidget()->findChild<TextBox *>()->setFocus();
    EXPECT_EQ(gotFocusOnTab.size(), 1u);
}

TEST_F(ChoiceTest, TabStripAccessKeysAndCtrlTabChooseAPageAsAClickDoes)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Created before the strip, yet after it in tab order.
    auto *importar = new CommandButton(QStringLiteral("&Importar"));
    auto *strip = new TabStrip(&window);
    std::vector<TextBox *> boxes;
    for (const char *caption :
         {"&Identificación", "Impuest&o", "Deuda", "C&omplement.", "&Otra"}) {
        auto *page = new QWidget;
        boxes.push_back(new TextBox(page));
        strip->addTab(page, QString::fromUtf8(caption));
    }
    strip->setTabVisible_(4, false);
    layout->addWidget(strip);
    layout->addWidget(importar);
    QWidget::setTabOrder(strip, importar);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    std::vector<QString> events;
    QObject::connect(strip, &TabStrip::Click, [&](int previous) {
        events.push_back(QStringLiteral("Click %1").arg(previous));
    });
    QObject::connect(strip, &TabStrip::GotFocus,
                     [&] { events.push_back(QStringLiteral("GotFocus %1").arg(strip->Tab())); });
    for (int i = 0; i < 4; ++i) {
        QObject::connect(boxes[i], &TextBox::GotFocus,
                         [&, i] { events.push_back(QStringLiteral("box %1 in").arg(i)); });
        QObject::connect(boxes[i], &TextBox::LostFocus,
                         [&, i] { events.push_back(QStringLiteral("box %1 out").arg(i)); });
    }
    QObject::connect(importar, &CommandButton::Click, [&] { events.push_back("Importar"); });
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods) {
        events.clear();
        QTest::keyClick(QApplication::focusWidget(), k, mods);
        QApplication::processEvents();
    };
    using Events = std::vector<QString>;

    // The box left behind loses the focus on its own page; no box of the new page takes it.
    boxes[0]->setFocus();
    key(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(events, (Events{"box 0 out", "Click 0", "GotFocus 1"}));
    EXPECT_EQ(QApplication::focusWidget(), strip->tabBar());
    // Two captions share Alt+O (a third is hidden): the next one, then round again.
    boxes[1]->setFocus();
    key(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(events, (Events{"box 1 out", "Click 1", "GotFocus 3"}));
    boxes[3]->setFocus();
    key(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(strip->Tab(), 1);
    // Alt+I: the tab first in tab order, then the button, which only takes the focus.
    key(Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(events, (Events{"Click 1"}));
    EXPECT_EQ(strip->Tab(), 0);
    key(Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), importar);
    EXPECT_EQ(events, Events{});
    key(Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(events, (Events{"GotFocus 0"}));

    // Ctrl+Tab from a box on a page turns to the next page offered, round the strip.
    strip->setTab(3);
    boxes[3]->setFocus();
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(events, (Events{"box 3 out", "Click 3", "GotFocus 0"}));
    boxes[0]->setFocus();
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(events, (Events{"box 0 out", "Click 0", "GotFocus 3"}));
    // The strip holding the focus already: the page changes, no entry, as for a click.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(events, (Events{"Click 3"}));
    EXPECT_EQ(strip->Tab(), 0);
}

// A screen's check of the page chosen has to know whether the strip's GotFocus (the page's
// entry, which checks) comes after the Click: it does exactly when the strip did not hold the
// focus, whatever chose the page.
TEST_F(ChoiceTest, TabStripClickTellsWhetherThePagesEntryFollows)
{
    Strip s;
    std::vector<std::string> events;
    QObject::connect(s.strip, &TabStrip::Click, [&](int) {
        events.push_back(s.strip->entryFollows() ? "Click, entry follows" : "Click");
    });
    QObject::connect(s.strip, &TabStrip::GotFocus, [&] { events.push_back("GotFocus"); });
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    };
    const auto wheel = [&] {
        const QPointF p = s.tabCenter(s.strip->Tab());
        QWheelEvent e(p, s.strip->tabBar()->mapToGlobal(p), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s.strip->tabBar(), &e);
    };
    using Events = std::vector<std::string>;
    QWidget *page0Box = s.strip->widget(0)->findChild<TextBox *>();
    const Events entered{"Click, entry follows", "GotFocus"};
    const Events inside{"Click"};
    const struct {
        const char *route;
        QWidget *from;
        std::function<void()> choose;
        Events expected;
    } cases[] = {
        {"a click", s.outside,
         [&] { QTest::mouseClick(s.strip->tabBar(), Qt::LeftButton, {}, s.tabCenter(1)); },
         entered},
        {"an access key", s.outside, [&] { key(Qt::Key_F, Qt::AltModifier); }, entered},
        {"Ctrl+Tab", page0Box, [&] { key(Qt::Key_Tab, Qt::ControlModifier); }, entered},
        {"a click on the tabs", s.strip->tabBar(),
         [&] { QTest::mouseClick(s.strip->tabBar(), Qt::LeftButton, {}, s.tabCenter(2)); },
         inside},
        {"an access key on the tabs", s.strip->tabBar(), [&] { key(Qt::Key_F, Qt::AltModifier); },
         inside},
        {"Ctrl+Tab on the tabs", s.strip->tabBar(), [&] { key(Qt::Key_Tab, Qt::ControlModifier); },
         inside},
        {"the right arrow", s.strip->tabBar(), [&] { key(Qt::Key_Right); }, inside},
        {"the wheel", s.outside, wheel, inside},
    };
    for (const auto &c : cases) {
        s.strip->setTab(0);
        c.from->setFocus();
        QApplication::processEvents();
        events.clear();
        c.choose();
        QApplication::processEvents();
        EXPECT_NE(s.strip->Tab(), 0) << c.route;
        EXPECT_EQ(events, c.expected) << c.route;
        EXPECT_FALSE(s.strip->entryFollows()) << c.route;
    }
}

TEST_F(ChoiceTest, TabStripHelpTopicOfThePageThenTheStrip)
{
    Strip s;
    s.strip->setHelpContextID(1037);
    s.strip->setTabHelpContextID(1, 1032);
    TextBox *onPage0 = s.strip->widget(0)->findChild<TextBox *>();
    TextBox *onPage1 = s.strip->widget(1)->findChild<TextBox *>();
    EXPECT_EQ(controls::helpContextFor(onPage0), 1037);
    EXPECT_EQ(controls::helpContextFor(onPage1), 1032);
    EXPECT_EQ(controls::helpContextFor(s.outside), 0);
}

TEST_F(ChoiceTest, TabStripLaysItsTabsInRowsAndWrapsCaptions)
{
    QWidget window;
    auto *strip = new TabStrip(&window);
    strip->setGeometry(0, 0, 300, 240);
    const char *captions[] = {"&Uno", "Dos", "Tres", "Cuatro",
                              "Gastos realizados con no domiciliados deducibles de la renta"};
    for (const char *caption : captions) {
        auto *page = new QWidget;
        new TextBox(page);
        strip->addTab(page, QString::fromUtf8(caption));
    }
    window.resize(320, 260);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<int> clicks;
    QObject::connect(strip, &TabStrip::Click, [&](int previous) { clicks.push_back(previous); });

    // By default every tab stands on one row, each a fifth of the width.
    EXPECT_EQ(strip->TabsPerRow(), 0);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(strip->TabButtonRect(i).top(), strip->TabButtonRect(0).top()) << i;
        EXPECT_EQ(strip->TabButtonRect(i).left(), i * 300 / 5) << i;
    }
    EXPECT_EQ(strip->TabButtonRect(4).right(), 299);

    // Two a row: three rows, the tabs half the width, the page below the last row.
    strip->setTabsPerRow(2);
    QApplication::processEvents();
    const QRect first = strip->TabButtonRect(0);
    EXPECT_EQ(first.width(), 150);
    EXPECT_EQ(strip->TabButtonRect(1).top(), first.top());
    EXPECT_EQ(strip->TabButtonRect(1).left(), 150);
    EXPECT_EQ(strip->TabButtonRect(2).top(), first.bottom() + 1);
    EXPECT_EQ(strip->TabButtonRect(2).left(), 0);
    EXPECT_EQ(strip->TabButtonRect(4).top(), first.top() + 2 * first.height());
    EXPECT_EQ(strip->tabBar()->height(), 3 * first.height());
    EXPECT_GE(strip->currentWidget()->mapTo(strip, QPoint(0, 0)).y(), 3 * first.height());
    // The long caption wraps: its row is taller than one line, and nothing is cut.
    EXPECT_GE(first.height(), 2 * strip->tabBar()->fontMetrics().height());
    EXPECT_EQ(strip->tabBar()->elideMode(), Qt::ElideNone);

    // A tab of a lower row is the user's page change.
    QTest::mouseClick(strip->tabBar(), Qt::LeftButton, {}, strip->TabButtonRect(3).center());
    EXPECT_EQ(strip->Tab(), 3);
    EXPECT_EQ(clicks, (std::vector<int>{0}));

    // A hidden tab leaves no gap: the next ones move up.
    strip->setTabVisible_(1, false);
    QApplication::processEvents();
    EXPECT_TRUE(strip->TabButtonRect(1).isNull());
    EXPECT_EQ(strip->TabButtonRect(2).top(), first.top());
    EXPECT_EQ(strip->TabButtonRect(2).left(), 150);
    EXPECT_EQ(strip->TabButtonRect(4).top(), first.bottom() + 1);
    EXPECT_EQ(strip->tabBar()->height(), 2 * first.height());
    EXPECT_EQ(clicks.size(), 1u);
}

// The rows' height follows what it depends on: a caption, a tab shown or hidden, the font
// and the width.
TEST_F(ChoiceTest, TabStripRowsFollowCaptionsFontAndWidth)
{
    QWidget window;
    auto *strip = new TabStrip(&window);
    strip->setGeometry(0, 0, 200, 200);
    for (const char *caption : {"Uno", "Dos"})
        strip->addTab(new QWidget, QString::fromUtf8(caption));
    window.resize(420, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto rowHeight = [&] {
        QApplication::processEvents();
        return strip->TabButtonRect(0).height();
    };
    const int oneLine = rowHeight();
    EXPECT_EQ(strip->tabBar()->height(), oneLine);

    strip->setTabCaption(1, QStringLiteral("Gastos realizados con no domiciliados deducibles"));
    const int wrapped = rowHeight();
    EXPECT_GT(wrapped, oneLine);
    EXPECT_EQ(strip->tabBar()->height(), wrapped);

    strip->setTabVisible_(1, false);
    EXPECT_EQ(rowHeight(), oneLine);
    strip->setTabVisible_(1, true);
    EXPECT_EQ(rowHeight(), wrapped);

    strip->setGeometry(0, 0, 400, 200);
    const int wider = rowHeight();
    EXPECT_LT(wider, wrapped);

    QFont larger = strip->tabBar()->font();
    larger.setPixelSize(2 * QFontInfo(larger).pixelSize());
    strip->tabBar()->setFont(larger);
    EXPECT_GT(rowHeight(), wider);
}

TEST_F(ChoiceTest, F1AsksForTheTopicOfTheFocusedControl)
{
    Strip s;
    s.strip->setHelpContextID(1037);
    s.strip->setTabHelpContextID(1, 1032);
    std::vector<int> topics;
    controls::installHelpKey([&](int topic) { topics.push_back(topic); });
    s.strip->setTab(1);
    TextBox *onPage1 = s.strip->widget(1)->findChild<TextBox *>();
    onPage1->setFocus();
    QTest::keyClick(onPage1, Qt::Key_F1);
    s.outside->setFocus();
    QTest::keyClick(s.outside, Qt::Key_F1);
    controls::installHelpKey({});
    QTest::keyClick(s.outside, Qt::Key_F1);
    EXPECT_EQ(topics, (std::vector<int>{1032, 0}));
}

// An open list with nothing chosen takes the keys as the classic desktop does: End the last
// entry, Down and Home the first; Enter then chooses it.
TEST_F(ChoiceTest, AnOpenListWithoutAChoiceTakesEndAsItsLastEntry)
{
    const struct {
        Qt::Key tecla;
        int elegida;
    } casos[] = {{Qt::Key_End, 2}, {Qt::Key_Down, 0}, {Qt::Key_Home, 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(QKeySequence(c.tecla).toString().toStdString());
        Combo combo;
        for (const char *ruc : {"10412365874", "20388145626", "20603214570"})
            combo.AddItem(QString::fromLatin1(ruc));
        combo.show();
        combo.showPopup();
        QCoreApplication::processEvents();
        QTest::keyClick(combo.view(), c.tecla);
        QTest::keyClick(combo.view(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(combo.ListIndex(), c.elegida);
    }
}
