// The return form on an X display of the suite's own under a clerk's dark desktop, set before
// the toolkit starts: the desktop's dark colour scheme in the suite's own configuration folder,
// its theme named and the Windows style asked for. What the picture of each page shows.

#include "frm863_fixture.h"

#include "famdb/famdb.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "tests/support/dark_desktop.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace pages_test {
namespace {

double luminance(QRgb rgb)
{
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb))
           + 0.0722 * channel(qBlue(rgb));
}

// 1 for the same colour, 21 for black on white.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that most of `area` of the picture shows: a box's or a tab's background.
QRgb background(const QImage &picture, const QRect &area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto &a, const auto &b) { return a.second < b.second; })
        ->first;
}

// What text in `area` shows against its background: the strongest contrast of any pixel.
double textContrast(const QImage &picture, const QRect &area)
{
    const QRgb back = background(picture, area);
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrast(picture.pixel(x, y), back));
    }
    return strongest;
}

// The rows of `area` that show text: a pixel standing out from the background.
std::vector<int> inkRows(const QImage &picture, const QRect &area)
{
    const QRgb back = background(picture, area);
    std::vector<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (contrast(picture.pixel(x, y), back) >= 3) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

QImage picture(QWidget *w)
{
    processEvents();
    QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = qEnvironmentVariable("FRM863_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        static int n = 0;
        image.save(folder + QStringLiteral("/oscuro_%1_%2.png").arg(++n).arg(w->objectName()));
    }
    return image;
}

std::string g_failure;
bool g_ready = false;

// The desktop and the display are set once for the process: the application made on them stays
// on them.
class Frm863EscritorioOscuroTest : public Frm863Test {
protected:
    static void SetUpTestSuite() { [[maybe_unused]] static const bool set = (setDesktop(), true); }

    static void setDesktop()
    {
        static test_support::TempFolder config("escritorio_oscuro");
        if (!test_support::writeDarkKdeglobals(config.path())) {
            g_failure = "the dark scheme could not be written";
            return;
        }
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
        setenv("KDE_SESSION_VERSION", "5", 1);
        setenv("QT_QPA_PLATFORMTHEME", "kde", 1);
        setenv("QT_STYLE_OVERRIDE", "Windows", 1);
        const test_support::ProcessDisplay &display = test_support::processXvfb();
        g_failure = display.failure;
        if (!display.name.isEmpty())
            g_ready = test_support::applicationOnDisplay(display.name, g_failure);
    }

    void SetUp() override
    {
        ASSERT_TRUE(g_ready) << g_failure;
        Frm863Test::SetUp();
    }
};

TEST_F(Frm863EscritorioOscuroTest, TheAmountsStandOutFromTheirBoxesWhateverTheirBackground)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    // The demo return's amounts where it has them.
    const struct {
        int box;
        const char *text;
        const char *background; // as the form gives it
    } amounts[] = {
        {400, "85,000", "white"},       {401, "120,000", "white"},     {301, "120,000", "cyan"},
        {430, "212,000", "light grey"}, {442, "1,500", "button face"},
    };
    for (const auto &a : amounts) {
        if (casilla(a.box)->text().isEmpty())
            m_form->model().setText(a.box, a.text);
    }
    for (const auto &a : amounts) {
        controls::TextBox *box = casilla(a.box);
        alFrente(box);
        // The half of the balance sheet that holds the box.
        for (QScrollBar *bar : {m_form->VScroll1, m_form->VScroll2}) {
            for (int value : {bar->minimum(), bar->maximum()}) {
                if (!box->isVisible() && bar->isVisible())
                    bar->setValue(value);
            }
        }
        ASSERT_TRUE(box->isVisible()) << a.box;
        ASSERT_FALSE(box->text().isEmpty()) << a.box;
        const QImage page = picture(m_form.get());
        // Inside the box's frame.
        const QRect inside
            = QRect(box->mapTo(m_form.get(), QPoint(0, 0)), box->size()).adjusted(3, 3, -3, -3);
        EXPECT_GE(textContrast(page, inside), 7.0) << a.box << " on " << a.background;
    }
}

// Each caption whole inside its tab, clear of its edges; one that wraps shows both its lines.
TEST_F(Frm863EscritorioOscuroTest, EveryTabCaptionShowsWholeAndOneOfTwoLinesShowsBoth)
{
    abreNueva();
    int twoLines = 0;
    for (controls::TabStrip *strip :
         {m_form->SSTab1, m_form->SSTab2, m_form->SSTab3, m_form->SSTab4, m_form->SSTab5}) {
        alFrente(strip);
        QTabBar *bar = strip->tabBar();
        const QImage tabs = picture(bar);
        const QFontMetrics metrics(bar->font());
        for (int i = 0; i < strip->Tabs(); ++i) {
            if (!strip->TabVisible(i))
                continue;
            const QString caption = strip->TabCaption(i).remove(QLatin1Char('&'));
            const std::string name = caption.toStdString();
            const QRect cell = strip->TabButtonRect(i);
            // The tab's face, its frame left out.
            const QRect face = cell.adjusted(3, 2, -3, -2);
            const std::vector<int> rows = inkRows(tabs, face);
            ASSERT_FALSE(rows.empty()) << name;
            // Ink on the face's first or last row is a caption that its tab cuts.
            EXPECT_GT(rows.front(), face.top()) << name;
            EXPECT_LT(rows.back(), face.bottom()) << name;
            if (metrics.horizontalAdvance(caption) > face.width()) {
                ++twoLines;
                // From the top of the first line to the foot of the second.
                EXPECT_GE(rows.back() - rows.front() + 1,
                          metrics.lineSpacing() + metrics.capHeight())
                    << name;
            }
        }
    }
    EXPECT_GE(twoLines, 5);
}

// A message over the form: the screens' colours, its text and its buttons' captions readable.
TEST_F(Frm863EscritorioOscuroTest, AMessageReadsOnItsOwnBackground)
{
    abreNueva();
    std::unique_ptr<QMessageBox> box(controls::buildMessageBox(
        {"¿La declaración ha sido modificada, desea guardar los cambios?", "Renta Anual",
         msg::Buttons::YesNoCancel, msg::Icon::Question},
        m_form.get()));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    const QImage shown = picture(box.get());
    // The screens' own face, the base style's light grey, not the desktop's.
    EXPECT_EQ(QColor(background(shown, shown.rect())).name().toStdString(), "#efefef");
    std::vector<QWidget *> texts;
    for (QLabel *label : box->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.push_back(label);
    }
    for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
        texts.push_back(button);
    ASSERT_GE(texts.size(), 4u);
    for (QWidget *w : texts) {
        const QRect area
            = QRect(w->mapTo(box.get(), QPoint(0, 0)), w->size()).adjusted(3, 3, -3, -3);
        EXPECT_GE(textContrast(shown, area), 7.0) << w->metaObject()->className();
    }
    box->close();
}

} // namespace
} // namespace pages_test
