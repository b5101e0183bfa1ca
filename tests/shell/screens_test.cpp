// The shell's screens on the demo family: look-ups, location picker, inconsistencies dialog
// and its printout, About box and the main window's commands.

#include "family_fixture.h"

#include "platform/controls/barradeestadozrv.h"
#include "platform/controls/combo.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/ubigeozrv.h"
#include "platform/controls/screen_compat.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/printer/printer.h"
#include "shell/app_state.h"
#include "shell/frmacercade.h"
#include "shell/frmconsfac.h"
#include "shell/frmconsist.h"
#include "shell/frmconsultas.h"
#include "shell/frmubigeo.h"
#include "shell/mdifrm.h"
#include "shell/shared_helpers.h"
#include "tests/support/comma_locale.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Path of a named file inside the folder given by SHELL_TEST_FIXTURES.
std::string fixture(const char *name)
{
    return std::string(SHELL_TEST_FIXTURES) + "/" + name;
}

// Takes the first two columns of every row in the grid's data control, trimmed, so that cell
// padding does not matter. The grid must have a data source.
std::vector<std::pair<QString, QString>> rowsOf(const controls::DBGrid &grid)
{
    std::vector<std::pair<QString, QString>> rows;
    const controls::DataControl *data = grid.DataSource();
    for (int r = 0; r < data->rowCount(); ++r)
        rows.emplace_back(grid.Columns(0).CellText(r).trimmed(),
                          grid.Columns(1).CellText(r).trimmed());
    return rows;
}

using Rows = std::vector<std::pair<QString, QString>>;

// Runs `open`, which shows a modal screen, and closes that screen as soon as it is up;
// returns its object name.
QString openAndClose(const std::function<void()> &open)
{
    QString shown;
    // A zero-delay timer fires only once an event loop runs, here the modal loop that open()
    // enters. It is set before open() for that reason. If no modal dialog is up by then, the
    // result stays empty.
    QTimer::singleShot(0, [&shown] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = dialog->objectName();
            // done(0) ends the modal loop, so open() returns to the test.
            dialog->done(0);
        }
    });
    open();
    return shown;
}

// ---- Look-ups -------------------------------------------------------------------------

using LookupTest = FamilyTest;

TEST_F(LookupTest, EachOptionListsItsRowsInItsOrder)
{
    struct Case {
        int opcion;
        const char *caption;
        QString col0;
        QString col1;
        Rows first;
        int count;
    };
    const Case cases[] = {
        {1,
         "Bancos",
         "Código",
         "Descripción",
         {{"01", "BANCO CENTRAL ANDINO"},
          {"02", "BANCO DEL PACIFICO SUR"},
          {"03", "BANCO INTERAMERICANO DEL NORTE"}},
         5},
        {2,
         "Paises",
         "Código",
         "Descripción",
         {{"9023", "ALEMANIA"}, {"9101", "ARGENTINA"}, {"9105", "BOLIVIA"}},
         12},
        {3,
         "UIT",
         "Periodo",
         "Valor",
         {{"20040101", "3200"}, {"20030101", "3100"}, {"20020101", "3100"}},
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // FrmConsultas reads giOpcion when it is built, so the option must be set before the
        // constructor.
        app_state().giOpcion = c.opcion;
        FrmConsultas frm;
        EXPECT_EQ(frm.windowTitle(), c.caption);
        EXPECT_EQ(frm.grdConsulta()->Columns(0).Caption(), c.col0);
        EXPECT_EQ(frm.grdConsulta()->Columns(1).Caption(), c.col1);
        EXPECT_EQ(controls::widthTwips(&frm), 7065);
        EXPECT_EQ(controls::heightTwips(&frm), 4140);
        const Rows rows = rowsOf(*frm.grdConsulta());
        // The count pins the whole table and the first three rows pin its order. UIT periods come
        // newest first.
        ASSERT_EQ(int(rows.size()), c.count);
        EXPECT_EQ(Rows(rows.begin(), rows.begin() + 3), c.first);
        EXPECT_TRUE(frm.grdConsulta()->isEnabled());
        // The first row starts out as the current one.
        EXPECT_EQ(frm.dtaConsulta()->currentRow(), 0);
    }
}

TEST_F(LookupTest, CountriesAreSortedByNameAndAccentsSurvive)
{
    app_state().giOpcion = 2;
    FrmConsultas frm;
    const Rows rows = rowsOf(*frm.grdConsulta());
    // Each country name sorts at or before the next one.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(rows[i - 1].second, rows[i].second);
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::pair<QString, QString>("9245", "ESPAÑA")),
              rows.end());
}

TEST_F(LookupTest, BanksLeaveOutThePlaceholderEvenWithBlanksAround)
{
    clearParam("004");
    // Blanks around the "00" key do not stop it being treated as the placeholder, so only bank 07
    // is listed.
    addParam("004", " 00 ", "NINGUNO");
    addParam("004", "07", "BANCO DE PRUEBA");
    app_state().giOpcion = 1;
    FrmConsultas frm;
    EXPECT_EQ(rowsOf(*frm.grdConsulta()), (Rows{{"07", "BANCO DE PRUEBA"}}));
}

TEST_F(LookupTest, AnEmptyTableShowsAnEmptyDisabledGrid)
{
    clearParam("004");
    app_state().giOpcion = 1;
    FrmConsultas bancos;
    EXPECT_TRUE(rowsOf(*bancos.grdConsulta()).empty());
    // With no rows the grid is disabled.
    EXPECT_FALSE(bancos.grdConsulta()->isEnabled());

    clearParam("975");
    addParam("975", "200412", "160.000000"); // another year only
    // The only 975 row lies outside the year that FrmConsFac shows, so the grid is empty and
    // disabled.
    FrmConsFac factores;
    EXPECT_TRUE(rowsOf(*factores.grdFactores()).empty());
    EXPECT_FALSE(factores.grdFactores()->isEnabled());
}

// The UIT is read as a number from its text: a Spanish desktop's decimal comma must not show.
TEST_F(LookupTest, UitKeepsThePointUnderTheDesktopsDecimalComma)
{
    // The row is added before the comma locale is taken. The test skips if that locale cannot be
    // held.
    addParam("404", "20050101", "3200.5");
    const test_support::CommaDecimalLocale spanish;
    if (!spanish.held())
        GTEST_SKIP() << test_support::CommaDecimalLocale::kMissing;
    app_state().giOpcion = 3;
    FrmConsultas uit;
    ASSERT_FALSE(rowsOf(*uit.grdConsulta()).empty());
    // The newest period comes first, with its value written with a point.
    EXPECT_EQ(rowsOf(*uit.grdConsulta()).front(),
              (std::pair<QString, QString>("20050101", "3200.5")));
}

TEST_F(LookupTest, PriceIndexListsTheMonthsOfTheTaxYear)
{
    FrmConsFac frm;
    EXPECT_EQ(frm.windowTitle(), "Número Indice Base 1994");
    EXPECT_EQ(frm.grdFactores()->Columns(0).Caption(), "Mes");
    EXPECT_EQ(frm.grdFactores()->Columns(1).Caption(), "Número Indice");
    const Rows rows = rowsOf(*frm.grdFactores());
    ASSERT_EQ(rows.size(), 12u);
    // Twelve months in order, the first and last with their index to six decimals.
    EXPECT_EQ(rows.front(), (std::pair<QString, QString>("012003", "154.161062")));
    EXPECT_EQ(rows.back(), (std::pair<QString, QString>("122003", "157.506072")));
    EXPECT_TRUE(frm.grdFactores()->isEnabled());
}

TEST_F(LookupTest, SalirClosesAndReleasesTheRows)
{
    app_state().giOpcion = 1;
    FrmConsultas frm;
    frm.cmdSalir()->click();
    // Salir releases the data control's recordset and accepts the dialog.
    EXPECT_EQ(frm.dtaConsulta()->Recordset(), nullptr);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
}

// The look-ups have the fixed frame of the other dialogs: the same caption buttons, a size
// that stays, and a maximise asked for from outside undone.
TEST_F(LookupTest, TheLookUpsHaveTheFixedFrameOfTheOtherDialogs)
{
    // The About box is the model whose window flags every look-up must match.
    const frmAcercade otro;
    const auto consulta = [](int opcion) {
        // Each factory sets giOpcion right before building, because FrmConsultas reads it in its
        // constructor.
        return [opcion]() -> std::unique_ptr<QDialog> {
            app_state().giOpcion = opcion;
            return std::make_unique<FrmConsultas>();
        };
    };
    const struct {
        const char *what;
        std::function<std::unique_ptr<QDialog>()> make;
    } cases[] = {
        {"Bancos", consulta(1)},
        {"Paises", consulta(2)},
        {"UIT", consulta(3)},
        {"Número Indice Base 1994", [] { return std::make_unique<FrmConsFac>(); }},
        {"Ubigeo Zona 1",
         []() -> std::unique_ptr<QDialog> {
             // The location picker reads its zone when it is built, so the zone is set first.
             app_state().gsModoUbigeo = "1";
             return std::make_unique<frmUbigeo>();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QDialog> w = c.make();
        EXPECT_EQ(w->windowFlags(), otro.windowFlags());
        // Shown and given one event round, so that the size measured is the one the layout settled
        // on.
        w->show();
        QApplication::processEvents();
        const QSize size = w->size();
        // Minimum and maximum both equal to the shown size is what fixes the size.
        EXPECT_EQ(w->minimumSize(), size);
        EXPECT_EQ(w->maximumSize(), size);
        w->setWindowState(Qt::WindowMaximized);
        // Several event rounds let a state change and resize from the maximise request arrive
        // before the check.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(w->size(), size);
        // Hidden before the dialog is destroyed at the end of the iteration.
        w->hide();
    }
}

// ---- Location picker ------------------------------------------------------------------

class UbigeoTest : public FamilyTest {
protected:
    void SetUp() override
    {
        FamilyTest::SetUp();
        // gsUbigeo and gsModoUbigeo are process-wide, so a code or zone left by an earlier test
        // would change what the picker starts with.
        app_state().gsUbigeo.clear();
        app_state().gsModoUbigeo.clear();
    }

    // Picks the first entry that contains the name, since entries hold more than the bare name.
    // The tests call it for department, then province, then district.
    static void choose(controls::Combo *combo, const QString &name)
    {
        for (int i = 0; i < combo->ListCount(); ++i) {
            if (combo->List(i).contains(name)) {
                combo->setListIndex(i);
                return;
            }
        }
        // A missing entry fails the test but returns normally, and later steps act on whatever is
        // selected.
        ADD_FAILURE() << "no entry " << name.toStdString();
    }
};

TEST_F(UbigeoTest, AceptarReturnsTheChosenCode)
{
    frmUbigeo frm;
    controls::UbigeoZRV *u = frm.UbigeoZRV1();
    choose(u->cboDepartamento(), "LIMA");
    choose(u->cboProvincia(), "LIMA");
    choose(u->cboDistrito(), "MIRAFLORES");
    msg::Script script;
    // cmdAccion(0) is Aceptar. With all three levels chosen it shows no message, stores the
    // six-digit code and accepts.
    frm.cmdAccion(0)->click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(app_state().gsUbigeo, "150122");
    EXPECT_EQ(frm.result(), QDialog::Accepted);
}

TEST_F(UbigeoTest, APresetCodeIsReturnedUnchanged)
{
    app_state().gsUbigeo = "160101";
    frmUbigeo frm;
    // A preset code is loaded into the control as it is, and Aceptar hands it back unchanged.
    EXPECT_EQ(frm.UbigeoZRV1()->codigoubigeo(), "160101");
    frm.cmdAccion(0)->click();
    EXPECT_EQ(app_state().gsUbigeo, "160101");
}

TEST_F(UbigeoTest, AceptarWithoutACodeStaysOpenAndEmptiesTheCode)
{
    app_state().gsUbigeo = "";
    frmUbigeo frm;
    // The error message takes the dialog's caption as its title, so a caption is set that the test
    // can compare against.
    frm.setWindowTitle("Ubigeo Zona 1");
    frm.show();
    msg::Script script;
    frm.cmdAccion(0)->click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, fMensajeError(39));
    EXPECT_EQ(script.shown()[0].text,
              "Debe seleccionar el departamento, la provincia y el distrito.");
    EXPECT_EQ(script.shown()[0].title, "Ubigeo Zona 1");
    EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_TRUE(frm.isVisible());
    // cmdAccion(1) closes the picker, and the empty code stays empty.
    frm.cmdAccion(1)->click();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(app_state().gsUbigeo, "");
}

TEST_F(UbigeoTest, CancelarKeepsAnEarlierCode)
{
    app_state().gsUbigeo = "150131";
    frmUbigeo frm;
    choose(frm.UbigeoZRV1()->cboDepartamento(), "CUSCO");
    // Choosing another department and then cancelling leaves the earlier code untouched and
    // rejects the dialog.
    frm.cmdAccion(1)->click();
    EXPECT_EQ(app_state().gsUbigeo, "150131");
    EXPECT_EQ(frm.result(), QDialog::Rejected);
}

TEST_F(UbigeoTest, AZoneRestrictsTheChoiceToItsDistricts)
{
    // The demo's districts: Iquitos in Amazon zone 1, Moyobamba in zone 2, Calleria in Amazon
    // and frontier zone 1.
    const struct {
        const char *zona;
        const char *mascara;
        QStringList departamentos;
        const char *departamento;
        const char *provincia;
        const char *distrito;
        const char *codigo;
    } cases[] = {
        {"1", "1000000000", {"LORETO", "UCAYALI"}, "LORETO", "MAYNAS", "IQUITOS", "160101"},
        {"1",
         "1000000000",
         {"LORETO", "UCAYALI"},
         "UCAYALI",
         "CORONEL PORTILLO",
         "CALLERIA",
         "250101"},
        {"2", "0100000000", {"SAN MARTIN"}, "SAN MARTIN", "MOYOBAMBA", "MOYOBAMBA", "220101"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zona) + " " + c.distrito);
        app_state().gsModoUbigeo = c.zona;
        app_state().gsUbigeo.clear();
        frmUbigeo frm;
        controls::UbigeoZRV *u = frm.UbigeoZRV1();
        // The zone number puts a 1 at that place of a ten-character mask: zone 1 at the first
        // character, zone 2 at the second. The same mask is set for Amazon and frontier.
        EXPECT_EQ(u->regionamazonia(), c.mascara);
        EXPECT_EQ(u->zonafrontera(), c.mascara);
        EXPECT_EQ(u->selamazonia(), "A");
        EXPECT_EQ(u->selfrontera(), "A");
        QStringList departamentos;
        for (int i = 0; i < u->cboDepartamento()->ListCount(); ++i)
            departamentos << u->cboDepartamento()->List(i).trimmed();
        // Only the departments that have districts in the zone are listed.
        EXPECT_EQ(departamentos, c.departamentos);
        choose(u->cboDepartamento(), c.departamento);
        choose(u->cboProvincia(), c.provincia);
        choose(u->cboDistrito(), c.distrito);
        msg::Script script;
        frm.cmdAccion(0)->click();
        EXPECT_TRUE(script.shown().empty());
        EXPECT_EQ(app_state().gsUbigeo, c.codigo);
        EXPECT_EQ(frm.result(), QDialog::Accepted);
    }
}

// ---- Inconsistencies dialog and printout ---------------------------------------------

class ConsistTest : public FamilyTest {
protected:
    void SetUp() override
    {
        FamilyTest::SetUp();
        // gsAcepta is cleared so that only Aceptar can set it, and reports go to an RPT folder
        // inside the test folder.
        app_state().gsAcepta.clear();
        app_state().gsRutaRpt = m_dir + "RPT";
    }

    // Mens.txt of n numbered lines.
    void writeLines(int n)
    {
        // Each line ends in CRLF, and n = 0 writes an empty file.
        std::string text;
        for (int i = 1; i <= n; ++i)
            text += "Inconsistencia " + std::to_string(i) + "\r\n";
        app_state().gsArchivo = m_dir + "Mens.txt";
        ASSERT_TRUE(files::writeTextAtomic(app_state().gsArchivo, text));
    }

    // Texts of the numbered lines, with their page and y.
    struct Placed {
        int page;
        int y;
        QString text;
    };
    // Numbered lines are the texts at x 400 with y from 1000 on. The date and time also sit at x
    // 400 but at y 300 and 570, so they are left out.
    static std::vector<Placed> numbered(const printer::RecordingPrinter &p)
    {
        std::vector<Placed> out;
        for (const auto &t : p.texts()) {
            if (t.x == 400 && t.y >= 1000)
                out.push_back({t.page, t.y, t.text});
        }
        return out;
    }
    // First text that starts with the total's label, or null when none was printed.
    static const printer::RecordingPrinter::Item *closing(const printer::RecordingPrinter &p)
    {
        for (const auto &t : p.texts()) {
            if (t.text.startsWith(" Inconsistencias Detectadas : "))
                return &t;
        }
        return nullptr;
    }
};

TEST_F(ConsistTest, ShowsTheFileAndAceptarSetsTheAcknowledgement)
{
    app_state().gsArchivo = fixture("mens_200_lines_accents.txt");
    FrmConsist frm;
    EXPECT_EQ(frm.windowTitle(), "Inconsistencias detectadas");
    const QString shown = frm.TxtPreliminar()->toPlainText();
    EXPECT_EQ(frm.TxtPreliminar()->document()->blockCount(), 201); // 200 lines, final break
    EXPECT_TRUE(shown.startsWith("Casilla 101: la información del año no coincide con la "
                                 "declaración (señal 1)."));
    EXPECT_TRUE(frm.TxtPreliminar()->isReadOnly());
    // gsAcepta stays empty until Aceptar sets it to "A".
    EXPECT_TRUE(app_state().gsAcepta.empty());
    frm.cmdAceptar()->click();
    EXPECT_EQ(app_state().gsAcepta, "A");
    EXPECT_EQ(frm.result(), QDialog::Accepted);
}

TEST_F(ConsistTest, OnlyAceptarClosesTheDialog)
{
    // A close from the window system (Alt+F4) or Esc leaves the list open and unacknowledged,
    // so that Validar never goes on to say there was nothing to fix.
    app_state().gsArchivo = fixture("mens_3_lines.txt");
    FrmConsist frm;
    frm.show();
    QCloseEvent cierre;
    // A close event sent to the window handle and an Esc key both reach the dialog. Processing
    // events lets any deferred close run before the check that the dialog is still open.
    QCoreApplication::sendEvent(frm.windowHandle(), &cierre);
    QTest::keyClick(&frm, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frm.isVisible());
    EXPECT_TRUE(app_state().gsAcepta.empty());
    frm.cmdAceptar()->click();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(app_state().gsAcepta, "A");
}

// A fixed dialog as the others: neither the window manager nor the program makes it larger
// than its design (it would grow past the main window).
TEST_F(ConsistTest, TheDialogKeepsItsSize)
{
    app_state().gsArchivo = fixture("mens_3_lines.txt");
    FrmConsist frm;
    frm.show();
    const QSize design = frm.size();
    EXPECT_EQ(frm.minimumSize(), design);
    EXPECT_EQ(frm.maximumSize(), design);
    // Minimum and maximum both equal to the design size refuse the 900 by 700 resize.
    frm.resize(900, 700);
    EXPECT_EQ(frm.size(), design);
    frm.cmdAceptar()->click();
}

TEST_F(ConsistTest, AMissingFileIsTheCallersError)
{
    app_state().gsArchivo = m_dir + "no_existe.txt";
    // The constructor throws for a missing file instead of opening empty.
    EXPECT_THROW(FrmConsist frm, std::runtime_error);
}

TEST_F(ConsistTest, ThreeLinesPrintAtThePositionsOfTheLayout)
{
    app_state().gsArchivo = fixture("mens_3_lines.txt");
    // RecordingPrinter keeps every text and line with its page, position and font instead of
    // printing.
    printer::RecordingPrinter p;
    pImprimeInconsistencias(p);
    ASSERT_TRUE(p.ended());
    EXPECT_EQ(p.pageCount(), 1);

    const auto texts = p.texts();
    // Eight texts: four heading texts, three numbered lines and the closing total.
    ASSERT_EQ(texts.size(), 8u);
    // Heading, bold, size 8.
    EXPECT_EQ(std::tuple(texts[0].x, texts[0].y), std::tuple(400, 300)); // date
    EXPECT_EQ(texts[1].text, "INCONSISTENCIAS DETECTADAS ");
    EXPECT_EQ(std::tuple(texts[1].x, texts[1].y), std::tuple(4500, 300));
    EXPECT_EQ(std::tuple(texts[2].x, texts[2].y), std::tuple(400, 570)); // time
    // dd/mm/yyyy and hh:mm:ss whatever the locale.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"))
                    .match(texts[0].text)
                    .hasMatch())
        << texts[0].text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(texts[2].text)
                    .hasMatch())
        << texts[2].text.toStdString();
    EXPECT_EQ(texts[3].text, "DECLARACION PAGO ANUAL IMPUESTO A LA RENTA 3RA. CAT. 2003");
    EXPECT_EQ(std::tuple(texts[3].x, texts[3].y), std::tuple(3500, 570));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(texts[i].bold);
        EXPECT_EQ(texts[i].points, 8);
        EXPECT_EQ(texts[i].family.toLower(), "courier new");
    }
    const auto lines = numbered(p);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, " 1. El número de RUC no es válido.");
    EXPECT_EQ(lines[0].y, 1000);
    // Lines are 270 apart, starting at y 1000.
    EXPECT_EQ(lines[1].y, 1270);
    EXPECT_EQ(lines[2].text, " 3. Falta el código de ubigeo.");
    EXPECT_EQ(lines[2].y, 1540);
    // texts[4], the first numbered line, is not bold.
    EXPECT_FALSE(texts[4].bold);

    const auto *c = closing(p);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text, " Inconsistencias Detectadas :  3");
    // The total follows the last line at 1000 + 3 × 270 = 1810, indented to x 500.
    EXPECT_EQ(std::tuple(c->x, c->y), std::tuple(500, 1810));

    const auto frame = p.lines();
    ASSERT_EQ(frame.size(), 4u);
    // Left and right rules at x 300 and 10000, top at 720. The bottom is 2080, one line below the
    // total.
    const std::vector<std::array<int, 4>> expected = {{300, 720, 300, 2080},
                                                      {10000, 720, 10000, 2080},
                                                      {300, 720, 10000, 720},
                                                      {300, 2080, 10000, 2080}};
    for (size_t i = 0; i < frame.size(); ++i) {
        EXPECT_EQ((std::array<int, 4>{frame[i].x, frame[i].y, frame[i].x2, frame[i].y2}),
                  expected[i]);
        EXPECT_EQ(frame[i].width, 1);
    }
}

TEST_F(ConsistTest, LongFilesBreakThePageWheneverItIsFull)
{
    struct Case {
        int lines;
        int pages;
        int lastPageLines; // lines on the last page; the closing line follows them
    };
    for (const Case c : {Case{0, 1, 0}, Case{40, 1, 40}, Case{41, 2, 1}, Case{100, 3, 20}}) {
        SCOPED_TRACE(c.lines);
        writeLines(c.lines);
        printer::RecordingPrinter p;
        pImprimeInconsistencias(p);
        ASSERT_TRUE(p.ended());
        EXPECT_EQ(p.pageCount(), c.pages);

        const auto lines = numbered(p);
        ASSERT_EQ(int(lines.size()), c.lines); // every line printed, once, in order
        for (int n = 1; n <= c.lines; ++n) {
            const auto &l = lines[size_t(n - 1)];
            EXPECT_EQ(l.text, QStringLiteral(" %1. Inconsistencia %1").arg(n));
            EXPECT_EQ(l.page, (n - 1) / 40 + 1);
            EXPECT_EQ(l.y, 1000 + ((n - 1) % 40) * 270);
        }
        const int k = c.lastPageLines;
        const auto *cl = closing(p);
        ASSERT_NE(cl, nullptr);
        EXPECT_EQ(cl->text, QStringLiteral(" Inconsistencias Detectadas :  %1").arg(c.lines));
        EXPECT_EQ(cl->page, c.pages);
        // After k lines on the last page the total sits at 1000 + k × 270, which is 6400 for k =
        // 20.
        EXPECT_EQ(cl->y, 1000 + k * 270);
        const auto frame = p.lines();
        ASSERT_EQ(frame.size(), 4u);
        EXPECT_EQ(frame[0].page, c.pages);
        // The first frame line is on the last page, and its bottom is one line below the total:
        // 1270 + k × 270.
        EXPECT_EQ(std::tuple(frame[0].y, frame[0].y2), std::tuple(720, 1270 + k * 270));
    }
}

TEST_F(ConsistTest, PrintingFailuresAreToldUnderImpresion)
{
    struct Case {
        int number;
        const char *text;
    };
    // Three failure numbers map to fixed texts. 1004 is shown as Error Técnico, with its number in
    // parentheses and the printer's own message.
    const Case cases[] = {
        {482, "No existe una impresora seleccionada.Verifique."},
        {20545, "La Impresión ha sido Cancelada."},
        {380, "No Existe Información a Imprimir.Verifique."},
        {1004, "Error Técnico : ( 1004) papel atascado"},
    };
    app_state().gsArchivo = fixture("mens_3_lines.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        printer::RecordingPrinter p;
        p.failWith(c.number, "papel atascado");
        msg::Script script;
        pImprimeInconsistencias(p);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.text);
        EXPECT_EQ(script.shown()[0].title, "Impresión");
        EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
        // After a failure the printout is left unended and the mouse pointer is back to the
        // default.
        EXPECT_FALSE(p.ended());
        EXPECT_EQ(controls::mousePointer(), controls::MousePointer::Default);
    }
}

TEST_F(ConsistTest, ImprimirPrintsAgainEachTimeAndLeavesTheDialogOpen)
{
    app_state().gsArchivo = fixture("mens_3_lines.txt");
    FrmConsist frm;
    frm.show();
    for (int i = 0; i < 2; ++i) {
        printer::RecordingPrinter p;
        // A fresh printer is set before each click, so each printout is checked on its own.
        frm.setImpresora(&p);
        frm.cmdImprimir()->click();
        EXPECT_TRUE(p.ended());
        EXPECT_EQ(numbered(p).size(), 3u);
    }
    // Printing neither closes the dialog nor counts as the acknowledgement.
    EXPECT_TRUE(frm.isVisible());
    EXPECT_TRUE(app_state().gsAcepta.empty());
}

TEST_F(ConsistTest, WithoutAPrinterThePrintoutGoesToAPdfInTheReportFolder)
{
    // Skipped where a system printer exists, since the PDF route is taken only without one.
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    writeLines(3);
    msg::Script script;
    pImprimeInconsistencias();
    const std::string pdf = m_dir + "RPT/Mens.pdf";
    EXPECT_TRUE(std::filesystem::exists(pdf));
    ASSERT_EQ(script.shown().size(), 1u);
    // Mens.pdf lands in gsRutaRpt, and the one message names its path.
    EXPECT_NE(script.shown()[0].text.find(pdf), std::string::npos);
}

// ---- About box ------------------------------------------------------------------------

TEST(About, ShowsTheFamilyAndTheVersionAndClosesWithAceptar)
{
    // This test has no fixture, so it makes sure a QApplication exists first.
    test_support::application();
    frmAcercade frm;
    EXPECT_EQ(frm.windowTitle(), "Acerca de Kalvari ");
    EXPECT_EQ(frm.lblVersion(), "Versión 1.1");
    EXPECT_EQ(controls::widthTwips(&frm), 5355);
    EXPECT_EQ(controls::heightTwips(&frm), 4005);
    // The About box has no close button, so Aceptar is its only way out.
    EXPECT_FALSE(frm.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(frm.cmdAceptar()->text(), "&Aceptar");
    frm.show();
    frm.cmdAceptar()->click();
    EXPECT_FALSE(frm.isVisible());
}

// ---- Main window ----------------------------------------------------------------------

class MainWindowTest : public FamilyTest {
protected:
    void SetUp() override
    {
        FamilyTest::SetUp();
        // The current directory is saved and restored in TearDown, so a change made by the window
        // does not reach later tests.
        m_cwd = QDir::currentPath();
        m_window = std::make_unique<MDIFrm>();
        // The window is registered as the process's main window, and TearDown clears that
        // registration.
        screen_state().MDIFrm = m_window.get();
        app_state().giOpcion = 0;
    }
    void TearDown() override
    {
        // The window is destroyed before its registration is cleared, and TRIVOX_WINDIR, set by
        // the help test, is unset.
        m_window.reset();
        screen_state().MDIFrm = nullptr;
        QDir::setCurrent(m_cwd);
        unsetenv("TRIVOX_WINDIR");
        FamilyTest::TearDown();
    }

    // Captions of one named menu, with each separator written as "-". The menu must exist.
    QStringList menuCaptions(const QString &menu) const
    {
        QStringList captions;
        for (QAction *a : m_window->findChild<QMenu *>(menu)->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return captions;
    }

    std::unique_ptr<MDIFrm> m_window;
    QString m_cwd;
};

TEST_F(MainWindowTest, MenusToolbarAndCaptionAreThoseOfTheModule)
{
    EXPECT_EQ(m_window->windowTitle(),
              "863 Declaración Pago Anual Impuesto a la Renta 3ra. Categoría 2003 - v 1.1");
    // The main window offers neither minimise nor maximise.
    EXPECT_FALSE(m_window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(m_window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QStringList bar;
    for (QAction *a : m_window->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar,
              QStringList({"&Declaraciones", "Declaraciones &Enviadas", "&Consultas", "&Ayuda"}));
    EXPECT_EQ(menuCaptions("mnuDeclara"),
              QStringList({"&Nueva", "&Modificar", "&Eliminar", "-", "&Imprimir", "-", "&Salir"}));
    EXPECT_EQ(menuCaptions("mnuDeclarEnv"),
              QStringList({"&Registrar número de orden", "&Eliminar", "-", "&Imprimir"}));
    EXPECT_EQ(menuCaptions("mnuConsultas"),
              QStringList({"&Número Indice Base 1994", "&Bancos", "&Paises", "&UIT"}));
    EXPECT_EQ(menuCaptions("mnuayuda"), QStringList({"&Contenido", "-", "Acerca &de ZRV"}));

    controls::Toolbar *tlb = m_window->tlbMenu();
    // Buttons are counted from 1. Buttons 6, 8 and 9 carry no tip.
    ASSERT_EQ(tlb->Count(), 10);
    const QString tips[] = {"Nueva", "Modificar",  "Eliminar", "Imprimir", "Salir",
                            "",      "Num. Orden", "",         "",         "Ayuda"};
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(tlb->button(i)->toolTip(), tips[i - 1]) << i;
    EXPECT_EQ(m_window->BarradeEstadoZRV1()->objectName(), "BarradeEstadoZRV1");
    EXPECT_EQ(m_window->BarradeEstadoZRV1()->esruc(), "1");
}

// F1 opens the help as soon as the main window shows, before anything in it has the focus:
// the key reaches the window itself.
TEST_F(MainWindowTest, F1OpensTheHelpAsSoonAsTheWindowShows)
{
    int asked = 0;
    // The help hook only counts calls. It is removed at the end so that later tests get the
    // default.
    controls::installHelpKey([&](int) { ++asked; });
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    QApplication::processEvents();
    // No widget has the focus, so F1 reaches the window itself.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_F1);
    EXPECT_EQ(asked, 1);
    controls::installHelpKey({});
    m_window->hide();
}

TEST_F(MainWindowTest, ScreensOfLaterWorkStayDisabledUntilTheyRegister)
{
    // No screen has been registered with setAbridor here, so the items and buttons that open them
    // stay disabled.
    for (const char *name : {"mnuNueva", "mnuModificar", "mnuEliminar", "mnuImprimir",
                             "mnuRegistrar", "mnuEliminar1", "mnuImprimir1"})
        EXPECT_FALSE(m_window->menuItem(name)->isEnabled()) << name;
    for (const char *name : {"mnuSalir", "mnuFactores", "mnuDocIdent", "mnupais", "mnuUIT",
                             "mnuContenido", "mnuAcercade"})
        EXPECT_TRUE(m_window->menuItem(name)->isEnabled()) << name;
    for (int i : {1, 2, 3, 4, 7})
        EXPECT_FALSE(m_window->tlbMenu()->ButtonEnabled(i)) << i;
    EXPECT_TRUE(m_window->tlbMenu()->ButtonEnabled(5));
    EXPECT_TRUE(m_window->tlbMenu()->ButtonEnabled(10));
}

TEST_F(MainWindowTest, CommandsHandTheirScreensTheOptionOfTheMenu)
{
    std::vector<std::pair<MDIFrm::Pantalla, int>> abiertas;
    for (auto p : {MDIFrm::Pantalla::Declaracion, MDIFrm::Pantalla::ListaPendientes,
                   MDIFrm::Pantalla::ListaEnviadas, MDIFrm::Pantalla::TipoImpresion}) {
        // setAbridor registers per screen, outside any window. Each opener records which screen
        // was asked for and with what argument.
        MDIFrm::setAbridor(p,
                           [&abiertas, p](int argumento) { abiertas.emplace_back(p, argumento); });
    }
    // This window is built after registration, so its items come up enabled.
    MDIFrm window; // a window built after the screens registered
    EXPECT_TRUE(window.menuItem("mnuNueva")->isEnabled());
    EXPECT_TRUE(window.tlbMenu()->ButtonEnabled(7));
    AppState &st = app_state();

    // Button 7 opens ListaEnviadas with 1 and sets giOpcion to 1.
    window.tlbMenu_ButtonClick(7);
    EXPECT_EQ(st.giOpcion, 1);
    window.mnuEliminar1_Click();
    EXPECT_EQ(st.giOpcion, 3);
    window.mnuEliminar_Click(); // the list decides by its own iOpcion
    EXPECT_EQ(st.giOpcion, 3);
    window.mnuNueva_Click();
    EXPECT_EQ(st.giOpcion, 0);
    // The history print sets gbHistorico before TipoImpresion opens with 1. The plain print clears
    // it and passes 0.
    window.mnuImprimir1_Click();
    EXPECT_TRUE(st.gbHistorico);
    window.mnuImprimir_Click();
    EXPECT_FALSE(st.gbHistorico);
    // The placeholder buttons open nothing; six calls are expected, not nine.
    for (int placeholder : {6, 8, 9})
        window.tlbMenu_ButtonClick(placeholder);

    using P = MDIFrm::Pantalla;
    const std::vector<std::pair<P, int>> expected
        = {{P::ListaEnviadas, 1}, {P::ListaEnviadas, 3}, {P::ListaPendientes, 3},
           {P::Declaracion, 0},   {P::TipoImpresion, 1}, {P::TipoImpresion, 0}};
    EXPECT_EQ(abiertas, expected);
    // Unregistering the screens brings back the disabled state that other tests expect.
    for (auto p : {P::Declaracion, P::ListaPendientes, P::ListaEnviadas, P::TipoImpresion})
        MDIFrm::setAbridor(p, nullptr);
}

TEST_F(MainWindowTest, ConsultasOpenTheirLookUpWithTheOption)
{
    struct Case {
        void (MDIFrm::*command)();
        int opcion;
        const char *screen;
        bool emptiesName;
    };
    // FrmConsFac and the About box leave giOpcion at 3, as the UIT case set it. Only the About box
    // keeps the company name.
    const Case cases[] = {{&MDIFrm::mnuDocIdent_Click, 1, "FrmConsultas", true},
                          {&MDIFrm::mnupais_Click, 2, "FrmConsultas", true},
                          {&MDIFrm::mnuUIT_Click, 3, "FrmConsultas", true},
                          {&MDIFrm::mnuFactores_Click, 3, "FrmConsFac", true},
                          {&MDIFrm::mnuAcercade_Click, 3, "frmAcercade", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen);
        // The name is restored before each case so that emptying can be seen again.
        m_window->BarradeEstadoZRV1()->setRazonsocial("EMPRESA");
        EXPECT_EQ(openAndClose([&] { (m_window.get()->*c.command)(); }), c.screen);
        EXPECT_EQ(app_state().giOpcion, c.opcion);
        EXPECT_EQ(m_window->BarradeEstadoZRV1()->razonsocial().isEmpty(), c.emptiesName);
    }
}

TEST_F(MainWindowTest, MovingOverTheBackgroundEmptiesOnlyTheName)
{
    pBarraEstado("20451789032", "EMPRESA DEMO S.A.", "2003", "0863");
    controls::BarradeEstadoZRV *barra = m_window->BarradeEstadoZRV1();
    ASSERT_EQ(barra->razonsocial(), "EMPRESA DEMO S.A.");
    QWidget *fondo = m_window->findChild<QWidget *>("imgFondo");
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // A move over the background empties the company name and leaves the other panels as they
    // were.
    QApplication::sendEvent(fondo, &move);
    EXPECT_EQ(barra->razonsocial(), "");
    EXPECT_EQ(barra->numdoc(), "20451789032");
    EXPECT_EQ(barra->periodo_ejercicio(), "2003");
    EXPECT_EQ(barra->formulario(), "0863");
}

TEST_F(MainWindowTest, MovingOverTheToolbarKeepsTheNameOnlyOverSomeButtons)
{
    m_window->show();
    controls::Toolbar *tlb = m_window->tlbMenu();
    controls::BarradeEstadoZRV *barra = m_window->BarradeEstadoZRV1();
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        barra->setRazonsocial("EMPRESA");
        const double left = tlb->ButtonLeft(i);
        const double right = left + tlb->ButtonWidth(i);
        // The name stays only over buttons 1-4, 6 and 8.
        const bool keeps = i <= 4 || i == 6 || i == 8;
        m_window->tlbMenu_MouseMove(0, 0, left, 30);
        EXPECT_EQ(barra->razonsocial().isEmpty(), !keeps);
        barra->setRazonsocial("EMPRESA");
        m_window->tlbMenu_MouseMove(0, 0, right, 30); // both ends belong to the button
        EXPECT_EQ(barra->razonsocial().isEmpty(), !keeps);
    }
    barra->setRazonsocial("EMPRESA");
    // Past the last button the name is emptied as well.
    m_window->tlbMenu_MouseMove(0, 0, tlb->ButtonLeft(10) + tlb->ButtonWidth(10) + 150, 30);
    EXPECT_EQ(barra->razonsocial(), "");
}

// A name's acute accents stand above its capitals, higher than a tilde: the name panel, in
// the main window's fixed height, shows all of their ink, as a label tall enough for them does.
TEST_F(MainWindowTest, TheStatusBarShowsTheAccentsOfTheName)
{
    // The window is placed in twips at its fixed size before it is shown, so the panel has its
    // real height.
    pUbicaFormulario(m_window.get(), -60, -60, 7320, 9720);
    m_window->show();
    QApplication::processEvents();
    const QString conTildes = QStringLiteral("MUÑOZ ÑANDÚ Y CÍA. S.A.");
    const QString sinTildes = QStringLiteral("MUÑOZ ÑANDU Y CIA. S.A.");
    pBarraEstado("20603214570", conTildes.toStdString(), "2003", "0863");
    QApplication::processEvents();
    QLabel *panel = nullptr;
    for (QLabel *l : m_window->BarradeEstadoZRV1()->findChildren<QLabel *>()) {
        if (l->text() == conTildes)
            panel = l;
    }
    ASSERT_NE(panel, nullptr) << "the name is shown whole";

    // How much darker than white a label's pixels are, summed.
    const auto tinta = [](QWidget *w) {
        // Sums, over every pixel of the grab, how far its grey falls below 255.
        const QImage img = w->grab().toImage();
        qint64 suma = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x)
                suma += 255 - qGray(img.pixel(x, y));
        }
        return suma;
    };
    const auto enPanel = [&](const QString &nombre) {
        pBarraEstado("20603214570", nombre.toStdString(), "2003", "0863");
        QApplication::processEvents();
        return tinta(panel);
    };
    QLabel alto;
    alto.setTextFormat(Qt::PlainText);
    alto.setFont(panel->font());
    // A label three text lines high, with the same font and width, has room for the accents above
    // the capitals.
    alto.resize(panel->width(), 3 * panel->fontMetrics().height());
    const auto enAlto = [&](const QString &nombre) {
        alto.setText(nombre);
        return tinta(&alto);
    };
    // The two names differ only in their acute accents, so the difference of ink is the accents'
    // ink alone.
    const qint64 acentos = enAlto(conTildes) - enAlto(sinTildes);
    ASSERT_GT(acentos, 0);
    // The panel must show at least nine tenths of that ink.
    EXPECT_GE(enPanel(conTildes) - enPanel(sinTildes), acentos * 9 / 10)
        << "the accents are cut off; the panel is " << panel->height() << " pixels high";
}

// setUrlHandler calls the receiver by slot name, so open must be a slot; the class needs Q_OBJECT
// and the moc include at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

TEST_F(MainWindowTest, HelpOpensTheHelpFileOrSaysItIsMissing)
{
    // TRIVOX_WINDIR makes the help path fall under the test folder. Form_Load runs with the
    // database handle released and must succeed.
    setenv("TRIVOX_WINDIR", m_dir.c_str(), 1);
    app_state().gdbBase.reset();
    ASSERT_TRUE(m_window->Form_Load());
    const std::string ayuda = m_dir + "0863/rentform.hlp";
    EXPECT_EQ(m_window->HelpFile(), ayuda);
    // The help file is removed so that the contents command reports it missing.
    std::filesystem::remove(ayuda);

    msg::Script script;
    m_window->mnuContenido_Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find("rentform.hlp"), std::string::npos);

    ASSERT_TRUE(files::writeTextAtomic(ayuda, "ayuda"));
    UrlCatcher catcher;
    // The handler catches file URLs, so the URL is recorded and no viewer starts.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    m_window->tlbMenu_ButtonClick(10);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile().toStdString(), ayuda);
    // Opening a help file that exists adds no message.
    EXPECT_EQ(script.shown().size(), 1u);

    // A name of another case is the file handed on, and the one named where the desktop has
    // no viewer (no launcher on PATH), which the clerk is told in Spanish alone.
    std::filesystem::remove(ayuda);
    const std::string otraCaja = m_dir + "0863/RENTFORM.HLP";
    ASSERT_TRUE(files::writeTextAtomic(otraCaja, "ayuda"));
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    m_window->MostrarHelp();
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[1].toLocalFile().toStdString(), otraCaja);
    const test_support::TempFolder sinVisor;
    {
        // PATH names an empty folder, so no launcher can be found. LogCapture catches anything
        // logged, and nothing may be logged beside the one message.
        const test_support::ScopedEnv path("PATH", sinVisor.path().c_str());
        const test_support::LogCapture log;
        m_window->MostrarHelp();
        for (const auto &m : log.shown())
            ADD_FAILURE() << "said beside the message: " << m.text;
    }
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text, "No se pudo abrir el archivo de ayuda " + otraCaja);
}

TEST_F(MainWindowTest, SalirReleasesTheDatabaseAndClosesTheWindow)
{
    m_window->show();
    ASSERT_NE(app_state().gdbBase, nullptr);
    // Salir releases the database, clears the main-window registration and hides the window.
    m_window->mnuSalir_Click();
    EXPECT_EQ(app_state().gdbBase, nullptr);
    EXPECT_EQ(screen_state().MDIFrm, nullptr);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(MainWindowTest, ClosingTheWindowReleasesTheDatabaseToo)
{
    m_window->show();
    // Closing the window releases the database and the registration as Salir does.
    m_window->close();
    EXPECT_EQ(app_state().gdbBase, nullptr);
    EXPECT_EQ(screen_state().MDIFrm, nullptr);
}

} // namespace

#include "screens_test.moc"
