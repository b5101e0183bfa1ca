/*
 * Drives the report viewer (frmPreview), the page-range dialog (frmImpxPag) and the print chooser
 * (FrmTipPrnR) the way a user would, through toolbar clicks, key presses and button presses. It
 * checks what each screen shows, what reaches a printer::RecordingPrinter, and which message boxes
 * msg::Script captures. ViewerTest copies fixture reports into a temporary RPT folder, points
 * gsRutaRpt at it and installs its recording printer as frmPreview::impresoraPrueba. PageRangeTest
 * registers, through pRegistraPreview, a viewer that only logs the page range in force when it
 * would open. ChooserTest adds one return to PrintoutTest's database. Screenshots are saved only
 * when VIEWER_SHOT_DIR is set.
 */
#include "printout_fixture.h"

#include "famdb/famdb.h"
#include "imports/reporte_errores.h"
#include "imports/validaciones.h"
#include "platform/controls/barradeestadozrv.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/textbox.h"
#include "platform/controls/toolbar.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/printer/printer.h"
#include "printing/frmimpxpag.h"
#include "printing/frmpreview.h"
#include "printing/frmtipprnr.h"
#include "printing/page_range.h"
#include "printing/registro_impresion.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/shared_helpers.h"
#include "tests/support/dispatched_screens.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <filesystem>

namespace {

// Each sheet's texts, in order.
std::vector<std::vector<QString>> sheets(const printer::RecordingPrinter &p)
{
    // Sized from pageCount, so a sheet with no text still gets an empty entry. item.page is
    // 1-based, so a text on page 3 lands in out[2]. Every text's page must lie between 1 and
    // pageCount.
    std::vector<std::vector<QString>> out(static_cast<std::size_t>(p.pageCount()));
    for (const auto &item : p.texts())
        out[static_cast<std::size_t>(item.page - 1)].push_back(item.text);
    return out;
}

// The report folder with the fixture reports copied in; the viewer reads it.
class ViewerTest : public ::testing::Test {
protected:
    // The Qt application must exist before any widget is built. The page range is reset so that a
    // range left by an earlier test cannot shrink the pages this test's viewer reads.
    void SetUp() override
    {
        test_support::application();
        // m_dir is a plain prefix: "RPT" is appended with no separator, both here and for each
        // copied file.
        std::filesystem::create_directories(m_dir + "RPT");
        for (const char *name : {"report_seven_pages.prn", "report_bad_bold_on_page_two.prn",
                                 "report_odd_lines.prn", "report_landscape_after_break.prn"}) {
            std::filesystem::copy_file(std::string(PRINTING_TEST_FIXTURES) + "/" + name,
                                       m_dir + "RPT/" + name);
        }
        // The viewer resolves sRut against this folder, so the copies above are what it reads.
        app_state().gsRutaRpt = m_dir + "RPT";
        frmPreview::impresoraPrueba = &m_printer;
        printing::rangoPaginas() = {};
    }
    void TearDown() override
    {
        // m_printer dies with the fixture, so the static pointer is cleared before any later code
        // can reach it.
        frmPreview::impresoraPrueba = nullptr;
        app_state().gsRutaRpt.clear();
        printing::rangoPaginas() = {};
    }

    // A loaded viewer on `name`, as the opener shows it (not shown, so no event loop runs).
    std::unique_ptr<frmPreview> preview(const std::string &name)
    {
        // sRut must be set before Form_Load, which reads the file and builds one picture per page.
        // The form is never shown, so no modal loop blocks the test.
        auto frm = std::make_unique<frmPreview>();
        frm->sRut = name;
        frm->Form_Load();
        return frm;
    }

    // Declared before m_dir so it is initialised first; m_dir copies its path during construction.
    test_support::TempFolder m_folder{"viewer_test"};
    const std::string m_dir = m_folder.path();
    printer::RecordingPrinter m_printer;
};

// iNroHoja is zero-based. Toolbar button 3 steps forward, button 2 steps back, and both clamp at
// the ends.
TEST_F(ViewerTest, SevenPagesPageBackAndForth)
{
    msg::Script script;
    auto frm = preview("report_seven_pages.prn");
    EXPECT_TRUE(script.shown().empty());
    ASSERT_EQ(frm->iTotHojas(), 7);
    EXPECT_EQ(frm->iNroHoja, 0);
    EXPECT_FALSE(frm->picPrevia(0)->isHidden());
    // From index 0, eight forward clicks would pass the last index, 6. The viewer stops there,
    // with only that picture visible.
    for (int i = 0; i < 8; ++i)
        frm->tlbPrevia_ButtonClick(3); // Pag Sgt stops at the seventh
    EXPECT_EQ(frm->iNroHoja, 6);
    EXPECT_FALSE(frm->picPrevia(6)->isHidden());
    EXPECT_TRUE(frm->picPrevia(5)->isHidden());
    frm->tlbPrevia_ButtonClick(2);
    EXPECT_EQ(frm->iNroHoja, 5);
    for (int i = 0; i < 8; ++i)
        frm->tlbPrevia_ButtonClick(2); // Pag Anterior stops at the first
    EXPECT_EQ(frm->iNroHoja, 0);

    // Each page picture holds its own page's records; the accented text reads back.
    ASSERT_EQ(frm->picPrevia(4)->page().items.size(), 3u);
    // Index 4 holds the fifth page: its first record carries that page's own number, and the
    // accented text survives the file round trip.
    EXPECT_EQ(frm->picPrevia(4)->page().items[0].text, "Página 5 de 7");
    EXPECT_EQ(frm->picPrevia(4)->page().items[2].text, "Año Adquisición");

    // Scrolling moves the page shown, and paging sets the bars back to 0.
    frm->vsbPic(0)->setValue(800);
    EXPECT_EQ(frm->vsbPic(1)->value(), 800);
    EXPECT_LT(frm->picPrevia(0)->y(), 0);
    frm->pMostrar(-1);
    EXPECT_EQ(frm->vsbPic(0)->value(), 0);

    // Screenshot for a person to look at, when asked for.
    if (const QByteArray dir = qgetenv("VIEWER_SHOT_DIR"); !dir.isEmpty()) {
        // The viewer is shown and events are processed so that grab() captures a laid-out window;
        // it is hidden again so later steps still run unshown.
        frm->pMostrar(0);
        frm->show();
        QApplication::processEvents();
        QDir().mkpath(QString::fromUtf8(dir));
        frm->grab().save(QString::fromUtf8(dir) + QStringLiteral("/viewer_page1.png"));
        frm->hide();
    }
}

// A key as the keyboard sends it: to the control that has the focus, else to the window.
void teclaEn(QWidget *ventana, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Before the window is active, focusWidget can be null, so the key then goes to the window.
    // processEvents lets scrolling or paging triggered by the key finish before the caller checks.
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : ventana, key, mods);
    QApplication::processEvents();
}

// Shows the viewer as the opener does, modally, and runs `teclas` on it once it has the
// keyboard; the viewer must have closed when they end.
void porTeclado(frmPreview &frm, const std::function<void()> &teclas)
{
    bool corrio = false;
    // A zero-delay timer runs the lambda only once ShowModal's event loop is running. ShowModal
    // blocks until the viewer closes, so the keys are played inside the modal loop.
    QTimer::singleShot(0, &frm, [&] {
        frm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
        QApplication::processEvents();
        teclas();
        corrio = true;
        // If the keys did not close the viewer, reject() closes it so ShowModal returns instead of
        // hanging the test run.
        if (frm.isVisible()) {
            ADD_FAILURE() << "the viewer is still open";
            frm.reject();
        }
    });
    frm.ShowModal();
    // corrio proves the lambda ran at all, so a modal loop that returned early cannot pass
    // silently.
    EXPECT_TRUE(corrio);
}

// The viewer by keys alone: the vertical bar has the focus as it opens and scrolls the page,
// PageDown and PageUp turn the pages as the toolbar does, Tab leads to the horizontal bar and
// on to the toolbar's buttons, which Enter presses, and Esc leaves as Salir does.
TEST_F(ViewerTest, PagedScrolledAndLeftByKeys)
{
    msg::Script script;
    frmPreview frm;
    frm.sRut = "report_seven_pages.prn";
    porTeclado(frm, [&] {
        // On opening, the keyboard sits on the first vertical bar. One Down step scrolls 400
        // twips, which moves the picture up by the same distance converted to pixels.
        EXPECT_EQ(QApplication::focusWidget(), frm.vsbPic(0));
        teclaEn(&frm, Qt::Key_Down);
        EXPECT_EQ(frm.vsbPic(0)->value(), 400);
        EXPECT_EQ(frm.picPrevia(0)->y(), controls::twipsToPixels(-400));
        // PageDown turns to index 1 and puts the bar back to 0. The eight further presses then
        // clamp at index 6, as the toolbar does.
        teclaEn(&frm, Qt::Key_PageDown);
        EXPECT_EQ(frm.iNroHoja, 1);
        EXPECT_EQ(frm.vsbPic(0)->value(), 0);
        for (int i = 0; i < 8; ++i)
            teclaEn(&frm, Qt::Key_PageDown);
        EXPECT_EQ(frm.iNroHoja, 6);
        teclaEn(&frm, Qt::Key_PageUp);
        EXPECT_EQ(frm.iNroHoja, 5);
        EXPECT_FALSE(frm.picPrevia(5)->isHidden());

        teclaEn(&frm, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), frm.HScroll1());
        // End drives the horizontal bar to its maximum, 8000 twips, and the page picture moves
        // left by that amount in pixels.
        teclaEn(&frm, Qt::Key_End);
        EXPECT_EQ(frm.HScroll1()->value(), 8000);
        EXPECT_EQ(frm.picPrevia(5)->x(), controls::twipsToPixels(-8000));
        teclaEn(&frm, Qt::Key_Tab);
        // The second Tab reaches toolbar button 2, the same index that steps back when clicked, so
        // Enter goes from index 5 to 4 and the viewer stays open.
        EXPECT_EQ(QApplication::focusWidget(), frm.tlbPrevia()->button(2));
        teclaEn(&frm, Qt::Key_Return);
        EXPECT_EQ(frm.iNroHoja, 4);
        EXPECT_TRUE(frm.isVisible());
        teclaEn(&frm, Qt::Key_Escape);
    });
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(script.shown().empty());

    // A close from the window manager, Alt+F4 among them, leaves as Salir does.
    frmPreview otro;
    otro.sRut = "report_seven_pages.prn";
    porTeclado(otro, [&] {
        // The close event goes to the native window handle, the route a window-manager close
        // takes, rather than to the widget.
        QCloseEvent cierre;
        QApplication::sendEvent(otro.windowHandle(), &cierre);
        QApplication::processEvents();
    });
    EXPECT_FALSE(otro.isVisible());
}

// The import error report runs past the viewer's right edge: the horizontal bar, reached by
// Tab and moved by keys, brings the end of its longest line into view.
TEST_F(ViewerTest, TheImportErrorReportIsReadToItsRightEdgeByKeys)
{
    // Five leading spaces plus the error line for the unsent taxpayer's row make a line too wide
    // for the visible page.
    const std::string linea = "     "
                              + imports::fLineaError("6", famdb::kRucUnsent, imports::kYaExiste);
    const std::string archivo = m_dir + "RPT/errores.prn";
    {
        markup::ReportWriter escritor;
        escritor.begin();
        // The line is written at x = 100, the same 100 added to the measured width below, at size
        // 8 and not bold.
        escritor.pGrabaPos(100, 970, linea, false, 8, 0);
        ASSERT_TRUE(files::writeBytesAtomic(archivo, escritor.fileBytes()));
    }
    // The pixel size 8 * 20 = 160 makes the font's advance come out in twips rather than pixels,
    // so finLinea is the line's right end in twips, measured from x = 100.
    QFont fuente(controls::mapFontFamily(QStringLiteral("Courier New")));
    fuente.setStyleHint(QFont::TypeWriter);
    fuente.setPixelSize(8 * 20);
    const double finLinea = 100
                            + QFontMetricsF(fuente).horizontalAdvance(
                                QString::fromStdString(linea));
    const int visible = 9240; // the page shows up to the vertical bar
    // Guards the premise: if the line already fit, the scrolling loop below would prove nothing.
    ASSERT_GT(finLinea, visible) << "the line fits without scrolling";

    frmPreview frm;
    frm.sRut = "errores.prn";
    porTeclado(frm, [&] {
        teclaEn(&frm, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), frm.HScroll1());
        // Presses Right until the visible span (bar value + 9240) reaches the line's end. The cap
        // of 400 presses ends the loop even if the bar stops moving.
        for (int i = 0; i < 400 && frm.HScroll1()->value() + visible < finLinea; ++i)
            teclaEn(&frm, Qt::Key_Right);
        EXPECT_LE(finLinea, frm.HScroll1()->value() + visible);
        EXPECT_EQ(frm.picPrevia(0)->x(), controls::twipsToPixels(-frm.HScroll1()->value()));
        teclaEn(&frm, Qt::Key_Escape);
    });
}

// RangoEnVigor puts pages 3 to 5 in force only for the enclosing block. The viewer then holds
// three pictures, but each page keeps its "of 7" numbering from the file.
TEST_F(ViewerTest, PageRangeInForceOnScreenAndOnPaper)
{
    {
        const printing::RangoEnVigor rango(3, 5);
        auto frm = preview("report_seven_pages.prn");
        ASSERT_EQ(frm->iTotHojas(), 3);
        EXPECT_EQ(frm->picPrevia(0)->page().items[0].text, "Página 3 de 7");
        EXPECT_EQ(frm->picPrevia(2)->page().items[0].text, "Página 5 de 7");

        // Imprimir prints exactly the range, with no empty sheet after it.
        frm->tlbPrevia_ButtonClick(4);
        EXPECT_EQ(frm->sObject, "IMPRIMIR");
        ASSERT_TRUE(m_printer.ended());
        const auto printed = sheets(m_printer);
        ASSERT_EQ(printed.size(), 3u);
        EXPECT_EQ(printed[0].front(), QStringLiteral("Página 3 de 7"));
        EXPECT_EQ(printed[2].front(), QStringLiteral("Página 5 de 7"));
    }
    // Once the block's RangoEnVigor is gone, the range is out of force again.
    EXPECT_FALSE(printing::rangoPaginas().gbRangoPaginas);

    // A direct print afterwards takes every page.
    printer::RecordingPrinter direct;
    frmPreview::impresoraPrueba = &direct;
    frmPreview frm;
    frm.pDesencripta("report_seven_pages.prn", "xx");
    EXPECT_EQ(direct.pageCount(), 7);
    // Each rectangle is four lines: left, right, top, bottom.
    const auto lines = direct.lines();
    // 28 lines are 7 rectangles of four lines each. lines[16] begins the fifth rectangle (16 / 4 =
    // 4, zero-based) on page 5: its left edge at x 290 from y 1620 to 1890. lines[19] is that
    // rectangle's bottom, at y 1890 from x 290 to 15200.
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[16].page, 5);
    EXPECT_EQ(std::tie(lines[16].x, lines[16].y, lines[16].x2, lines[16].y2),
              std::make_tuple(290, 1620, 290, 1890));
    EXPECT_EQ(std::tie(lines[19].x, lines[19].y, lines[19].x2, lines[19].y2),
              std::make_tuple(290, 1890, 15200, 1890));
}

TEST_F(ViewerTest, MissingFileAndNamesOutsideTheFolder)
{
    // A missing file, a relative name that climbs out of RPT, and an absolute path. Each is
    // refused with the same critical message, and the viewer is left with one empty page.
    for (const char *name : {"00000099.PRN", "../RPT/report_seven_pages.prn", "/etc/passwd"}) {
        msg::Script script;
        auto frm = preview(name);
        ASSERT_EQ(script.shown().size(), 1u) << name;
        EXPECT_EQ(script.shown()[0].text, "Archivo Físico del Reporte no Existe");
        EXPECT_EQ(script.shown()[0].title, "Error al Imprimir");
        EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
        EXPECT_EQ(frm->iTotHojas(), 1); // an empty first page
        EXPECT_TRUE(frm->picPrevia(0)->page().items.empty());
    }
    msg::Script script;
    frmPreview frm;
    // A direct print of a missing file prints nothing and never ends a job on the printer.
    frm.pDesencripta("00000099.PRN", "xx");
    EXPECT_EQ(m_printer.items().size(), 0u);
    EXPECT_FALSE(m_printer.ended());
}

TEST_F(ViewerTest, WithoutPrinterThePrintoutBecomesPdfBesideTheReport)
{
    // With a system printer present, output would go to that printer, so the PDF path can only be
    // checked on a machine without one.
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this machine has a printer";
    frmPreview::impresoraPrueba = nullptr;
    msg::Script script;
    frmPreview frm;
    frm.pDesencripta("report_seven_pages.prn", "xx");
    const std::string pdf = m_dir + "RPT/report_seven_pages.pdf";
    ASSERT_EQ(script.shown().size(), 1u);
    // The PDF sits beside the report, with the .prn extension replaced by .pdf, and the one
    // message names its full path. More than 1000 bytes is only a rough check that pages were
    // written.
    EXPECT_NE(script.shown()[0].text.find(pdf), std::string::npos) << script.shown()[0].text;
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

TEST_F(ViewerTest, BadLineEndsTheReadingWithTechnicalMessage)
{
    msg::Script script;
    auto frm = preview("report_bad_bold_on_page_two.prn");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, "Error");
    // The message must begin with the technical error line and end with the retry request. Reading
    // stops at the bad line, but the two pages already read stay in the viewer.
    EXPECT_EQ(script.shown()[0].text.rfind("Error tecnico: 13\n", 0), 0u);
    EXPECT_NE(script.shown()[0].text.find("\nIntente nuevamente por favor."), std::string::npos);
    // The pages read before the bad line stay.
    ASSERT_EQ(frm->iTotHojas(), 2);
    EXPECT_EQ(frm->picPrevia(1)->page().items.size(), 1u);
}

TEST_F(ViewerTest, OddLinesAndFirstPageColour)
{
    msg::Script script;
    // The odd lines still yield three records: the first is bold at size 8 and the second is not.
    // The first picture's background colour is checked as a raw value.
    auto frm = preview("report_odd_lines.prn");
    EXPECT_TRUE(script.shown().empty());
    ASSERT_EQ(frm->iTotHojas(), 1);
    const auto &items = frm->picPrevia(0)->page().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].bold);
    EXPECT_EQ(items[0].size, 8);
    EXPECT_FALSE(items[1].bold);
    EXPECT_EQ(frm->picPrevia(0)->BackColor(), 0x00FFFFFFu);
}

TEST_F(ViewerTest, OrientationTagsSplitTheSheets)
{
    frmPreview frm;
    // The recording printer's sheets and markup::layoutPrint on the same file must agree: three
    // sheets, of which only the middle one is landscape.
    frm.pDesencripta("report_landscape_after_break.prn", "xx");
    const auto printed = sheets(m_printer);
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[1].front(), QStringLiteral("apaisada"));
    const auto layout = markup::layoutPrint(
        *markup::readReportFile(m_dir + "RPT/report_landscape_after_break.prn"));
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_FALSE(layout[0].landscape);
    EXPECT_TRUE(layout[1].landscape);
    EXPECT_FALSE(layout[2].landscape);
}

// ---------------------------------------------------------------------------------------
// The page-range dialog

class PageRangeTest : public ::testing::Test {
protected:
    // A stand-in viewer that notes the range in force while it is open.
    struct Visor : PantallaPreview {
        // Keeps a reference to the fixture's m_log, so the fixture must outlive every Visor that
        // is built. ShowModal opens no window; it records sRut and the range in force at the
        // moment the viewer would open.
        explicit Visor(std::vector<std::tuple<std::string, bool, int, int>> &log) : m_log(log) {}
        void ShowModal() override
        {
            const printing::RangoPaginas &r = printing::rangoPaginas();
            m_log.emplace_back(sRut, r.gbRangoPaginas, r.giPagDesde, r.giPagHasta);
        }
        // Empty, so nothing from this fixture ever prints.
        void pDesencripta(const std::string &, const std::string &) override {}
        std::vector<std::tuple<std::string, bool, int, int>> &m_log;
    };

    void SetUp() override
    {
        test_support::application();
        // The factory captures this, so TearDown unregisters it; otherwise a later test could
        // build a Visor that logs into a destroyed fixture.
        pRegistraPreview([this] { return std::make_unique<Visor>(m_log); });
        m_dlg = std::make_unique<frmImpxPag>();
        // The dialog's message boxes reuse this window title as their own title. The total of 12
        // is the bound for the first page, and Tag carries the report name that the viewer
        // receives as sRut.
        m_dlg->setWindowTitle(QStringLiteral("Impresión de 12 páginas"));
        m_dlg->txtTotPaginas()->setText(QStringLiteral("12"));
        m_dlg->Tag = QStringLiteral("00000007.PRN");
    }
    void TearDown() override { pRegistraPreview(nullptr); }

    std::vector<std::tuple<std::string, bool, int, int>> m_log;
    std::unique_ptr<frmImpxPag> m_dlg;
};

TEST_F(PageRangeTest, NoticeAndLoad)
{
    // Placed and sized as designed, whatever the screen that opens it: (2040, 1665), and the
    // viewer at (75, 915). Its 5625 x 2880 are the outer size: the fixed dialog's caption and
    // borders leave 369 x 167.
    EXPECT_EQ(m_dlg->pos(), QPoint(136, 111));
    EXPECT_EQ(m_dlg->size(), QSize(369, 167));
    EXPECT_EQ(frmPreview().pos(), QPoint(5, 61));
    EXPECT_EQ(m_dlg->txtPagDesde()->text(), QStringLiteral("1"));
    EXPECT_TRUE(m_dlg->txtPagHasta()->text().isEmpty());
    const QStringList lines = m_dlg->Text1()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 6);
    // The 18 spaces leave a gap in the notice where the total box sits; the next test checks the
    // box lines up with that first line.
    EXPECT_EQ(lines[0], QStringLiteral("El reporte generado contiene") + QString(18, u' ')
                            + QStringLiteral("páginas. "));
    EXPECT_EQ(lines[5], QStringLiteral("Se recomienda imprimir en rangos no mayores a 10 "
                                       "páginas."));
    if (const QByteArray dir = qgetenv("VIEWER_SHOT_DIR"); !dir.isEmpty()) {
        m_dlg->show();
        QApplication::processEvents();
        m_dlg->grab().save(QString::fromUtf8(dir) + QStringLiteral("/page_range_dialog.png"));
        m_dlg->hide();
    }
}

TEST_F(PageRangeTest, ThePageTotalStandsOnTheNoticesFirstLine)
{
    m_dlg->show();
    QApplication::processEvents();
    QPlainTextEdit *aviso = m_dlg->Text1();
    // A cursor at the document start gives the first line's rectangle in viewport coordinates,
    // which is then mapped into dialog coordinates. The total box's cursor rectangle at position 0
    // is mapped the same way, and the two centres must agree within one pixel.
    const QRect linea = aviso->cursorRect(QTextCursor(aviso->document()))
                            .translated(aviso->viewport()->mapTo(m_dlg.get(), QPoint()));
    controls::TextBox *total = m_dlg->txtTotPaginas();
    total->setCursorPosition(0);
    const QRect cifra = total->inputMethodQuery(Qt::ImCursorRectangle)
                            .toRect()
                            .translated(total->mapTo(m_dlg.get(), QPoint()));
    EXPECT_NEAR(cifra.center().y(), linea.center().y(), 1)
        << "line " << linea.top() << "-" << linea.bottom() << ", total " << cifra.top() << "-"
        << cifra.bottom();
    m_dlg->hide();
}

TEST_F(PageRangeTest, ChecksInOrder)
{
    // The checks run in a fixed order, and the first that fails gives the note. 13 is refused
    // because the start exceeds the total of 12, while an end of 40 is accepted. "0.4" passes the
    // at-least-1 check yet opens at 0. 2.5 and 3.5 round to 2 and 4, half to even. Inner spaces
    // are dropped ("1 0" is 10), and 99999 is capped at 32767.
    const struct {
        const char *desde;
        const char *hasta;
        const char *message; // nullptr: the viewer opens
        int first;
        int last;
    } cases[] = {
        {"3", "5", nullptr, 3, 5},
        {"13", "14", "Página inicial no debe ser mayor a total de páginas del reporte.", 0, 0},
        {"0", "5", "Página inicial debe ser a partir de 1.", 0, 0},
        {"  ", "5", "Ingrese página de inicio.", 0, 0},
        {"3", "", "Ingrese página de Fin.", 0, 0},
        {"5", "4", "Página final no debe ser menor a la página inicial.", 0, 0},
        {"5", "40", nullptr, 5, 40},
        {"7", "7", nullptr, 7, 7},
        {"0.4", "3", nullptr, 0, 3},
        {"2.5", "3.5", nullptr, 2, 4},
        {"1 0", "1 1", nullptr, 10, 11},
        {"1", "99999", nullptr, 1, 32767},
    };
    for (const auto &c : cases) {
        m_log.clear();
        m_dlg->txtPagDesde()->setText(QString::fromUtf8(c.desde));
        m_dlg->txtPagHasta()->setText(QString::fromUtf8(c.hasta));
        msg::Script script;
        // The first action button validates and, if every check passes, opens the viewer once with
        // the range in force.
        m_dlg->cmdAccion(0)->click();
        if (c.message) {
            ASSERT_EQ(script.shown().size(), 1u) << c.desde;
            EXPECT_EQ(script.shown()[0].text, c.message);
            EXPECT_EQ(script.shown()[0].title, "Impresión de 12 páginas");
            EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
            EXPECT_TRUE(m_log.empty());
        } else {
            EXPECT_TRUE(script.shown().empty()) << c.desde;
            ASSERT_EQ(m_log.size(), 1u) << c.desde;
            EXPECT_EQ(m_log[0],
                      std::make_tuple(std::string("00000007.PRN"), true, c.first, c.last))
                << c.desde;
        }
        // Out of force once the viewer has closed; the values typed stay.
        EXPECT_FALSE(printing::rangoPaginas().gbRangoPaginas);
        EXPECT_EQ(m_dlg->txtPagDesde()->text(), QString::fromUtf8(c.desde));
    }
}

TEST_F(PageRangeTest, KeysAndEnter)
{
    m_dlg->show();
    m_dlg->txtPagDesde()->clear();
    m_dlg->txtPagDesde()->setFocus();
    // The box drops the letter and the minus sign but keeps digits and the space, so "1a -0"
    // becomes "1 0".
    QTest::keyClicks(m_dlg->txtPagDesde(), QStringLiteral("1a -0"));
    EXPECT_EQ(m_dlg->txtPagDesde()->text(), QStringLiteral("1 0"));

    // Enter in a page box presses Preliminar.
    m_dlg->txtPagDesde()->setText(QStringLiteral("2"));
    m_dlg->txtPagHasta()->setText(QStringLiteral("3"));
    // Enter in the end box opens the preview once and leaves the dialog open for another range.
    QTest::keyClick(m_dlg->txtPagHasta(), Qt::Key_Return);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_TRUE(m_dlg->isVisible());

    // Enter on Cancelar closes the dialog without a preview.
    m_dlg->cmdAccion(1)->setFocus();
    // The second action button, Cancelar, closes the dialog without logging a preview.
    QTest::keyClick(m_dlg->cmdAccion(1), Qt::Key_Return);
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_FALSE(m_dlg->isVisible());
}

// The dialog opens with the focus in "Desde", its preset "1" selected: the first page typed
// replaces it, Tab leads to "Hasta", and Enter previews the range typed.
TEST_F(PageRangeTest, TheRangeTypedByKeysAsTheDialogOpensIsTheRangePreviewed)
{
    msg::Script script;
    m_dlg->show();
    m_dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
    QApplication::processEvents();
    // The preset "1" is selected as the dialog opens, so typing 3 replaces it. Tab, 5 and Enter
    // then preview pages 3 to 5 with no note.
    ASSERT_EQ(QApplication::focusWidget(), m_dlg->txtPagDesde());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(m_log, (std::vector<std::tuple<std::string, bool, int, int>>{
                         {"00000007.PRN", true, 3, 5}}));
    m_dlg->hide();
}

// A note on the range leaves the keyboard in the box it asks for, its text selected, however
// Preliminar was pressed: the page typed next, and Enter, preview the range.
TEST_F(PageRangeTest, AfterARangeNoteThePageTypedGoesToTheBoxItAsksFor)
{
    // Each case runs twice, pressing Preliminar once with Alt+P and once with Enter. After the
    // note, the keyboard sits in the box named with its text selected, so one digit replaces that
    // text: "13" becomes 4, giving 4 to 14, and "4" in the end box becomes 6, giving 5 to 6.
    const struct {
        const char *desde;
        const char *hasta;
        const char *note;
        Qt::Key typed;
        int first;
        int last;
    } cases[] = {
        {"3", "", "Ingrese página de Fin.", Qt::Key_5, 3, 5},
        {"5", "4", "Página final no debe ser menor a la página inicial.", Qt::Key_6, 5, 6},
        {"", "5", "Ingrese página de inicio.", Qt::Key_2, 2, 5},
        {"13", "14", "Página inicial no debe ser mayor a total de páginas del reporte.", Qt::Key_4,
         4, 14},
    };
    m_dlg->show();
    m_dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
    for (const auto &c : cases) {
        for (const bool porTecla : {true, false}) {
            const std::string caso = std::string(c.note) + (porTecla ? " (Alt+P)" : " (Enter)");
            m_log.clear();
            m_dlg->txtPagDesde()->setText(QString::fromUtf8(c.desde));
            m_dlg->txtPagHasta()->setText(QString::fromUtf8(c.hasta));
            // The previous run left the keyboard elsewhere, so the start box gets it back before
            // each press.
            m_dlg->txtPagDesde()->setFocus(Qt::MouseFocusReason);
            msg::Script script;
            if (porTecla)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_EQ(script.shown().size(), 1u) << caso;
            EXPECT_EQ(script.shown()[0].text, c.note) << caso;
            QTest::keyClick(QApplication::focusWidget(), c.typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The count stays at one, so the corrected range opens the viewer without raising a
            // second note.
            EXPECT_EQ(script.shown().size(), 1u) << caso << ": a second note";
            EXPECT_EQ(m_log, (std::vector<std::tuple<std::string, bool, int, int>>{
                                 {"00000007.PRN", true, c.first, c.last}}))
                << caso;
        }
    }
    m_dlg->hide();
}

// ---------------------------------------------------------------------------------------
// The print chooser

class ChooserTest : public PrintoutTest {
protected:
    void SetUp() override
    {
        test_support::application();
        // The Qt application must exist before the base fixture builds anything with widgets.
        PrintoutTest::SetUp();
        // A return of the restricted user's taxpayer.
        db().Execute("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, efectivo,"
                     " cheque, rectifica, bcolibrad, nrocheque, estado)"
                     " VALUES (6, ?, '2003', '0863', '100', ' ', '0', ' ', ' ', 0)",
                     {dao::Value(famdb::kRucOtherUser)});
    }
    void TearDown() override
    {
        frmPreview::impresoraPrueba = nullptr;
        // Screens dispatched during a test are dropped before the base fixture tears down the
        // database beneath them.
        test_support::dropDispatchedScreens();
        PrintoutTest::TearDown();
    }

    static std::vector<std::string> rucs(FrmTipPrnR &frm)
    {
        // Reads the first column of each row, trimmed, so the padding in the grid cells does not
        // affect the comparison.
        std::vector<std::string> out;
        for (int r = 0; r < frm.Dta1()->rowCount(); ++r)
            out.push_back(frm.grdContrib()->Columns(0).CellValue(r).trimmed().toStdString());
        return out;
    }
};

TEST_F(ChooserTest, RestrictedUserSeesOnlyOwnTaxpayers)
{
    const struct {
        const char *user;
        bool historico;
        std::vector<std::string> rucs;
    } cases[] = {
        {famdb::kAdminUser, false, {famdb::kRucOtherUser, famdb::kRucUnsent}},
        {famdb::kOtherUser, false, {famdb::kRucOtherUser}},
        {famdb::kAdminUser, true, {famdb::kRucSent, famdb::kRucSent}},
        {famdb::kOtherUser, true, {}},
        {famdb::kGuestUser, false, {}},
    };
    // The administrator sees both current taxpayers and the sent taxpayer twice in history, one
    // row per sending. The other user sees only its own current return. The guest sees nothing,
    // and an empty list disables the grid. Column 7 is shown only in history, and button 2 closes
    // the chooser before the next case.
    for (const auto &c : cases) {
        app_state().gsUsuario = c.user;
        FrmTipPrnR frm;
        frm.bHistorico = c.historico;
        frm.show();
        EXPECT_EQ(rucs(frm), c.rucs) << c.user << " " << c.historico;
        EXPECT_EQ(frm.grdContrib()->isEnabled(), !c.rucs.empty());
        EXPECT_EQ(frm.windowTitle(), c.historico
                                         ? QStringLiteral("Imprimir Declaraciones Enviadas")
                                         : QStringLiteral("Imprimir Declaraciones"));
        EXPECT_EQ(frm.grdContrib()->Columns(7).Visible(), c.historico);
        frm.CmdImprimir_Click(2);
    }
}

TEST_F(ChooserTest, ContextOfTheChosenRow)
{
    FrmTipPrnR frm;
    frm.bHistorico = true;
    frm.show();
    frm.ChkAnexo()->setChecked(true);
    // The context comes from the first row of the history list, and the checked annex box sets
    // gbConAnexos.
    const auto c = frm.fContexto();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->gsRuc, famdb::kRucSent);
    EXPECT_EQ(c->gsPeriodo, "2003");
    EXPECT_EQ(c->gsFormulario, "0863");
    EXPECT_EQ(c->gsCorrel, famdb::kCorrelSecond); // the latest sending first
    EXPECT_TRUE(c->gbHistorico);
    EXPECT_TRUE(c->gbConAnexos);
    // The design's outer width; a fixed dialog's borders take 3 pixels a side.
    EXPECT_EQ(controls::widthTwips(&frm), 8985);
    // 8985 twips minus the 6 pixels of the fixed dialog's borders. The current-returns chooser
    // uses 7000 twips instead, and its maximum width is pinned to that width.
    EXPECT_EQ(frm.width(), controls::twipsToPixels(8985) - 6);
    frm.CmdImprimir_Click(2);

    // Current returns: the narrower chooser, its size fixed at that width.
    FrmTipPrnR actual;
    actual.show();
    EXPECT_EQ(actual.width(), controls::twipsToPixels(7000) - 6);
    EXPECT_EQ(actual.maximumWidth(), actual.width());
    const auto u = actual.fContexto();
    ASSERT_TRUE(u);
    // Current returns carry no sending number and no control value.
    EXPECT_TRUE(u->gsCorrel.empty());
    EXPECT_TRUE(u->gsControl.empty());
    actual.CmdImprimir_Click(2);
}

TEST_F(ChooserTest, LateActivationAfterSalirLeavesTheStatusBarClear)
{
    QWidget ventana;
    auto *barra = new controls::BarradeEstadoZRV(&ventana);
    // The status bar is found through MDIFrm, so the local window is registered here and
    // unregistered at the end, before it is destroyed.
    screen_state().MDIFrm = &ventana;
    {
        FrmTipPrnR frm;
        frm.show();
        ASSERT_GT(frm.Dta1()->rowCount(), 0);
        EXPECT_FALSE(barra->numdoc().isEmpty());
        // Button 2 leaves the chooser and empties the status bar's document number.
        frm.CmdImprimir_Click(2);
        EXPECT_TRUE(barra->numdoc().isEmpty());
        // The window system may still hand the closed list its activation back.
        frm.Form_Activate();
        EXPECT_TRUE(barra->numdoc().isEmpty());
        EXPECT_EQ(frm.Dta1()->rowCount(), 0);
    }
    screen_state().MDIFrm = nullptr;
}

TEST_F(ChooserTest, ImprimirPrintsTheWholeNewReport)
{
    // Registers the real print path, so button 1 writes and registers a new report file instead of
    // only opening a viewer.
    pRegistraImpresion();
    printer::RecordingPrinter impresora;
    frmPreview::impresoraPrueba = &impresora;
    {
        // A range left over from a preview does not reach a direct print.
        printing::rangoPaginas() = {2, 2, false};
        FrmTipPrnR frm;
        frm.show();
        msg::Script script;
        frm.CmdImprimir_Click(1);
        EXPECT_TRUE(script.shown().empty());
        frm.CmdImprimir_Click(2);
    }
    EXPECT_TRUE(impresora.ended());
    const auto written = markup::readReportFile(m_dir + "RPT/00000001.PRN");
    ASSERT_TRUE(written);
    EXPECT_GE(impresora.pageCount(), 4);
    // The sheets printed equal the sheets that layoutPrint gives for the file written, and there
    // are at least four.
    EXPECT_EQ(impresora.pageCount(), int(markup::layoutPrint(*written).size()));
    // Each press registers a new report file.
    auto rs = db().OpenRecordset("SELECT count(*) FROM SPOOL WHERE CodRep='RPJ010'");
    // Exactly one SPOOL row for this report code means one press registered one report.
    EXPECT_EQ(rs->field(0).toInt(), 1);
    EXPECT_TRUE(files::fileExists(m_dir + "RPT/00000001.PRN"));

    // Screenshot of the printed return in the viewer, when asked for.
    if (const QByteArray dir = qgetenv("VIEWER_SHOT_DIR"); !dir.isEmpty()) {
        // Loaded and shown from the written file, then grabbed twice: once at the top-left and
        // once scrolled right and down.
        frmPreview frm;
        frm.sRut = "00000001.PRN";
        frm.Form_Load();
        frm.show();
        QApplication::processEvents();
        frm.grab().save(QString::fromUtf8(dir) + QStringLiteral("/viewer_printed_return.png"));
        frm.HScroll1()->setValue(4000);
        frm.vsbPic(0)->setValue(2400);
        QApplication::processEvents();
        frm.grab().save(QString::fromUtf8(dir)
                        + QStringLiteral("/viewer_printed_return_scrolled.png"));
    }
}

// ---------------------------------------------------------------------------------------
// Paper orientation on paper

TEST_F(ViewerTest, LandscapeTagAfterABreakPrintsThatSheetLandscape)
{
    frmPreview frm;
    frm.pDesencripta("report_landscape_after_break.prn", "xx");
    ASSERT_TRUE(m_printer.ended());
    const auto printed = sheets(m_printer);
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[1].front(), QStringLiteral("apaisada"));
    // Orientation is recorded per sheet, 1-based. Only the sheet after the break is landscape, and
    // the printer is back in portrait once the job ends.
    EXPECT_EQ(m_printer.pageOrientation(1), printer::Orientation::Portrait);
    EXPECT_EQ(m_printer.pageOrientation(2), printer::Orientation::Landscape);
    EXPECT_EQ(m_printer.pageOrientation(3), printer::Orientation::Portrait);
    // After the job the printer is in portrait again.
    EXPECT_EQ(m_printer.orientation(), printer::Orientation::Portrait);
}

TEST_F(ViewerTest, LandscapeSheetAloneInTheRangeBeginsTheJobLandscape)
{
    // With only page 2 in force, the single sheet printed is the landscape one, so the job begins
    // in landscape and still ends in portrait.
    const printing::RangoEnVigor rango(2, 2);
    frmPreview frm;
    frm.pDesencripta("report_landscape_after_break.prn", "xx");
    ASSERT_EQ(m_printer.pageCount(), 1);
    ASSERT_EQ(m_printer.texts().size(), 1u);
    EXPECT_EQ(m_printer.texts()[0].text, QStringLiteral("apaisada"));
    EXPECT_EQ(m_printer.pageOrientation(1), printer::Orientation::Landscape);
    EXPECT_EQ(m_printer.orientation(), printer::Orientation::Portrait);
}

TEST_F(ViewerTest, FailingJobStillLeavesThePrinterInPortrait)
{
    // Fails on the text of the landscape sheet, after its orientation was set.
    struct Fails : printer::RecordingPrinter {
        void printText(int x, int y, const QString &text) override
        {
            // Fails on the landscape sheet's text, which is printed only after that sheet's
            // orientation is set, so the test can show the orientation is restored even on
            // failure.
            if (text == QStringLiteral("apaisada"))
                failWith(printer::errCancelled, "cancelada");
            RecordingPrinter::printText(x, y, text);
        }
    } fails;
    frmPreview::impresoraPrueba = &fails;
    msg::Script script;
    frmPreview frm;
    frm.pDesencripta("report_landscape_after_break.prn", "xx");
    // The job never ends, sheet 2 stayed landscape, the printer is back in portrait, and one
    // message reports the failure.
    EXPECT_FALSE(fails.ended());
    EXPECT_EQ(fails.pageOrientation(2), printer::Orientation::Landscape);
    EXPECT_EQ(fails.orientation(), printer::Orientation::Portrait);
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(ViewerTest, WithoutPrinterThePdfHasTheLandscapeSheet)
{
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this machine has a printer";
    frmPreview::impresoraPrueba = nullptr;
    msg::Script script;
    frmPreview frm;
    frm.pDesencripta("report_landscape_after_break.prn", "xx");
    const std::string pdf = m_dir + "RPT/report_landscape_after_break.pdf";
    ASSERT_EQ(script.shown().size(), 1u);
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte of the PDF to one character, so the binary file can be searched with
    // a regular expression.
    const QString bytes = QString::fromLatin1(file.readAll());
    // Each page's width and height in points, in the order of the pages.
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
    std::vector<bool> landscape;
    for (auto it = box.globalMatch(bytes); it.hasNext();) {
        const auto m = it.next();
        // A MediaBox wider than it is tall marks a landscape page: the result must be portrait,
        // landscape, portrait.
        landscape.push_back(m.captured(1).toDouble() > m.captured(2).toDouble());
    }
    EXPECT_EQ(landscape, (std::vector<bool>{false, true, false}));
}

} // namespace
