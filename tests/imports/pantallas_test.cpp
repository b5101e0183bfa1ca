/*
 * Tests the Qt import screens: the zip screens (FrmImportar, frmImportAnticipo) and the text
 * screens (frmImportarU41, frmImportarCasEF). It also covers their folder and file lists, what
 * keys and focus do during a transfer, and the font that fits a file name on one line.
 * PantallasTest starts the Qt application, registers FakePreview so report previews are recorded
 * rather than opened, and creates an "entrada" folder where tests drop fixtures and zips. Each
 * screen gets sRuc and sCarpetaInicial before Form_Load or show and is then driven by clicks or
 * keys. Results are read from labels, messages(), FakePreview::shown() and TMPACTA counts.
 */
#include "import_fixture.h"

#include "imports/frmimportar.h"
#include "imports/frmimportartexto.h"
#include "imports/importador_zip.h"
#include "imports/listas_archivos.h"
#include "imports/registro.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/label.h"
#include "platform/files/files.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "tests/support/dispatched_screens.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

using ::testing::ElementsAre;

namespace {

// Eleven-digit RUC; the names the screens look for are built from it.
const char kRuc[] = "20451789032";

// Preview that opens no window: each ShowModal appends the sRut it was given to a shared list, and
// pDesencripta does nothing.
struct FakePreview : PantallaPreview {
    static std::vector<std::string> &shown()
    {
        // Static storage outlives each preview object and each test, so SetUp clears it.
        static std::vector<std::string> s;
        return s;
    }
    void ShowModal() override { shown().push_back(sRut); }
    void pDesencripta(const std::string &, const std::string &) override {}
};

class PantallasTest : public ImportTest {
protected:
    // The application is created before the base fixture or any widget is set up.
    void SetUp() override
    {
        test_support::application();
        ImportTest::SetUp();
        FakePreview::shown().clear();
        // Every preview the screens create from now on is a FakePreview.
        pRegistraPreview([] { return std::make_unique<FakePreview>(); });
        m_carpeta = m_dir + "entrada";
        std::filesystem::create_directory(m_carpeta);
    }
    void TearDown() override
    {
        // Screens opened through the dispatcher are dropped before the base fixture tears down.
        test_support::dropDispatchedScreens();
        ImportTest::TearDown();
    }

    // Copies a fixture into the input folder under the name a screen expects.
    void copia(const std::string &fixtureName, const std::string &name)
    {
        std::filesystem::copy_file(fixture(fixtureName), m_carpeta + "/" + name);
    }

    // The payments-on-account screen shown with the keyboard, one archive in its folder.
    void abrePagosACuenta(imports::FrmImportar &pantalla)
    {
        imports::ImportadorZip z(imports::kPagosACuenta());
        const std::string nombre = z.fNombreArchivo(kRuc);
        writeZip("entrada/" + nombre, {{imports::ImportadorZip::fNombreTexto(nombre),
                                        *files::readBytes(fixture("payments_on_account.txt"))}});
        pantalla.sRuc = kRuc;
        pantalla.sCarpetaInicial = QString::fromStdString(m_carpeta);
        pantalla.show();
        pantalla.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pantalla));
        ASSERT_EQ(pantalla.flListaFiles->ListCount(), 1);
    }

    // The "entrada" folder under m_dir; writeZip paths are given relative to m_dir as "entrada/…".
    std::string m_carpeta;
};

TEST_F(PantallasTest, TextImportScreensAreRegisteredWithTheDispatcher)
{
    // Both text screens must be reachable by name once the imports are registered.
    imports::pRegistraImportaciones();
    EXPECT_TRUE(fAnexoRegistrado("frmImportarU41"));
    EXPECT_TRUE(fAnexoRegistrado("frasiscasillasefimp"));
}

TEST_F(PantallasTest, BoxScreenListsOnlyItsBoxAndImports)
{
    // Names are "0863", the RUC, the box and an extension. Only the 301 file matches this screen;
    // the 304 one, with an upper-case extension, must not be listed.
    copia("casillas_ef_box_301.txt", "0863" + std::string(kRuc) + "301.txt");
    copia("casillas_ef_box_301.txt", "0863" + std::string(kRuc) + "304.TXT");
    imports::frmImportarCasEF pantalla;
    pantalla.sRuc = kRuc;
    // The box is set through setMiembro before Form_Load, which uses it for the title and the file
    // pattern.
    pantalla.setMiembro("sCasilla", "301");
    pantalla.sCarpetaInicial = QString::fromStdString(m_carpeta);
    pantalla.Form_Load();
    EXPECT_EQ(pantalla.windowTitle(), "Importar Detalle de Casilla 301");
    ASSERT_EQ(pantalla.flFiles->ListCount(), 1);
    EXPECT_EQ(pantalla.flFiles->List(0).toStdString(), "0863" + std::string(kRuc) + "301.txt");

    pantalla.cmdTransferir->click();
    // Three records come in as new on the first transfer, and no report is previewed.
    EXPECT_EQ(pantalla.lblTransferidos->Caption(), "3  Registros Adicionados.");
    EXPECT_EQ(pantalla.lblModificados->Caption(), "0  Registros Modificados.");
    EXPECT_EQ(pantalla.lblRechazados->Caption(), "0  Registros Rechazados.");
    EXPECT_TRUE(FakePreview::shown().empty());

    // The second time every record updates its row and the report is previewed.
    pantalla.cmdTransferir->click();
    // The second transfer finds every record already there, so all three update their rows and the
    // report is previewed.
    EXPECT_EQ(pantalla.lblModificados->Caption(), "3  Registros Modificados.");
    ASSERT_EQ(FakePreview::shown().size(), 1u);
    // The preview's sRut names a report file that must exist under gsRutaRpt.
    EXPECT_TRUE(files::fileExists(app_state().gsRutaRpt + "/" + FakePreview::shown()[0]));
}

TEST_F(PantallasTest, RetentionScreenWithoutItsFileSaysSo)
{
    imports::frmImportarU41 pantalla;
    pantalla.sRuc = kRuc;
    pantalla.sCarpetaInicial = QString::fromStdString(m_carpeta);
    // Form_Load on an empty folder already sets the counter captions to zero.
    pantalla.Form_Load();
    EXPECT_EQ(pantalla.windowTitle(),
              "Importar Detalle de Retención 4.1% - Distribución de Utilidades");
    EXPECT_EQ(pantalla.lblTransferidos->Caption(), "0          Registros Transferidos");
    pantalla.cmdTransferir->click();
    // Aceptar with no file gives the missing-file message under the screen's own title.
    EXPECT_THAT(messages(), ElementsAre("En el directorio no existen archivos a importar."));
    EXPECT_EQ(m_script->shown()[0].title,
              "Importar Detalle de Retención 4.1% - Distribución de Utilidades");
}

TEST_F(PantallasTest, AnEmptyFileLeavesTheCountersAsTheyWere)
{
    const std::string nombre = "0863" + std::string(kRuc) + "RETENC41.TXT";
    // A file with no lines changes no counter.
    copia("retention_file_empty.txt", nombre);
    imports::frmImportarU41 pantalla;
    pantalla.sRuc = kRuc;
    pantalla.sCarpetaInicial = QString::fromStdString(m_carpeta);
    pantalla.Form_Load();
    pantalla.cmdTransferir->click();
    EXPECT_EQ(pantalla.lblTransferidos->Caption(), "0          Registros Transferidos");
    EXPECT_EQ(pantalla.lblModificados->Caption(), "0          Registros Modificados");
    EXPECT_EQ(pantalla.lblRechazados->Caption(), "0          Registros Rechazados");

    // After an import with lines the counters keep that import's counts.
    std::filesystem::remove(m_carpeta + "/" + nombre);
    // Swaps in a file with rows to give the counters values of their own.
    copia("retention_file_valid_rows.txt", nombre);
    pantalla.cmdTransferir->click();
    const QString adicionados = pantalla.lblTransferidos->Caption();
    EXPECT_TRUE(adicionados.endsWith("  Registros Adicionados.")) << adicionados.toStdString();
    std::filesystem::remove(m_carpeta + "/" + nombre);
    copia("retention_file_empty.txt", nombre);
    pantalla.cmdTransferir->click();
    // A second empty file leaves that import's caption in place and shows no message.
    EXPECT_EQ(pantalla.lblTransferidos->Caption(), adicionados);
    EXPECT_TRUE(messages().empty());
}

TEST_F(PantallasTest, ZipScreenImportsTheArchiveOfTheRuc)
{
    imports::ImportadorZip z(imports::kPagosACuenta());
    const std::string nombre = z.fNombreArchivo(kRuc);
    writeZip("entrada/" + nombre, {{imports::ImportadorZip::fNombreTexto(nombre),
                                    *files::readBytes(fixture("payments_on_account.txt"))}});
    // giOpcion is set beforehand so the successful import is seen resetting it to 0.
    app_state().giOpcion = 3;
    imports::FrmImportar pantalla;
    pantalla.sRuc = kRuc;
    pantalla.sCarpetaInicial = QString::fromStdString(m_carpeta);
    pantalla.Form_Load();
    ASSERT_EQ(pantalla.flListaFiles->ListCount(), 1);
    pantalla.CmdGrabar->click();
    EXPECT_TRUE(pantalla.gbImportado);
    EXPECT_EQ(app_state().giOpcion, 0);
    EXPECT_THAT(messages(), ElementsAre("La importación ha terminado satisfactoriamente"));
    EXPECT_EQ(count("SELECT count(*) FROM TMPACTA WHERE tipo_asist='4'"), 3);

    // A later import that fails its check changes no rows: the assistant must still reload
    // the rows of the first.
    writeZip("entrada/" + nombre,
             {{imports::ImportadorZip::fNombreTexto(nombre), "200301|0|0|1|\r\n"}});
    pantalla.CmdGrabar->click();
    EXPECT_THAT(messages(), ElementsAre("La importación ha terminado satisfactoriamente",
                                        "El Archivo esta dañado"));
    // gbImportado stays true and the three rows of the first import remain.
    EXPECT_TRUE(pantalla.gbImportado);
    EXPECT_EQ(count("SELECT count(*) FROM TMPACTA WHERE tipo_asist='4'"), 3);
}

// Names that differ only in case: Aceptar reads the file of exactly the expected name, or,
// without one, refuses naming every file that matches and changes nothing. A single file is
// read whatever the case of its name.
TEST_F(PantallasTest, ZipScreenReadsTheArchiveOfExactlyItsNameOrRefuses)
{
    const std::string nombre
        = imports::ImportadorZip(imports::kPagosACuenta()).fNombreArchivo(kRuc);
    // The key part of the name, for building case variants of the suffix.
    const std::string clave = nombre.substr(0, nombre.size() - std::string("_PC.zip").size());
    const struct {
        std::vector<const char *> sufijos;
        // The archive of the exact name holds month 200301 and every variant holds 200305, so the
        // row left behind shows which file was read.
        const char *mes; // the month imported; nullptr: refused
    } casos[] = {
        {{"_PC.zip", "_pc.zip"}, "200301"},
        {{"_PC.ZIP", "_PC.zip", "_Pc.Zip"}, "200301"},
        {{"_Pc.Zip"}, "200305"},
        {{"_pc.zip", "_Pc.Zip"}, nullptr},
    };
    int n = 0;
    for (const auto &c : casos) {
        // Each case gets a folder of its own so its file list holds only its variants.
        const std::string carpeta = "entrada/caso" + std::to_string(++n);
        SCOPED_TRACE(carpeta);
        std::filesystem::create_directory(m_dir + carpeta);
        for (const std::string sufijo : c.sufijos) {
            const std::string archivo = clave + sufijo;
            const std::string mes = archivo == nombre ? "200301" : "200305";
            writeZip(carpeta + "/" + archivo,
                     {{imports::ImportadorZip::fNombreTexto(archivo), mes + "|0|0|0|1|\r\n"}});
        }
        // Resets TMPACTA to one type '4' row for 200312, so a refusal shows as that row alone.
        db().Execute("DELETE FROM TMPACTA");
        db().Execute("INSERT INTO TMPACTA (per_pag, tipo_asist) VALUES ('200312', '4')");
        m_script->clear();
        imports::FrmImportar pantalla;
        pantalla.sRuc = kRuc;
        pantalla.sCarpetaInicial = QString::fromStdString(m_dir + carpeta);
        pantalla.Form_Load();
        // All variants are listed, whatever their case.
        ASSERT_EQ(pantalla.flListaFiles->ListCount(), static_cast<int>(c.sufijos.size()));
        pantalla.CmdGrabar->click();
        const auto meses = [&] {
            std::vector<std::string> m;
            auto rs = db().OpenRecordset("SELECT per_pag FROM TMPACTA WHERE tipo_asist='4'");
            for (; !rs->EOF_(); rs->MoveNext())
                m.push_back(rs->field(0).toString());
            return m;
        };
        if (c.mes) {
            EXPECT_THAT(messages(), ElementsAre("La importación ha terminado satisfactoriamente"));
            EXPECT_THAT(meses(), ElementsAre(c.mes));
            EXPECT_TRUE(pantalla.gbImportado);
            continue;
        }
        std::string nombres;
        // The refusal lists the names in the file list's order, one per line.
        for (int i = 0; i < pantalla.flListaFiles->ListCount(); ++i)
            nombres += pantalla.flListaFiles->List(i).toStdString() + "\n";
        EXPECT_THAT(messages(),
                    ElementsAre("En el directorio hay más de un archivo llamado " + nombre
                                + ", con mayúsculas y minúsculas"
                                  " distintas:\n"
                                + nombres
                                + "Deje en el directorio solo el que desea"
                                  " importar."));
        EXPECT_EQ(m_script->shown()[0].title, "Importar Pagos a Cuenta");
        // The zip screen refuses with an exclamation icon, while the text screen below uses a
        // critical one.
        EXPECT_EQ(m_script->shown()[0].icon, msg::Icon::Exclamation);
        EXPECT_THAT(meses(), ElementsAre("200312"));
        EXPECT_FALSE(pantalla.gbImportado);
    }
}

// The text imports choose their file the same way.
TEST_F(PantallasTest, TextScreenReadsTheFileOfExactlyItsNameOrRefuses)
{
    // The exact name holds valid rows; every other variant holds a file with a short line, so
    // reading a wrong file shows as the field-count message.
    const std::string clave = "0863" + std::string(kRuc);
    const std::string nombre = clave + "RETENC41.TXT";
    // The file of the exact name imports quietly; any other fails its pre-check out loud.
    enum class Lee { Exacto, Otro, Ninguno };
    const struct {
        std::vector<const char *> sufijos;
        Lee lee;
    } casos[] = {
        {{"RETENC41.TXT", "retenc41.txt", "Retenc41.Txt"}, Lee::Exacto},
        {{"retenc41.TXT"}, Lee::Otro},
        {{"retenc41.txt", "RETENC41.txt"}, Lee::Ninguno},
    };
    int n = 0;
    for (const auto &c : casos) {
        const std::string carpeta = m_carpeta + "/caso" + std::to_string(++n);
        SCOPED_TRACE(carpeta);
        std::filesystem::create_directory(carpeta);
        for (const std::string sufijo : c.sufijos) {
            const std::string archivo = clave + sufijo;
            std::filesystem::copy_file(fixture(archivo == nombre
                                                   ? "retention_file_valid_rows.txt"
                                                   : "retention_file_short_line.txt"),
                                       carpeta + "/" + archivo);
        }
        m_script->clear();
        imports::frmImportarU41 pantalla;
        pantalla.sRuc = kRuc;
        pantalla.sCarpetaInicial = QString::fromStdString(carpeta);
        pantalla.Form_Load();
        pantalla.cmdTransferir->click();
        switch (c.lee) {
        case Lee::Exacto: EXPECT_THAT(messages(), ::testing::IsEmpty()); break;
        case Lee::Otro:
            EXPECT_THAT(messages(),
                        ElementsAre("El archivo de Importación no tiene el número de campos"
                                    " correctos"));
            break;
        case Lee::Ninguno:
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].rfind("En el directorio hay más de un archivo llamado "
                                              + nombre + ",",
                                          0),
                      0u)
                << messages()[0];
            // Each variant appears on a line of its own in the refusal.
            for (const std::string sufijo : c.sufijos)
                EXPECT_NE(messages()[0].find("\n" + clave + sufijo + "\n"), std::string::npos)
                    << sufijo;
            EXPECT_EQ(m_script->shown()[0].icon, msg::Icon::Critical);
            // The refusal leaves the counter at its loaded value.
            EXPECT_EQ(pantalla.lblTransferidos->Caption(), "0          Registros Transferidos");
            break;
        }
    }
}

// Salir stays usable while the archive's lines are read, by its access key too: Alt+S typed
// during the transfer runs there and then, not once the import is over.
TEST_F(PantallasTest, SalirTypedDuringTheTransferActsAtOnce)
{
    imports::FrmImportar pantalla;
    ASSERT_NO_FATAL_FAILURE(abrePagosACuenta(pantalla));

    // Besides whether Salir ran, the lambda records whether Aceptar was greyed at that moment,
    // which proves the click came during the transfer.
    bool salio = false;
    bool enLaTransferencia = false;
    QObject::connect(pantalla.CmdCancelar, &controls::CommandButton::Click, [&] {
        salio = true;
        enLaTransferencia = !pantalla.CmdGrabar->isEnabled();
    });
    // As the window system hands the key over.
    QTimer::singleShot(0, &pantalla, [&] {
        QTest::keyClick(pantalla.windowHandle(), Qt::Key_S, Qt::AltModifier);
    });
    // The click returns only after the transfer ends.
    pantalla.CmdGrabar->click();
    // A key held meanwhile would go now.
    QApplication::processEvents();
    EXPECT_TRUE(salio);
    EXPECT_TRUE(enLaTransferencia);
}

// Enter on Aceptar greys it for the transfer. The keys typed meanwhile press no other button:
// Salir would stop the import and end the screen, the folder lists would move. Afterwards the
// keyboard is back on Aceptar.
TEST_F(PantallasTest, EnterOnAceptarSendsNoKeyToSalirDuringOrAfterTheTransfer)
{
    imports::FrmImportar pantalla;
    ASSERT_NO_FATAL_FAILURE(abrePagosACuenta(pantalla));

    bool salio = false;
    QObject::connect(pantalla.CmdCancelar, &controls::CommandButton::Click, [&] { salio = true; });
    // Folder and drive are remembered to show the lists did not move under the stray keys.
    const QString carpeta = pantalla.DirList->Path();
    const QString unidad = pantalla.DrvLst->currentText();
    // Gives Aceptar the keyboard, so Return in the window would press it.
    pantalla.CmdGrabar->setFocus(Qt::TabFocusReason);
    // The transfer lets events run before it greys Aceptar, then again during it.
    const auto enLaTransferencia = [&] {
        EXPECT_FALSE(pantalla.CmdGrabar->isEnabled());
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(pantalla.windowHandle(), k);
        // Another window takes the keyboard meanwhile, as a note does, and gives it back.
        QWidget otra;
        otra.show();
        otra.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&otra));
        otra.close();
        pantalla.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&pantalla));
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Space, Qt::Key_C})
            QTest::keyClick(pantalla.windowHandle(), k);
    };
    // Nested zero-delay timers put the keys into the second round of events the transfer lets run,
    // once Aceptar is already greyed.
    QTimer::singleShot(0, &pantalla, [&] { QTimer::singleShot(0, &pantalla, enLaTransferencia); });
    // Return on Aceptar starts the transfer; this call comes back when the transfer has ended.
    QTest::keyClick(pantalla.CmdGrabar, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(salio);
    EXPECT_TRUE(pantalla.isVisible());
    EXPECT_TRUE(pantalla.gbImportado);
    EXPECT_EQ(count("SELECT count(*) FROM TMPACTA WHERE tipo_asist='4'"), 3);
    EXPECT_EQ(pantalla.DirList->Path(), carpeta);
    EXPECT_EQ(pantalla.DrvLst->currentText(), unidad);
    // After the transfer, focus returns to Aceptar.
    EXPECT_EQ(QApplication::focusWidget(), pantalla.CmdGrabar);
}

// Salir during the transfer of a long archive stops it, through the screen as the assistants
// open it: the working rows stay exactly as they were before the import (none of the months it
// had replaced so far), and no success is announced.
TEST_F(PantallasTest, SalirDuringTheTransferLeavesTheWorkingRowsAsTheyWere)
{
    const struct {
        const char *what;
        const imports::DefinicionZip &definicion;
        // Opens the screen as the assistants do and returns whether rows were imported.
        bool (*abrir)(const std::string &, QWidget *);
        bool porTeclado;
    } casos[] = {
        {"box 128, Alt+S", imports::kPagosACuenta(), imports::fImportarPagosACuenta, true},
        {"box 126, a click on Salir", imports::kAnticipoAdicional(),
         imports::fImportarAnticipoAdicional, false},
    };
    // Seeds months 200301 and 200302 for both types, so the long text overlaps months that already
    // exist.
    for (const char *tipo : {"4", "7"}) {
        for (const char *mes : {"200301", "200302"})
            db().Execute("INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r, "
                         "tipo_asist) VALUES (?, '1', '2', '3', '4', ?)",
                         {dao::Value(mes), dao::Value(tipo)});
    }
    const char kFilas[] = "SELECT * FROM TMPACTA ORDER BY tipo_asist, per_pag";
    // The full table before the imports; both cases must end equal to it.
    const test_support::Rows antes = test_support::rows(db(), kFilas);
    // Rows written by the transfer so far, seen inside its transaction.
    const int kAntesDeSalir = 1000;

    for (const auto &c : casos) {
        SCOPED_TRACE(c.what);
        m_script->clear();
        const imports::DefinicionZip &d = c.definicion;
        // Months from 200000 on, 200301 and 200302 among them, with other amounts.
        std::string texto;
        // Lines for months 200000 to 299999. Each line has the month, 9, and then "8|" up to
        // numPipes separators: for numPipes 5 that is "200000|9|8|8|8|".
        for (int i = 0; i < 100000; ++i) {
            texto += std::to_string(200000 + i) + "|9|";
            for (int campo = 2; campo < d.numPipes; ++campo)
                texto += "8|";
            texto += "\r\n";
        }
        const std::string nombre = imports::ImportadorZip(d).fNombreArchivo(kRuc);
        writeZip("entrada/" + nombre, {{imports::ImportadorZip::fNombreTexto(nombre), texto}});

        bool aceptado = false;
        bool salio = false;
        // A zero-interval timer fires on every pass of the event loop, including passes inside the
        // modal screen and the transfer.
        QTimer sondeo;
        sondeo.setInterval(0);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            auto *pantalla = qobject_cast<imports::FrmImportar *>(
                QApplication::activeModalWidget());
            if (!pantalla || salio)
                return;
            // First firing inside the screen: points the folder list at "entrada", refreshes the
            // files with DirList_Change and starts the transfer.
            if (!aceptado) {
                aceptado = true;
                pantalla->DirList->setPath(QString::fromStdString(m_carpeta));
                pantalla->DirList_Change();
                // From a timer of its own: this one goes on firing during the transfer.
                QTimer::singleShot(0, pantalla, [pantalla] {
                    QTest::mouseClick(pantalla->CmdGrabar, Qt::LeftButton);
                });
                return;
            }
            // Salir waits until at least kAntesDeSalir rows of this type are visible, so the
            // transfer has already replaced months when it is stopped.
            if (count("SELECT count(*) FROM TMPACTA WHERE tipo_asist=?", {dao::Value(d.tipoAsist)})
                < kAntesDeSalir)
                return;
            // Set before the key or click, so later firings do nothing.
            salio = true;
            if (c.porTeclado)
                QTest::keyClick(pantalla->windowHandle(), Qt::Key_S, Qt::AltModifier);
            else
                QTest::mouseClick(pantalla->CmdCancelar, Qt::LeftButton);
        });
        // After a minute the modal screen is closed so a stuck case ends; vencido reports it.
        bool vencido = false;
        QTimer plazo;
        plazo.setSingleShot(true);
        QObject::connect(&plazo, &QTimer::timeout, [&] {
            vencido = true;
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        sondeo.start();
        plazo.start(60000);
        // Blocks until the screen closes; a stopped import must report false.
        const bool importado = c.abrir(kRuc, nullptr);
        sondeo.stop();
        plazo.stop();

        ASSERT_FALSE(vencido) << "the import screen was still open after a minute";
        ASSERT_TRUE(salio) << "the transfer never wrote " << kAntesDeSalir << " rows";
        EXPECT_FALSE(importado);
        // Not one of the replaced months survives, and the seeded months 200301 and 200302 keep
        // their original amounts.
        EXPECT_EQ(test_support::rows(db(), kFilas), antes);
        EXPECT_THAT(messages(), ::testing::IsEmpty());
    }
}

// What stands on disk while the lines are transferred is what a kill or a crash at that
// moment leaves: nothing of the archive's text, in the temporary folder or elsewhere.
TEST_F(PantallasTest, TheArchivesTextNeverStandsOnDisk)
{
    // TMPDIR points at a folder of the test, so temporary files can be looked for there. The old
    // value is kept for restoring.
    const std::string temporal = m_dir + "temporal";
    std::filesystem::create_directory(temporal);
    const QByteArray tmpdirAntes = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(temporal));
    // Lists every file under a folder at any depth, leaving out folders and the archive itself.
    const auto archivos = [](const std::string &carpeta) {
        std::vector<std::string> nombres;
        for (const auto &e : std::filesystem::recursive_directory_iterator(carpeta))
            if (!e.is_directory() && e.path().extension() != ".zip")
                nombres.push_back(e.path().string());
        return nombres;
    };

    const imports::DefinicionZip &d = imports::kPagosACuenta();
    std::string texto;
    for (int i = 0; i < 2000; ++i)
        texto += std::to_string(200000 + i) + "|9|8|8|8|\r\n";
    const std::string nombre = imports::ImportadorZip(d).fNombreArchivo(kRuc);
    writeZip("entrada/" + nombre, {{imports::ImportadorZip::fNombreTexto(nombre), texto}});
    imports::FrmImportar pantalla;
    pantalla.sRuc = kRuc;
    pantalla.sCarpetaInicial = QString::fromStdString(m_carpeta);
    pantalla.Form_Load();

    std::optional<std::vector<std::string>> duranteLaTransferencia;
    QTimer sondeo;
    sondeo.setInterval(0);
    // Takes one snapshot, at the first firing where Aceptar is greyed, that is, during the
    // transfer.
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        if (duranteLaTransferencia || pantalla.CmdGrabar->isEnabled())
            return;
        duranteLaTransferencia = archivos(temporal);
        for (const std::string &a : archivos(m_carpeta))
            duranteLaTransferencia->push_back(a);
    });
    sondeo.start();
    pantalla.CmdGrabar->click();
    sondeo.stop();
    // Restores TMPDIR; a null old value means it was unset, so it is removed again.
    qputenv("TMPDIR", tmpdirAntes);
    if (tmpdirAntes.isNull())
        qunsetenv("TMPDIR");

    EXPECT_THAT(messages(), ElementsAre("La importación ha terminado satisfactoriamente"));
    ASSERT_TRUE(duranteLaTransferencia.has_value());
    EXPECT_THAT(*duranteLaTransferencia, ::testing::IsEmpty());
    EXPECT_THAT(archivos(temporal), ::testing::IsEmpty());
    // is_empty also catches folders left behind, which archivos skips.
    EXPECT_TRUE(std::filesystem::is_empty(temporal));
}

TEST_F(PantallasTest, ZipScreenWithoutTheArchiveChangesNothing)
{
    imports::frmImportAnticipo pantalla;
    pantalla.sRuc = kRuc;
    pantalla.sCarpetaInicial = QString::fromStdString(m_carpeta);
    pantalla.Form_Load();
    EXPECT_EQ(pantalla.windowTitle(), "Importar Pagos Anticipo Adicional del Impuesto a la Renta");
    // With no archive in the folder nothing is imported and gbImportado stays false.
    pantalla.CmdGrabar->click();
    EXPECT_FALSE(pantalla.gbImportado);
    EXPECT_THAT(messages(), ElementsAre("No se ha encontrado el archivo de información"));
    EXPECT_EQ(m_script->shown()[0].icon, msg::Icon::Exclamation);
}

TEST_F(PantallasTest, FolderListShowsWhereItStands)
{
    std::filesystem::create_directory(m_carpeta + "/b");
    std::filesystem::create_directory(m_carpeta + "/a");
    imports::ListaDirectorios lista;
    ASSERT_TRUE(lista.setPath(QString::fromStdString(m_carpeta)));
    const QString actual = QDir(QString::fromStdString(m_carpeta)).absolutePath();
    // Worked case: for "/x/entrada" there are 2 slashes. The rows are "/" at 0, "x" at 1 and
    // "entrada" at 2 = profundidad, then "a" and "b" at 3 and 4, five in all.
    const int profundidad = static_cast<int>(actual.count(QLatin1Char('/')));
    // The root, each folder down to the current one, then its two subfolders.
    ASSERT_EQ(lista.count(), profundidad + 1 + 2);
    EXPECT_EQ(lista.item(0)->text(), QStringLiteral("/"));
    EXPECT_EQ(lista.currentRow(), profundidad);
    EXPECT_EQ(lista.currentItem()->text().trimmed(), QStringLiteral("entrada"));
    // Subfolders come sorted: "a" before "b", though "b" was created first.
    EXPECT_EQ(lista.item(profundidad + 1)->text().trimmed(), QStringLiteral("a"));
    EXPECT_EQ(lista.item(profundidad + 2)->text().trimmed(), QStringLiteral("b"));

    // Opening an ancestor goes up; opening a subfolder goes down.
    lista.setCurrentRow(profundidad - 1);
    // Space opens the selected row.
    QKeyEvent espacio(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&lista, &espacio);
    // Opening an ancestor moves the path up to it and selects it.
    EXPECT_EQ(lista.Path(), QFileInfo(actual).absolutePath());
    EXPECT_EQ(lista.currentItem()->text().trimmed(), QFileInfo(lista.Path()).fileName());
    ASSERT_TRUE(lista.setPath(actual));
    lista.setCurrentRow(profundidad + 2);
    QApplication::sendEvent(&lista, &espacio);
    EXPECT_EQ(lista.Path(), actual + QStringLiteral("/b"));

    // At the root, the root itself is the current row.
    ASSERT_TRUE(lista.setPath(QStringLiteral("/")));
    EXPECT_EQ(lista.currentRow(), 0);
    EXPECT_EQ(lista.currentItem()->text(), QStringLiteral("/"));
}

// Typing a folder's first letters selects it, whatever its depth in the list.
TEST_F(PantallasTest, FolderListFindsAFolderByItsFirstLetters)
{
    for (const char *hijo : {"bin", "lib", "tmp"})
        std::filesystem::create_directory(m_carpeta + "/" + hijo);
    const struct {
        std::string carpeta;
        const char *tecleado;
        const char *elegida;
    } casos[] = {{m_carpeta, "tm", "tmp"}, {m_carpeta, "L", "lib"}, {"/", "tm", "tmp"}};
    for (const auto &c : casos) {
        imports::ListaDirectorios lista;
        ASSERT_TRUE(lista.setPath(QString::fromStdString(c.carpeta)));
        lista.show();
        lista.setFocus();
        for (const QChar letra : QString::fromLatin1(c.tecleado)) {
            // Maps a letter to its Qt key by its offset from 'A': 'm' becomes 'M', which is Key_A
            // + 12.
            const int tecla = Qt::Key_A + (letra.toUpper().unicode() - 'A');
            QKeyEvent baja(QEvent::KeyPress, tecla, Qt::NoModifier, letra);
            QApplication::sendEvent(&lista, &baja);
        }
        ASSERT_NE(lista.currentItem(), nullptr) << c.tecleado;
        EXPECT_EQ(lista.currentItem()->text(), QString::fromLatin1(c.elegida))
            << c.carpeta << ": " << c.tecleado;
    }
}

// The file list is disabled and cannot scroll: each name, wider than its list in the list's
// font (22 characters in the payment imports, 27 in the retention import), shows whole on one
// line, as a list shows a file.
TEST_F(PantallasTest, TheFileListShowsEachNameWholeOnOneLine)
{
    const std::string retencion = "0863" + std::string(kRuc) + "RETENC41.TXT";
    // The content does not matter, only the name shown in the list.
    files::writeTextAtomic(m_carpeta + "/" + retencion, "");
    const std::string pagos
        = imports::ImportadorZip(imports::kPagosACuenta()).fNombreArchivo(kRuc);
    writeZip("entrada/" + pagos, {{"x", "x"}});
    imports::frmImportarU41 u41;
    u41.sRuc = kRuc;
    u41.sCarpetaInicial = QString::fromStdString(m_carpeta);
    u41.Form_Load();
    u41.show();
    imports::FrmImportar zip;
    zip.sRuc = kRuc;
    zip.sCarpetaInicial = QString::fromStdString(m_carpeta);
    zip.show();

    // The ink of the text: how much darker than the list's face (its commonest grey) its
    // pixels are, and the rows it lies on.
    struct Tinta {
        int suma = 0;
        int filas = 0;
    };
    // Measures how dark a list's text is in its rendered viewport.
    const auto tinta = [](const imports::ListaArchivos &l) {
        const QImage imagen = l.viewport()->grab().toImage();
        std::array<int, 256> grises{};
        for (int y = 0; y < imagen.height(); ++y) {
            for (int x = 0; x < imagen.width(); ++x)
                ++grises[qGray(imagen.pixel(x, y))];
        }
        // The most frequent grey is taken as the list's face, and only pixels more than 40 levels
        // darker count as ink.
        const int fondo = static_cast<int>(std::max_element(grises.begin(), grises.end())
                                           - grises.begin());
        Tinta t;
        int primera = -1;
        for (int y = 0; y < imagen.height(); ++y) {
            for (int x = 0; x < imagen.width(); ++x) {
                const int g = qGray(imagen.pixel(x, y));
                if (g >= fondo - 40)
                    continue;
                t.suma += fondo - g;
                if (primera < 0)
                    primera = y;
                // Updated for every ink pixel, so it ends as the span from the first to the last
                // inked row: ink on rows 5 to 14 gives 10.
                t.filas = y - primera + 1;
            }
        }
        return t;
    };
    for (imports::ListaArchivos *lista : {u41.flFiles, zip.flListaFiles}) {
        ASSERT_EQ(lista->ListCount(), 1);
        const QString nombre = lista->List(0);
        SCOPED_TRACE(nombre.toStdString());
        // Reference list twice the name's width, with the same folder and pattern, where the name
        // shows in the full font.
        imports::ListaArchivos ancha;
        ancha.resize(lista->fontMetrics().horizontalAdvance(nombre) * 2, lista->height());
        ancha.setPath(lista->Path());
        ancha.setPattern(lista->Pattern());
        ancha.show();
        QApplication::processEvents();

        const QRect fila = lista->visualItemRect(lista->item(0));
        // The row is no taller than the reference's single line.
        EXPECT_EQ(fila.height(), ancha.visualItemRect(ancha.item(0)).height()) << "one line";
        // The row ends inside the visible width and there is nothing to scroll to.
        EXPECT_LE(fila.right(), lista->viewport()->width() - 1);
        EXPECT_EQ(lista->horizontalScrollBar()->maximum(), 0);
        const Tinta t = tinta(*lista);
        const Tinta entera = tinta(ancha);
        // The ink spans no more rows than one line of the reference.
        EXPECT_LE(t.filas, entera.filas) << "the ink of one line";
        // Narrowed, not cut: nearly all the ink of the whole name.
        EXPECT_GT(t.suma, 0.8 * entera.suma) << t.suma << " against " << entera.suma;
    }
}

// A name wider than the room is narrowed just enough to fit, and stays readable; one that fits
// keeps its font.
TEST(FuenteDeUnaLinea, NarrowsOnlyWhatDoesNotFit)
{
    test_support::application();
    const QFont fuente = QApplication::font();
    const QFontMetrics normal(fuente);
    for (const QString &nombre : {QStringLiteral("386337920814763_PC.zip"),
                                  QStringLiteral("086320451789032RETENC41.TXT")}) {
        const int ancho = normal.horizontalAdvance(nombre);
        // Room of 100%, 95% and 85% of the name's width in the normal font.
        for (const double parte : {1.0, 0.95, 0.85}) {
            const int sitio = static_cast<int>(ancho * parte);
            const QFont f = imports::fuenteDeUnaLinea(fuente, nombre, sitio);
            const int ocupa = QFontMetrics(f).horizontalAdvance(nombre);
            EXPECT_LE(ocupa, sitio) << nombre.toStdString() << " in " << sitio;
            // The width used lies between the room minus one average character and the room: for a
            // 200-pixel name at 0.85 that is 170 at most and 170 minus one average character at
            // least.
            EXPECT_GE(ocupa, sitio - normal.averageCharWidth()) << nombre.toStdString();
            EXPECT_EQ(f.pixelSize(), fuente.pixelSize());
            if (parte == 1.0) {
                // When the name fits, the font comes back unchanged.
                EXPECT_EQ(f, fuente);
            }
        }
    }
}

TEST(DriveMessages, ErrorTexts)
{
    // Each code has a fixed text. In these examples the drive shows as its first character,
    // upper-cased: "a:" as "A", "/media" as "/".
    EXPECT_EQ(imports::FrmImportar::fMensajeUnidad(71, "a:"),
              "El disquete no esta listo. Verifique.");
    EXPECT_EQ(imports::FrmImportar::fMensajeUnidad(61, "a:"),
              "El disquete del Driver A esta lleno.\nRetire el disquete y cámbielo por otro "
              "disquete en blanco.\nIntente nuevamente por favor.");
    EXPECT_EQ(imports::FrmImportar::fMensajeUnidad(76, "/media"),
              "Ruta de Directorio no encontrado en Driver:/\nVerifique el correcto colocado del "
              "disquete.\nIntente nuevamente por favor.");
}

} // namespace
