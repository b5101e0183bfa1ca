/*
 * Runs the text import screens. FrmImportarTexto lays out a fixed dialog whose variable sizes and
 * positions come from a Geometria. It leaves the importer, the load-time caption and the file
 * pattern to its subclasses. Form_Load, run by ShowModal or by the first Aceptar, places the
 * lists, creates the importer and gives it sRuc, the title and a counter callback, then calls
 * pObtieneValor. Aceptar imports the chosen file and opens a preview when the result asks for one.
 * frmImportarCasEF reads sCasilla at load, so setMiembro must run first.
 */
#include "imports/frmimportartexto.h"

#include "imports/importador_casillas_ef.h"
#include "imports/importador_retenciones.h"
#include "imports/listas_archivos.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/msg/msgbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

namespace imports {

namespace {

const char kCaptionU41[] = "Importar Detalle de Retención 4.1% - Distribución de Utilidades";

} // namespace

// m_helpTopic is applied at load and again each time the window becomes active.
FrmImportarTexto::FrmImportarTexto(const Geometria &g, int helpTopic, QWidget *parent)
    : controls::Form(parent)
    , m_helpTopic(helpTopic)
{
    using controls::placeTwips;
    controls::setWindowStyle(this, controls::fixedDialog());
    controls::resizeTwips(this, 6135, 6135);
    setFixedSize(size());
    controls::moveTwips(this, 1875, 690);

    Frame2 = new controls::Frame(this);
    placeTwips(Frame2, 120, 60, 5925, g.frame2Height);
    Label1 = new controls::Label(QStringLiteral("Seleccione la unidad y el directorio desde el "
                                                "que se desea importar la información :"),
                                 Frame2);
    Label1->setWordWrap(true);
    placeTwips(Label1, 225, 225, g.label1Width, g.label1Height);

    Frame1 = new controls::Frame(QStringLiteral("Directorio :"), this);
    placeTwips(Frame1, 150, g.frame1Top, 5820, 2985);
    Drive1 = new ListaUnidades(Frame1);
    placeTwips(Drive1, 240, 345, 2415, 315);
    DirDirectorio = new ListaDirectorios(Frame1);
    placeTwips(DirDirectorio, 2760, 360, 2895, 2340);
    flFiles = new ListaArchivos(Frame1);
    placeTwips(flFiles, 240, 840, 2415, 1845);

    Frame3 = new controls::Frame(QStringLiteral("Resultados de la Importación"), this);
    placeTwips(Frame3, 150, g.frame3Top, 5775, g.frame3Height);
    lblTransferidos = new controls::Label(QStringLiteral("0          Registros Transferidos"),
                                          Frame3);
    placeTwips(lblTransferidos, 255, 300, 3015, 255);
    lblModificados = new controls::Label(QStringLiteral("0          Registros Modificados"),
                                         Frame3);
    placeTwips(lblModificados, 240, 600, 3015, 255);
    lblRechazados = new controls::Label(QStringLiteral("0          Registros Rechazados"), Frame3);
    placeTwips(lblRechazados, 240, 900, 3015, 255);

    cmdTransferir = new controls::CommandButton(QStringLiteral("&Aceptar"), this);
    placeTwips(cmdTransferir, 3000, 5640, 1305, 375);
    cmCancelar = new controls::CommandButton(QStringLiteral("&Salir"), this);
    placeTwips(cmCancelar, 4560, 5640, 1305, 375);

    connect(cmdTransferir, &controls::CommandButton::Click, this,
            &FrmImportarTexto::cmdTransferir_Click);
    connect(cmCancelar, &controls::CommandButton::Click, this,
            &FrmImportarTexto::cmCancelar_Click);
    connect(Drive1, &ListaUnidades::Change, this, &FrmImportarTexto::Drive1_Change);
    connect(DirDirectorio, &ListaDirectorios::Change, this,
            &FrmImportarTexto::DirDirectorio_Change);
}

FrmImportarTexto::~FrmImportarTexto() = default;

void FrmImportarTexto::Form_Load()
{
    // m_ultimaUnidad is taken before and after setDriveFor, so it always holds a drive that
    // Drive1_Change can fall back to.
    m_ultimaUnidad = Drive1->Drive();
    setWindowTitle(captionAlCargar());
    const QString programa = sCarpetaInicial.isEmpty() ? QCoreApplication::applicationDirPath()
                                                       : sCarpetaInicial;
    Drive1->setDriveFor(programa);
    m_ultimaUnidad = Drive1->Drive();
    // The folder list starts at the root of the program's volume, as it did on its drive.
    DirDirectorio->setPath(sCarpetaInicial.isEmpty() ? Drive1->Drive() : sCarpetaInicial);
    // The file list follows the folder list's actual path, which may differ from the one asked
    // for.
    flFiles->setPath(DirDirectorio->Path());
    flFiles->setPattern(patronArchivo());
    // The virtual call is made here rather than in the constructor, where it would not reach the
    // subclass's override.
    m_importador = crearImportador();
    m_importador->sRuc = sRuc;
    m_importador->sTitulo = windowTitle().toStdString();
    m_importador->alAvanzar = [this](const Contadores &c) { pMuestraContadores(c); };
    // Runs only after sRuc, the title and the callback are set on the importer.
    m_importador->pObtieneValor();
    controls::setHelpContextID(this, m_helpTopic);
    m_cargado = true;
}

void FrmImportarTexto::ShowModal()
{
    // Loads once, however many times the screen is shown.
    if (!m_cargado)
        Form_Load();
    exec();
}

void FrmImportarTexto::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        controls::setHelpContextID(this, m_helpTopic);
    controls::Form::changeEvent(event);
}

void FrmImportarTexto::Drive1_Change()
{
    // On success the new drive becomes the one to fall back to.
    if (DirDirectorio->setPath(Drive1->Drive())) {
        m_ultimaUnidad = Drive1->Drive();
        return;
    }
    msg::show("Disco no preparado", msg::Buttons::Ok, msg::Icon::None,
              windowTitle().toStdString());
    // Reverting the text with signals blocked keeps Drive1_Change from firing again for the old
    // drive.
    const QSignalBlocker block(Drive1);
    Drive1->setCurrentText(m_ultimaUnidad);
}

void FrmImportarTexto::DirDirectorio_Change()
{
    flFiles->setPath(DirDirectorio->Path());
}

void FrmImportarTexto::pMuestraContadores(const Contadores &c)
{
    // The Transferidos label shows the added count, under the caption "Adicionados".
    lblTransferidos->setCaption(QString::number(c.adicionados)
                                + QStringLiteral("  Registros Adicionados."));
    lblRechazados->setCaption(QString::number(c.rechazados)
                              + QStringLiteral("  Registros Rechazados."));
    lblModificados->setCaption(QString::number(c.modificados)
                               + QStringLiteral("  Registros Modificados."));
    Frame3->repaint();
}

void FrmImportarTexto::cmdTransferir_Click()
{
    // Aceptar loads the screen itself when it was shown without ShowModal, so m_importador exists
    // before it is used.
    if (!m_cargado)
        Form_Load();
    if (flFiles->ListCount() == 0) {
        msg::show("En el directorio no existen archivos a importar.", msg::Buttons::Ok,
                  msg::Icon::Critical, windowTitle().toStdString());
        return;
    }
    const QString elegido = flFiles->Elegido();
    if (elegido.isEmpty()) {
        msg::show(flFiles->MensajeVarios(), msg::Buttons::Ok, msg::Icon::Critical,
                  windowTitle().toStdString());
        return;
    }
    const std::string ruta = QDir(DirDirectorio->Path()).filePath(elegido).toStdString();
    controls::setMousePointer(controls::MousePointer::Hourglass);
    const ResultadoImportacion r = m_importador->ImportarArchivo(ruta);
    controls::setMousePointer(controls::MousePointer::Default);
    // The report preview opens only when the importer asks for it, under the name "Vprevia".
    if (r.mostrarReporte)
        pAbrePreview(r.archivoReporte, "Vprevia");
}

void FrmImportarTexto::cmCancelar_Click()
{
    accept();
}

frmImportarU41::frmImportarU41(QWidget *parent)
    : FrmImportarTexto({885, 4830, 555, 1065, 4185, 1275}, 1058, parent)
{
    setWindowTitle(QString::fromUtf8(kCaptionU41));
}

std::unique_ptr<ImportadorTexto> frmImportarU41::crearImportador()
{
    return std::make_unique<ImportadorRetenciones>();
}

QString frmImportarU41::captionAlCargar() const
{
    return QString::fromUtf8(kCaptionU41);
}

QString frmImportarU41::patronArchivo() const
{
    return QString::fromStdString(ImportadorRetenciones::fNombreArchivo(sRuc));
}

frmImportarCasEF::frmImportarCasEF(QWidget *parent)
    : FrmImportarTexto({825, 5010, 435, 1005, 4125, 1335}, 1057, parent)
{}

void frmImportarCasEF::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    // Only "sCasilla" is taken; any other name is ignored without notice.
    if (sNombre == "sCasilla")
        sCasilla = sValor;
}

std::unique_ptr<ImportadorTexto> frmImportarCasEF::crearImportador()
{
    // The box is passed when the importer is created at load, so a later setMiembro does not reach
    // it.
    return std::make_unique<ImportadorCasillasEF>(sCasilla);
}

QString frmImportarCasEF::captionAlCargar() const
{
    // With sCasilla "100", the caption is "Importar Detalle de Casilla 100".
    return QStringLiteral("Importar Detalle de Casilla ") + QString::fromStdString(sCasilla);
}

QString frmImportarCasEF::patronArchivo() const
{
    // The pattern depends on the box as well as sRuc, so files of one box are not offered for
    // another.
    return QString::fromStdString(ImportadorCasillasEF::fNombreArchivo(sRuc, sCasilla));
}

} // namespace imports
