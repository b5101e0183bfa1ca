/*
 * Shows the text file named by gsArchivo in a read-only, unwrapped monospace view, and prints it
 * as a numbered list. The constructor builds the view and two buttons, then calls Form_Load, which
 * reads the file and turns a read failure into std::runtime_error. Imprimir reads the file again
 * through pImprimeInconsistencias, either onto the printer set by setImpresora or onto a
 * DefaultPrinter whose PDF name archivoPdf derives from the file's name. imprime lays out the
 * page, and every PrintError is turned into a message in one place. Aceptar sets gsAcepta to "A"
 * before accepting.
 */
#include "shell/frmconsist.h"

#include "platform/controls/label.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/printer/printer.h"
#include "shell/app_state.h"
#include "shell/mensajes.h"

#include <QDate>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTime>

#include <stdexcept>

namespace {

// Lines per page, and the vertical step in twips from one printed line to the next.
constexpr int kLineasPorPagina = 40;
constexpr int kPaso = 270;
// The number carried by the PrintError raised when the file cannot be read.
constexpr int errArchivoNoEncontrado = 53;

// The number as the platform writes a positive number alone: a leading blank.
QString conBlanco(int n)
{
    return QStringLiteral(" ") + QString::number(n);
}

QString leeArchivo(const std::string &path)
{
    // An empty optional means the file could not be read; that becomes a PrintError.
    const std::optional<std::string> texto = files::readText(path);
    if (!texto)
        throw printer::PrintError(errArchivoNoEncontrado, "No se encuentra el archivo " + path);
    return QString::fromStdString(*texto);
}

// Lines as a line-by-line read sees them: a final line break ends the last line.
QStringList lineasDe(QString texto)
{
    // Example: "a\r\nb\r\n" becomes "a\nb\n", then "a\nb", giving two lines. Empty text gives no
    // lines, and "a\n\n" gives "a" and "".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (texto.isEmpty())
        return {};
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    return texto.split(QLatin1Char('\n'));
}

void imprime(printer::Printer &impresora, const QStringList &lineas)
{
    // The short date and time of the platform the module was written for, whatever this
    // system's locale says.
    pImprimeTexto(impresora, 400, 300, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                  true, 8);
    pImprimeTexto(impresora, 4500, 300, QStringLiteral("INCONSISTENCIAS DETECTADAS "), true, 8);
    pImprimeTexto(impresora, 400, 570, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                  true, 8);
    pImprimeTexto(impresora, 3500, 570,
                  QStringLiteral("DECLARACION PAGO ANUAL IMPUESTO A LA RENTA 3RA. CAT. 2003"),
                  true, 8);

    // A full page goes on a fresh one, however long the file.
    int k = 0;
    for (int n = 1; n <= lineas.size(); ++n) {
        if (k == kLineasPorPagina) {
            impresora.newPage();
            k = 0;
        }
        ++k;
        pImprimeTexto(impresora, 400, 1000 + (k - 1) * kPaso,
                      conBlanco(n) + QStringLiteral(". ") + lineas.at(n - 1), false, 8);
    }
    // The total goes one step below the last line on the current page. With no lines, k is 0 and
    // the total prints at y 1000.
    pImprimeTexto(impresora, 500, 1000 + k * kPaso,
                  QStringLiteral(" Inconsistencias Detectadas : ") + conBlanco(lineas.size()),
                  false, 8);
    // The frame is drawn only on the last page, from y 720 down to 270 twips below the total line;
    // for k = 1 the bottom is 1540.
    pImprimeCuadro(impresora, 300, 720, 10000, 1270 + k * kPaso);
    impresora.endDoc();
}

std::string archivoPdf(const std::string &archivo)
{
    const QFileInfo info(QString::fromStdString(archivo));
    // completeBaseName drops only the last suffix, so "inc.2003.txt" gives "inc.2003.pdf".
    const std::string nombre = (info.completeBaseName() + QStringLiteral(".pdf")).toStdString();
    const std::string &rpt = app_state().gsRutaRpt;
    // The report folder is used only when it is set, exists and joinInside returns a path;
    // otherwise the PDF goes next to the source file.
    if (!rpt.empty() && files::folderExists(rpt)) {
        if (auto pdf = files::joinInside(files::resolvePath(rpt), nombre))
            return *pdf;
    }
    return (info.absolutePath() + QLatin1Char('/')).toStdString() + nombre;
}

} // namespace

FrmConsist::FrmConsist(QWidget *parent) : controls::Form(parent)
{
    setObjectName(QStringLiteral("FrmConsist"));
    controls::setWindowStyle(this, controls::fixedDialog());
    setWindowTitle(QStringLiteral("Inconsistencias detectadas"));
    // As wide as the main window (9720): less the 30 twips (two pixels) by which the fixed
    // frame's borders are thinner than the main window's, or it would stand past its sides.
    controls::resizeTwips(this, 9720 - 30, 6705);

    auto *lbl = new controls::Label(
        QStringLiteral("En su declaración se han detectado las siguientes inconsistencias :"),
        this);
    lbl->setObjectName(QStringLiteral("Label1"));
    controls::placeTwips(lbl, 120, 120, 9360, 285);

    m_TxtPreliminar = new QPlainTextEdit(this);
    m_TxtPreliminar->setObjectName(QStringLiteral("TxtPreliminar"));
    m_TxtPreliminar->setReadOnly(true);
    m_TxtPreliminar->setFrameShape(QFrame::NoFrame);
    // Lines never wrap, and both scroll bars always show, so long lines scroll sideways.
    m_TxtPreliminar->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_TxtPreliminar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_TxtPreliminar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_TxtPreliminar->setFont(controls::sysFont(QStringLiteral("Courier New"), 8.25));
    controls::placeTwips(m_TxtPreliminar, 120, 480, 9360, 4980);

    m_cmdImprimir = new controls::CommandButton(QStringLiteral("&Imprimir"), this);
    m_cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    controls::placeTwips(m_cmdImprimir, 3000, 5640, 1335, 405);
    connect(m_cmdImprimir, &controls::CommandButton::Click, this, &FrmConsist::cmdImprimir_Click);

    m_cmdAceptar = new controls::CommandButton(QStringLiteral("&Aceptar"), this);
    m_cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    controls::placeTwips(m_cmdAceptar, 5265, 5640, 1335, 405);
    connect(m_cmdAceptar, &controls::CommandButton::Click, this, &FrmConsist::cmdAceptar_Click);

    Form_Load();
}

void FrmConsist::Form_Load()
{
    controls::setMousePointer(controls::MousePointer::Default);
    QString texto;
    try {
        texto = leeArchivo(app_state().gsArchivo);
    } catch (const printer::PrintError &e) {
        // Rethrown as a standard exception with the same message, so the caller opening the dialog
        // does not need the printer's error type.
        throw std::runtime_error(e.what());
    }
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_TxtPreliminar->setPlainText(texto);
}

void FrmConsist::cmdImprimir_Click()
{
    // m_impresora is not owned here; when it is null, the default printer is used.
    if (m_impresora)
        pImprimeInconsistencias(*m_impresora);
    else
        pImprimeInconsistencias();
}

void FrmConsist::cmdAceptar_Click()
{
    // Set before accept, so code that reads gsAcepta after the dialog closes sees it.
    app_state().gsAcepta = "A";
    accept();
}

void pImprimeTexto(printer::Printer &impresora, int x, int y, const QString &texto, bool bNegrita,
                   double dTamano)
{
    // The font is set on every call because it carries over between calls on the same printer;
    // pImprimeCuadro resets it to 8-point regular.
    impresora.setFont(QStringLiteral("Courier new"), dTamano, bNegrita);
    impresora.printText(x, y, texto);
}

void pImprimeCuadro(printer::Printer &impresora, int izquierda, int arriba, int derecha, int abajo)
{
    impresora.setFont(QStringLiteral("Courier new"), 8, false);
    impresora.drawLine(izquierda, arriba, izquierda, abajo, 1);
    impresora.drawLine(derecha, arriba, derecha, abajo, 1);
    impresora.drawLine(izquierda, arriba, derecha, arriba, 1);
    impresora.drawLine(izquierda, abajo, derecha, abajo, 1);
}

void pImprimeInconsistencias(printer::Printer &impresora)
{
    // The pointer goes back to default after a PrintError has been reported as well.
    controls::setMousePointer(controls::MousePointer::Hourglass);
    try {
        imprime(impresora, lineasDe(leeArchivo(app_state().gsArchivo)));
    } catch (const printer::PrintError &e) {
        std::string texto;
        // Three error numbers map to fixed messages. Any other shows its number and text: number 7
        // with text "x" gives "Error Técnico : ( 7) x".
        switch (e.number()) {
        case 380: texto = mensajes::kSinInformacion; break;
        case printer::errPrinter: texto = mensajes::kSinImpresora; break;
        case printer::errCancelled: texto = mensajes::kImpresionCancelada; break;
        default:
            texto = "Error Técnico : (" + conBlanco(e.number()).toStdString() + ") " + e.what();
        }
        msg::show(texto, msg::Buttons::Ok, msg::Icon::Critical, "Impresión");
    }
    controls::setMousePointer(controls::MousePointer::Default);
}

void pImprimeInconsistencias()
{
    const std::string &archivo = app_state().gsArchivo;
    // The printer exists only for this call; it gets the output path and the document name
    // "Inconsistencias".
    printer::DefaultPrinter impresora(archivoPdf(archivo), QStringLiteral("Inconsistencias"));
    pImprimeInconsistencias(impresora);
}
