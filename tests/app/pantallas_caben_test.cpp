// Every screen the menus, the dispatcher and its openers reach, opened offscreen on the demo
// family with the program's own fonts: every text fits its control, and no control covers
// another, unless the table of exceptions below says why.

#include "revision_pantalla.h"

#include "app/pantallas.h"
#include "tests/app/pantallas_registradas.h"
#include "famdb/famdb.h"
#include "imports/frmimportar.h"
#include "imports/listas_archivos.h"
#include "annex_entry/casillaef_reglas.h"
#include "annex_entry/frmperdidaejercant.h"
#include "annex_entry/nodomic_reglas.h"
#include "platform/controls/combo.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/tabstrip.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "printing/frmimpxpag.h"
#include "return_form/pages/frm863.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/textbox.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/frmconsist.h"
#include "shell/frmubigeo.h"
#include "shell/mdifrm.h"
#include "shell/shared_helpers.h"
#include "tests/support/demo_family.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <algorithm>
#include <map>
#include <set>

namespace {

using fit_test::Hallazgo;

// Where the layouts cannot give a text its room, or layer controls on purpose: the control
// and its fault as the test reports them, the measured pixels, and why it stands.
struct Excepcion {
    // The finding's text: screen/control, a colon, then the fault, matched whole.
    const char *control;
    // The measured size of the fault in pixels; it must match exactly, so a change of one pixel
    // either way is reported.
    int pixeles;
    const char *motivo;
};
// Looked up by text and pixels together at the end of the test. The same fault at two sizes, as a
// screen scrolled and unscrolled gives, therefore needs two entries. An entry that no finding
// matches is reported as no longer met, and only findings marked excusable may use an entry.
const Excepcion kExcepciones[] = {
    {"Frm863/SSTab2: reaches past its container qt_tabwidget_stackedwidget>QWidget@0,0", 11,
     "the outer strip's two-line tabs take more height than the design; only the inner "
     "strip's empty bottom edge is cut"},
    {"Frm863/SSTab3: reaches past its container qt_tabwidget_stackedwidget>QWidget@0,0", 11,
     "as SSTab2"},
    {"Frm863/SSTab4: reaches past its container qt_tabwidget_stackedwidget>QWidget@0,0", 11,
     "as SSTab2"},
    {"Frm863/qt_tabwidget_stackedwidget>QWidget@0,0>Frame@4,4: reaches past its container "
     "qt_tabwidget_stackedwidget>QWidget@0,0",
     11, "the page frame beside the inner strips, as SSTab2"},
    {"Frm863/qt_tabwidget_stackedwidget>QWidget@0,0>Frame@4,0: reaches past its container "
     "qt_tabwidget_stackedwidget>QWidget@0,0",
     34, "the balance sheet slides under its page by its scroll bar"},
    {"FrmContAbrirEnv/grdContrib: column 1 \"Razón Social\": data cut at the right", 20,
     "the fixed list keeps the sending date and the control number in view before the name, "
     "which takes all the other columns leave"},
    {"FrmTipPrnR/grdContrib: column 1 \"Razón Social\": data cut at the right", 65,
     "the fixed chooser keeps the sending date, the control number and Corr in view before "
     "the name, which takes all the other columns leave"},
    {"frmAsisCasillasEF/grdDetalleCasilla: column 7 \"Nombre o Razón Social\": data cut at the "
     "right",
     148,
     "a person's name of sixty characters: the name widens only into room the balance does not "
     "need; the consolidated line shows whole"},
    {"frmAsistGastosSujRet/frmAsistGastosSujRet>DBGrid@11,28: column 6 \"Denominación\": data "
     "cut at the right",
     231,
     "the longest service description, seventy characters with its blanks: the amounts beside "
     "it stay in view, and the service entry shows it whole"},
    {"Frm863/grdDistribucion: column 9 \"Retención del 4.1%\": reaches past the grid's edge", 20,
     "the annex list has more columns than its page is wide and scrolls sideways"},
    {"Frm863/grdDistribucion: column 10 \"Fecha de Pago de la Retención\": reaches past the "
     "grid's edge",
     120, "as column 9"},
    {"Frm863/grdDistribucion: column 9 \"Retención del 4.1%\": reaches past the grid's edge", 93,
     "as before, with a beneficiary's name that widens its column"},
    {"Frm863/grdDistribucion: column 10 \"Fecha de Pago de la Retención\": reaches past the "
     "grid's edge",
     193, "as column 9"},
    {"Frm863/grdGastos: column 5 \"Gastos y/o costo anual (sólo mayores a S/. 9,300). No sujeto "
     "a retención S/.\": reaches past the grid's edge",
     60, "the annex list has more columns than its page is wide and scrolls sideways"},
    {"Frm863/grdGastos: column 6 \"Gastos y/o costo anual (sólo mayores a S/. 9,300). Sujeto a "
     "retención S/.\": reaches past the grid's edge",
     200, "as column 5"},
    {"Frm863/grdGastos: column 7 \"Monto Retenido\": reaches past the grid's edge", 300,
     "as column 5"},
    {"Frm863/grdVehiculos: column 5 \"Porcentaje de Depreciación Acumulado\": reaches past the "
     "grid's edge",
     63, "the annex list has more columns than its page is wide and scrolls sideways"},
    {"frmInverExtranjero/cboVinculacion: open list text cut at the right", 132,
     "the open list keeps its design width; the box below it shows the whole description"},
    {"frmInverExtranjero/cboTipoOper: open list text cut at the right", 84, "as cboVinculacion"},
    {"frmFideicomiso/cboPatrimonio: open list text cut at the right", 13,
     "as cboVinculacion in the investment entry"},
    {"FrmAnexo317A/Frame2: reaches past its container FrmAnexo317A", 402,
     "the grid slides under the window's edge by the scroll bar"},
    {"FrmAnexo317A/Frame2: reaches past its container FrmAnexo317A", 283,
     "the same, scrolled right"},
    {"FrmAnexo317A/Frame2: shows content past its container FrmAnexo317A", 395,
     "the cells slide under the window's edge by the scroll bar"},
    {"FrmAnexo317A/Frame2: shows content past its container FrmAnexo317A", 276,
     "the same, scrolled right"},
    {"FrmAnexo317A/Frame1: lies over Frame2", 141,
     "the class captions stay in front of the sliding grid and paint their background"},
    {"FrmAnexo328B/Frame2: reaches past its container FrmAnexo328B", 421,
     "the grid slides under the window's edge by the scroll bar"},
    {"FrmAnexo328B/Frame2: reaches past its container FrmAnexo328B", 283,
     "the same, scrolled right"},
    {"FrmAnexo328B/Frame2: shows content past its container FrmAnexo328B", 419,
     "the cells slide under the window's edge by the scroll bar"},
    {"FrmAnexo328B/Frame2: shows content past its container FrmAnexo328B", 276,
     "the same, scrolled right"},
    {"FrmAnexo328B/Frame1: lies over Frame2", 141,
     "the class captions stay in front of the sliding grid and paint their background"},
    {"frmPreview/picFondo: reaches past its container frmPreview", 161,
     "the page background is wider than the viewer; the window clips it"},
    {"frmPreview/picFondo: shows content past its container frmPreview", 161,
     "the page picture on it slides by the scroll bars"},
    {"frmPreview/vsbPic_0: lies over picFondo", 19, "the scroll bars lie on the page background"},
    {"frmPreview/HScroll1: lies over picFondo", 19, "as vsbPic_0"},
    {"frmPreview/picPrevia_0: reaches past its container picFondo", 645,
     "the page picture slides inside the background by the scroll bars"},
    {"frmImpxPag/txtTotPaginas: lies over Text1", 12,
     "the page total lies over the blank gap of the notice's first line"},
    // A design's size is its outer size; where its buttons, scroll bars, toolbar or tab strip
    // lie past the client area that the frame leaves, the screen grows to show them.
    {"Frm863/Frm863: grown past its design's width", 7,
     "the tab strip and Salir end 60 twips past the sizable window's client area; the main "
     "window's width leaves room for all but 2 px of their margin"},
    {"FrmAnexo103/FrmAnexo103: grown past its design's width", 8,
     "the scroll bar ends 60 twips past the client area"},
    {"FrmAnexo103/FrmAnexo103: grown past its design's height", 26,
     "the buttons end 330 twips past the client area"},
    {"FrmAnexo105/FrmAnexo105: grown past its design's height", 19,
     "the buttons end 225 twips past the client area"},
    {"FrmAnexo126/FrmAnexo126: grown past its design's height", 22,
     "the buttons under the last rows end past the client area"},
    {"FrmAnexo128/FrmAnexo128: grown past its design's height", 14, "as box 126"},
    {"FrmAnexo317A/FrmAnexo317A: grown past its design's width", 7,
     "the scroll bar ends past the client area"},
    {"FrmAnexo317A/FrmAnexo317A: grown past its design's height", 26,
     "the buttons end 330 twips past the client area"},
    {"FrmAnexo328B/FrmAnexo328B: grown past its design's width", 7, "as box 317"},
    {"FrmAnexo328B/FrmAnexo328B: grown past its design's height", 26, "as box 317"},
    {"frmImportarU41/frmImportarU41: grown past its design's height", 21,
     "the buttons end 255 twips past the client area"},
    {"frmImportarCasEF/frmImportarCasEF: grown past its design's height", 21, "as frmImportarU41"},
    {"FrmImportar/FrmImportar: grown past its design's height", 20,
     "the buttons end 240 twips past the client area"},
    {"frmImportAnticipo/frmImportAnticipo: grown past its design's height", 20,
     "as the payments import"},
    {"frmPreview/frmPreview: grown past its design's width", 12,
     "the toolbar's design width, 75 twips wider than the window; the main window's width "
     "leaves room for all but 3 px of its margin"},
    {"frmPreview/frmPreview: grown past its design's height", 29,
     "the toolbar ends at the window's outer edge; the viewer rises to end above the main "
     "window's status bar"},
    {"frmImpxPag/frmImpxPag: grown past its design's height", 22,
     "the buttons end 270 twips past the client area"},
};

// Controls widened past their design so that their text shows whole, in twips: the least
// widening that does it, a pixel less cuts the text again.
struct Ensanche {
    // The control as screen/control; the part after the slash is the name searched for among the
    // screen's children.
    const char *control;
    int diseno;
    // The widened width in twips, compared with the control's pixel width through twipsToPixels.
    int ancho;
    const char *motivo;
};
// Checked in the new return's taxpayer-chosen state, where CmbRuc has its widened width.
const Ensanche kEnsanches[] = {
    {"Frm863/CmbRuc", 1370, Frm863::kAnchoCmbRucElegido,
     "a new return's taxpayer list after the choice: the 11-digit RUC beside the arrow"},
};

// A screen in one of its states: `abre` shows it modally (or, for the main window, leaves it
// shown); `estados` may change it before each further look.
struct Pantalla {
    // Names the screen in findings and, with a state's name added, in picture file names.
    QString nombre;
    // Must open the screen and return only once it is closed; the modal loop inside it is what
    // lets revisa look at the screen meanwhile.
    std::function<void()> abre;
    // Applied in order to the same open screen, so each state sees the changes of the states
    // before it; the deleted states undo the added lines this way.
    std::vector<std::pair<QString, std::function<void(QWidget *)>>> estados = {};
};

class PantallasCabenTest : public ::testing::Test {
protected:
    // Each test starts from the demo family. The app state points at its database and report
    // folder, the module definition is installed and the demo annexes are added, with the
    // install's errors printed if that fails. The seven-page report is copied into RPT for the
    // preview screen.
    void SetUp() override
    {
        test_support::application();
        m_family.open();
        AppState &app = app_state();
        app.gsBaseDatos = m_family.dir() + famdb::kDatabaseName;
        app.gsRutaRpt = m_family.dir() + "RPT";
        app.giOpcion = 0;
        const test_support::TabloadRun run = m_family.installModule(
            test_support::kOneTransferDefinition);
        ASSERT_TRUE(m_family.addDemoAnnexes()) << run.errors;

        app_test::pantallasRegistradas();
        std::filesystem::copy_file(std::string(SCREENS_TEST_REPORT),
                                   m_family.dir() + "RPT/report_seven_pages.prn");
    }
    void TearDown() override { m_family.close(); }

    // Looks at the modal screen `p.abre` shows, once per state, then closes it.
    void revisa(const Pantalla &p)
    {
        // The looks run from a zero-interval timer. p.abre blocks in the screen's modal loop and
        // the timer fires inside that loop. The first time a modal widget is active, the timer
        // looks at it in each state and closes it, which ends the loop and lets p.abre return.
        bool visto = false;
        QTimer sondeo;
        sondeo.setInterval(0);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            // Ticks before the screen is up, and any after its one look, do nothing.
            if (!w || visto)
                return;
            visto = true;
            sondeo.stop();
            mira(w, p.nombre);
            for (const auto &[estado, cambia] : p.estados) {
                cambia(w);
                QApplication::processEvents();
                mira(w, p.nombre + QLatin1Char(' ') + estado);
            }
            // Closing here is what returns control to p.abre; without it, the test would wait in
            // the modal loop.
            cierra(w);
        });
        sondeo.start();
        p.abre();
        sondeo.stop();
        // A screen that never became modal is a finding that no exception can excuse.
        if (!visto)
            m_hallazgos.push_back(
                {p.nombre, QStringLiteral("the screen did not open"), 0, false, p.nombre});
    }

    // Saves an optional picture, then adds the checker's findings for the screen under the given
    // name.
    void mira(QWidget *w, const QString &nombre)
    {
        // For looking at the screens: SCREENS_FIT_PNG names a folder for a picture of each;
        // on a real X display the picture is the display's, taken by ImageMagick's import.
        const QString carpeta = qEnvironmentVariable("SCREENS_FIT_PNG");
        if (!carpeta.isEmpty()) {
            const QString archivo = carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png");
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                QElapsedTimer reloj;
                reloj.start();
                // On a real display the window system paints on its own schedule, so events are
                // pumped for 300 ms before the display is taken.
                while (reloj.elapsed() < 300)
                    QApplication::processEvents(QEventLoop::AllEvents, 50);
                const int estado = QProcess::execute(QStringLiteral("import"),
                                                     {QStringLiteral("-window"),
                                                      QStringLiteral("root"), archivo});
                // Without ImageMagick the display is still pictured, by Qt from the root
                // window, rather than leaving the folder silently empty.
                if (estado < 0 && !QGuiApplication::primaryScreen()->grabWindow(0).save(archivo))
                    ADD_FAILURE() << "no picture of " << nombre.toStdString();
            } else {
                // Offscreen, the widget paints itself into the picture.
                w->grab().save(archivo);
            }
        }
        for (const Hallazgo &h : fit_test::fRevisaPantalla(w, nombre))
            m_hallazgos.push_back(h);
    }

    // Closes a modal screen and the modal screens it opened, innermost first.
    static void cierra(QWidget *w)
    {
        // Closes from the active modal screen inward: each close makes the next one active, and
        // the loop stops after w, so modal screens beneath w stay open. A QDialog is ended with
        // done(0) to leave its exec loop; any other modal widget is hidden.
        while (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->done(0);
            else
                modal->hide();
            if (modal == w)
                break;
        }
    }

    // The taxpayer's name from CONT, or empty when the RUC has no row.
    std::string razon(const char *ruc)
    {
        const auto filas = test_support::rows(m_family.db(),
                                              "SELECT Nombre FROM CONT WHERE doc_id_d = ?",
                                              {dao::Value(std::string(ruc))});
        return filas.empty() ? std::string() : filas[0][0];
    }

    // The control number from HCAB of the return with this RUC and correlative, or empty when none
    // matches.
    std::string control(const char *ruc, const char *correl)
    {
        const auto filas = test_support::rows(
            m_family.db(), "SELECT control FROM HCAB WHERE doc_id_d = ? AND correl = ?",
            {dao::Value(std::string(ruc)), dao::Value(std::string(correl))});
        return filas.empty() ? std::string() : filas[0][0];
    }

    test_support::ScopedEnv m_user{"TRIVOX_DBUSER", nullptr};
    test_support::ScopedEnv m_password{"TRIVOX_DBPASSWORD", nullptr};
    test_support::DemoFamily m_family{"screens_fit"};
    msg::Script m_script;
    // Findings from every screen and state, compared with the exceptions only after all screens
    // have been seen.
    std::vector<Hallazgo> m_hallazgos;
};

// A dispatched screen in one mode.
std::function<void()> anexo(const std::string &clave, int accion,
                            std::vector<std::string> datos = {}, const std::string &c481 = {},
                            bool historico = false)
{
    // The returned function captures its arguments by value, so it can run after they are gone.
    // historico selects the sent taxpayer with its second correlative; otherwise the unsent
    // taxpayer is used with no correlative. c481 is passed in both of its places.
    return [=] {
        const std::string ruc = historico ? famdb::kRucSent : famdb::kRucUnsent;
        fAbreAnexo(ruc, accion, clave, c481, c481, historico,
                   historico ? famdb::kCorrelSecond : "", datos);
    };
}

// Every amount box the user types into holds the longest amount it takes, entered as the
// user does (in, the digits its limit allows, out), and the totals computed from them follow.
void montosMasLargos(QWidget *w)
{
    // The return form's identification boxes take codes and document numbers.
    const std::set<QString> noMontos = {"TxtValor_137", "TxtValor_208", "TxtValor_211",
                                        "TxtValor_212", "TxtValor_225", "TxtValor_226",
                                        "TxtValor_231", "TxtValor_232"};
    // Both passes take only visible, right-aligned boxes that are not in noMontos.
    const QList<controls::TextBox *> cajas = w->findChildren<controls::TextBox *>();
    // Boxes filled from elsewhere (an assistant's total) first, at the longest a box holds.
    for (controls::TextBox *caja : cajas) {
        // Locked boxes get fMontoMasLargo(15) directly, which is 999,999,999,999 as its own test
        // shows.
        if (!noMontos.count(caja->objectName()) && !caja->isHidden() && caja->Locked()
            && (caja->alignment() & Qt::AlignRight))
            caja->setText(fit_test::fMontoMasLargo(15));
    }
    for (controls::TextBox *caja : cajas) {
        // Disabled, locked, hidden, left-aligned and identification boxes are skipped.
        if (noMontos.count(caja->objectName()) || caja->isHidden() || !caja->isEnabled()
            || caja->Locked() || !(caja->alignment() & Qt::AlignRight))
            continue;
        // The focus events around the new text let the box's own handling run as it does for a
        // user; that handling is what makes the totals follow.
        caja->raiseGotFocus();
        // At least one digit and at most twelve: MaxLength 0 gives one 9, MaxLength 8 gives eight,
        // and MaxLength 20 gives twelve.
        const int digitos = std::clamp(caja->MaxLength(), 1, 12);
        caja->setText(QString(digitos, QLatin1Char('9')));
        caja->raiseLostFocus();
    }
}

// A new return's taxpayer list after a choice, narrowed to its number.
void eligeContribuyente(QWidget *w)
{
    // Index 0 picks the first taxpayer in the list; a screen without CmbRuc is left as it is.
    if (auto *lista = w->findChild<controls::Combo *>(QStringLiteral("CmbRuc")))
        lista->setListIndex(0);
}

// Whether a widening is the least that shows the control's text: at its width the screen has
// no fault of the control, a pixel narrower it has.
QString fRevisaEnsanche(QWidget *pantalla, const Ensanche &e)
{
    // Returns empty when the widening is the least that works, and otherwise says what is wrong.
    // The name after the slash finds the control, so Frm863/CmbRuc gives CmbRuc.
    const QString nombre = QString::fromUtf8(e.control).section(QLatin1Char('/'), 1);
    auto *control = pantalla->findChild<QWidget *>(nombre);
    if (!control)
        return QStringLiteral("not found");
    // The control must already have the listed width; otherwise the probes would measure some
    // other width.
    if (control->width() != controls::twipsToPixels(e.ancho))
        return QStringLiteral("%1 px wide, not %2 twips").arg(control->width()).arg(e.ancho);
    // The probes leave no pictures.
    const test_support::ScopedEnv sinFotos{"SCREENS_FIT_PNG", nullptr};
    const auto fallas = [&] {
        int n = 0;
        for (const Hallazgo &h : fit_test::fRevisaPantalla(pantalla, QString()))
            n += h.control == QString::fromUtf8(e.control);
        return n;
    };
    const int conAncho = fallas();
    // One pixel narrower, then back again, so later looks see the control at its listed width.
    control->resize(control->width() - 1, control->height());
    const int conMenos = fallas();
    control->resize(control->width() + 1, control->height());
    // A fault at the listed width is reported first, since the width is not enough at all and the
    // narrower count says nothing then.
    if (conAncho > 0)
        return QStringLiteral("still cut");
    if (conMenos == 0)
        return QStringLiteral("wider than it needs");
    return QString();
}

// Adds (or deletes again) the consolidated line and a line with the longest name the entry
// takes to a box's detail list, and reads the list again.
void lineasLargas(QWidget *w, bool agrega)
{
    // The consolidated line uses the company option and type 99, and the long person uses type 01
    // with number 40999999. Both go to box 301 with amount 120000, and deleting finds them by the
    // same type and number.
    anexo::Persona consolidado;
    consolidado.iOpcion = 0;
    consolidado.sRazon = anexo::kConsolidado;
    // A person's name runs to sixty characters.
    anexo::Persona larga;
    larga.iOpcion = 1;
    larga.sApePat = "VALDERRAMA CASTAÑEDA";
    larga.sApeMat = "SANTISTEBAN VILLAREA";
    larga.sNombres = "MARIA DEL ROSARIO";
    const std::pair<const char *, anexo::Persona> lineas[] = {{anexo::kNumeroConsolidado,
                                                               consolidado},
                                                              {"40999999", larga}};
    for (const auto &[numero, persona] : lineas) {
        const char *tipo = persona.iOpcion == 0 ? "99" : "01";
        if (agrega)
            anexo::GrabarDetalle(famdb::kRucUnsent, "301", {tipo, numero, persona, "120000"});
        else
            anexo::EliminarDetalle(famdb::kRucUnsent, "301", tipo, numero);
    }
    // The screen's data control is refreshed so that its grid reads the changed rows.
    if (auto *datos = w->findChild<controls::DataControl *>())
        datos->Refresh();
}

// Adds (or deletes again) the service with the longest description and the largest amounts
// to a beneficiary's services list, and reads the list again.
void servicioLargo(QWidget *w, bool agrega)
{
    // Stores service 10 for the type 6 beneficiary; deleting removes that same service again.
    if (agrega) {
        anexo::GrabarGasto(famdb::kRucUnsent, "6", "20100045215",
                           {"10", "999999999999", "30", "299999999999.70", "89999999999.91"});
    } else {
        anexo::EliminarServicio(famdb::kRucUnsent, "6", "20100045215", "10");
    }
    if (auto *datos = w->findChild<controls::DataControl *>())
        datos->Refresh();
}

// Opens the folder list at `carpeta` and types the first letters of one of its subfolders.
void carpetaTecleada(QWidget *w, const std::string &carpeta, const QString &letras)
{
    // A screen without the folder list is left as it is.
    auto *lista = w->findChild<imports::ListaDirectorios *>();
    if (!lista)
        return;
    lista->setPath(QString::fromStdString(carpeta));
    lista->setFocus();
    for (const QChar letra : letras) {
        // Each letter is upper-cased and mapped to its key code from Qt::Key_A, so t gives
        // Qt::Key_T; the letter itself goes as the event's text.
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A + (letra.toUpper().unicode() - 'A'),
                        Qt::NoModifier, letra);
        // Sent straight to the list, so it receives the keys without any focus change.
        QApplication::sendEvent(lista, &tecla);
    }
}

// Opens the chosen folder as Space does.
void abreCarpeta(QWidget *w)
{
    if (auto *lista = w->findChild<imports::ListaDirectorios *>()) {
        // A Space press, with its text, sent to the list opens the folder chosen by the typed
        // letters.
        QKeyEvent espacio(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(lista, &espacio);
    }
}

void desplazaALaDerecha(QWidget *w)
{
    // Moving the scroll bar to its maximum gives the scrolled-right state that the exceptions
    // list.
    if (auto *barra = w->findChild<QScrollBar *>(QStringLiteral("HScroll1")))
        barra->setValue(barra->maximum());
}

TEST_F(PantallasCabenTest, EveryScreenShowsItsTextsWholeAndUncovered)
{
    // The pictures' folder is made where it is missing, rather than leave no picture unsaid.
    if (const QString fotos = qEnvironmentVariable("SCREENS_FIT_PNG"); !fotos.isEmpty()) {
        // Made before any screen opens, so a folder that cannot be made stops the test instead of
        // failing every save.
        ASSERT_TRUE(QDir().mkpath(fotos))
            << "SCREENS_FIT_PNG names a folder that cannot be made: " << fotos.toStdString();
    }
    // Placed as its load places it (the rest of that load needs the settings file).
    MDIFrm principal;
    // Values in twips, as the main window's load gives them.
    pUbicaFormulario(&principal, -60, -60, 7320, 9720);
    // Registered in screen_state so that code reading screen_state().MDIFrm finds this window.
    screen_state().MDIFrm = &principal;
    principal.show();
    QApplication::processEvents();
    // The main window is not modal, so it is looked at directly rather than through revisa.
    mira(&principal, QStringLiteral("MDIFrm"));

    const std::string rucEnviado = famdb::kRucSent;
    const std::string rucPendiente = famdb::kRucUnsent;
    // Names and the control number are read from the family's database, so the sent return opens
    // with its stored values.
    const std::string razonEnviado = razon(famdb::kRucSent);
    const std::string razonPendiente = razon(famdb::kRucUnsent);
    const std::string controlEnviado = control(famdb::kRucSent, famdb::kCorrelSecond);
    const std::string informe = "report_seven_pages.prn";
    // The text import's file, in a folder of its own.
    files::writeTextAtomic(m_family.dir() + "tmp/0863" + rucPendiente + "RETENC41.TXT", "");

    // revisa opens and looks at each entry in turn; an entry's states run in their listed order on
    // the same open screen.
    const std::vector<Pantalla> pantallas = {
        // The main window's menus, and the return form in each of its modes.
        {"Frm863 new",
         [&] { principal.mnuNueva_Click(); },
         {{"taxpayer chosen",
           [&](QWidget *w) {
               // The widenings are checked once the taxpayer is chosen, and their findings are
               // kept under this case's name.
               eligeContribuyente(w);
               for (const Ensanche &e : kEnsanches) {
                   const QString falta = fRevisaEnsanche(w, e);
                   if (!falta.isEmpty())
                       m_hallazgos.push_back({QString::fromUtf8(e.control),
                                              QStringLiteral("widening: ") + falta, 0, false,
                                              QStringLiteral("Frm863 new taxpayer chosen")});
               }
           }}}},
        {"Frm863 sent",
         [&] {
             // The sent return is opened with True, its correlative and its control number; the
             // pending one below is opened with False and no further fields.
             pAbreDeclaracion(1, {rucEnviado, razonEnviado, "True", famdb::kCorrelSecond,
                                  controlEnviado});
         }},
        // The modify mode last: its working copies feed the annex screens below.
        {"Frm863 modify",
         [&] {
             pAbreDeclaracion(1, {rucPendiente, razonPendiente, "False"});
         },
         {{"longest amounts", montosMasLargos}}},
        {"FrmContAbrir modify", [&] { principal.mnuModificar_Click(); }},
        {"FrmContAbrir delete", [&] { principal.mnuEliminar_Click(); }},
        {"FrmContAbrirEnv register", [&] { principal.mnuRegistrar_Click(); }},
        {"FrmContAbrirEnv delete", [&] { principal.mnuEliminar1_Click(); }},
        {"FrmTipPrnR unsent", [&] { principal.mnuImprimir_Click(); }},
        {"FrmTipPrnR sent", [&] { principal.mnuImprimir1_Click(); }},
        {"FrmConsFac", [&] { principal.mnuFactores_Click(); }},
        {"FrmConsultas banks", [&] { principal.mnuDocIdent_Click(); }},
        {"FrmConsultas countries", [&] { principal.mnupais_Click(); }},
        {"FrmConsultas UIT", [&] { principal.mnuUIT_Click(); }},
        {"frmAcercade", [&] { principal.mnuAcercade_Click(); }},
        // Box assistants.
        {"frmAnexo103", anexo("frmAnexo103", 0), {{"longest amounts", montosMasLargos}}},
        {"frmAnexo105", anexo("frmAnexo105", 0), {{"longest amounts", montosMasLargos}}},
        {"frmanexo126",
         anexo("frmanexo126", 0, {}, "126"),
         {{"longest amounts", montosMasLargos}}},
        {"frmanexo131",
         anexo("frmanexo131", 0, {}, "128"),
         {{"longest amounts", montosMasLargos}}},
        {"frmanexo317A 317",
         anexo("frmanexo317A", 0, {}, "317"),
         {{"scrolled", desplazaALaDerecha}, {"longest amounts", montosMasLargos}}},
        {"frmanexo317A 417",
         anexo("frmanexo317A", 0, {}, "417"),
         {{"longest amounts", montosMasLargos}}},
        {"frmanexo328B 328",
         anexo("frmanexo328B", 0, {}, "328"),
         {{"scrolled", desplazaALaDerecha}, {"longest amounts", montosMasLargos}}},
        {"frmanexo328B 428",
         anexo("frmanexo328B", 0, {}, "428"),
         {{"longest amounts", montosMasLargos}}},
        {"frmanexo317A 317 sent",
         anexo("frmanexo317A", 0, {}, "317", true),
         {{"scrolled", desplazaALaDerecha}}},
        // Annex entry screens and their lists.
        {"frasiscasillasef",
         anexo("frasiscasillasef", 1, {"301", "Cuentas por cobrar"}),
         {{"long names", [&](QWidget *w) { lineasLargas(w, true); }},
          {"long names deleted", [&](QWidget *w) { lineasLargas(w, false); }}}},
        {"frasiscasillasefing new", anexo("frasiscasillasefing", 1, {"301", "", ""})},
        {"frasiscasillasefing modify",
         anexo("frasiscasillasefing", 2, {"301", "6", "20100045215"})},
        {"frmRetDistribucionUtil new", anexo("frmRetDistribucionUtil", 1, {"", "", "", ""})},
        {"frmRetDistribucionUtil modify",
         anexo("frmRetDistribucionUtil", 2, {"1", "40123456", "30/06/2003", "15/07/2003"})},
        {"frmNoDomic new", anexo("frmNoDomic", 0)},
        {"frmAsistGastosSujRet",
         anexo("frmAsistGastosSujRet", 0, {"6", "20100045215"}),
         {{"longest service", [](QWidget *w) { servicioLargo(w, true); }},
          {"longest service deleted", [](QWidget *w) { servicioLargo(w, false); }}}},
        {"frmGastosNoDomDet new",
         anexo("frmGastosNoDomDet", 0, {"6", "20100045215", ""}),
         {{"service and longest amounts",
           [](QWidget *w) {
               // The ninth entry of the service list is chosen before the amounts are filled.
               if (auto *lista = w->findChild<controls::Combo *>(QStringLiteral("cboGastos")))
                   lista->setListIndex(8);
               montosMasLargos(w);
           }}}},
        {"frmInverExtranjero new", anexo("frmInverExtranjero", 0, {"", "", "", ""})},
        {"frmInverExtranjero modify",
         anexo("frmInverExtranjero", 1, {"ANDES HOLDING CORP.", "9249", "02", "05"})},
        {"frmFideicomiso new", anexo("frmFideicomiso", 0, {"", "", "", "", "", "", ""})},
        {"frmDetVehiculos new", anexo("frmDetVehiculos", 1, {"", ""})},
        {"frmDetVehiculos modify", anexo("frmDetVehiculos", 2, {"A2", "PGA-457"})},
        {"frmPerdidaEjercAnt new", [&] { anexo::pAbrePerdidaEjercAnt(rucPendiente, "0"); }},
        // Imports.
        {"frmImportarU41",
         anexo("frmImportarU41", 0),
         {{"folder typed",
           [&](QWidget *w) { carpetaTecleada(w, m_family.dir(), QStringLiteral("tm")); }},
          {"folder opened", abreCarpeta}}},
        {"frasiscasillasefimp", anexo("frasiscasillasefimp", 0, {"301"})},
        {"frmImportar payments",
         [&] { imports::fImportarPagosACuenta(rucPendiente); },
         {{"folder typed",
           [&](QWidget *w) { carpetaTecleada(w, m_family.dir(), QStringLiteral("tm")); }}}},
        {"frmImportar additional", [&] { imports::fImportarAnticipoAdicional(rucPendiente); }},
        // Printing.
        {"frmPreview", [&] { pAbrePreview(informe, "Vprevia"); }},
        {"frmImpxPag",
         [&] {
             // A four-digit page count in the title and in the total box, the text the
             // txtTotPaginas exception measures.
             frmImpxPag dialogo;
             dialogo.Tag = QString::fromStdString(informe);
             dialogo.setWindowTitle(QStringLiteral("Impresión de 1234 páginas"));
             dialogo.txtTotPaginas()->setText(QStringLiteral("1234"));
             dialogo.exec();
         }},
        // Dialogs the return form opens itself.
        {"frmUbigeo",
         [&] {
             frmUbigeo picker;
             picker.setWindowTitle(QStringLiteral("Ubigeo Zona "));
             picker.exec();
         }},
        {"FrmConsist",
         [&] {
             // FrmConsist reads the file that app_state().gsArchivo names, so a one-line message
             // is written there first.
             const std::string archivo = m_family.dir() + "Mens.txt";
             files::writeTextAtomic(archivo, "Casilla 100: falta el dato.\r\n");
             app_state().gsArchivo = archivo;
             FrmConsist dialogo;
             dialogo.exec();
         }},
    };
    for (const Pantalla &p : pantallas)
        revisa(p);

    // excusas maps each exception's text and pixels to its entry; two entries with the same text
    // and pixels would collapse into one here.
    std::map<std::pair<QString, int>, const Excepcion *> excusas;
    for (const Excepcion &e : kExcepciones)
        excusas[{QString::fromUtf8(e.control), e.pixeles}] = &e;
    std::map<const Excepcion *, bool> usadas;
    QStringList faltas;
    QSet<QString> vistas;
    for (const Hallazgo &h : m_hallazgos) {
        // A finding is excused only if it is excusable and its text and pixels match an entry. For
        // example, column 9 of Frm863/grdDistribucion reaching 20 px past the edge matches its
        // entry. At 21 px it would be listed as a fault, and the 20 px entry as no longer met
        // unless another finding still matched it.
        const auto it = excusas.find({h.control + QStringLiteral(": ") + h.falta, h.pixeles});
        if (h.excusable && it != excusas.end()) {
            usadas[it->second] = true;
            continue;
        }
        const QString falta
            = QStringLiteral("%1: %2: %3 px").arg(h.control, h.falta).arg(h.pixeles);
        // Each text-and-pixels fault is reported once, with the case that showed it first.
        if (vistas.contains(falta))
            continue;
        vistas.insert(falta);
        faltas << falta + QStringLiteral("  (") + h.caso + QLatin1Char(')');
    }
    // Entries that no finding matched are faults too, so exceptions that stop applying are noticed
    // and can be removed.
    for (const auto &[clave, e] : excusas) {
        if (!usadas[e])
            faltas << QStringLiteral("exception no longer met: %1").arg(clave.first);
    }
    EXPECT_TRUE(faltas.isEmpty()) << faltas.size() << " faults:\n"
                                  << faltas.join(QLatin1Char('\n')).toStdString();
}

TEST(MontoMasLargo, GroupsTheDigitsThatTheLengthHolds)
{
    // The length counts the commas: 15 characters hold twelve digits in four groups, 14 hold
    // eleven, 12 hold nine, and 1 holds a single 9.
    EXPECT_EQ(fit_test::fMontoMasLargo(15), "999,999,999,999");
    EXPECT_EQ(fit_test::fMontoMasLargo(14), "99,999,999,999");
    EXPECT_EQ(fit_test::fMontoMasLargo(12), "999,999,999");
    EXPECT_EQ(fit_test::fMontoMasLargo(1), "9");
}

} // namespace
