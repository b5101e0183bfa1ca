/*
 * Runs the zip import screen. The constructor lays out a fixed-size dialog in twips and links the
 * three lists: a drive change moves the folder list, and a folder change refills the file list. It
 * also ties the importer's progress callback to the bar and its continue callback to the stop
 * flag. The first show runs Form_Load, which builds the file pattern from sRuc. Aceptar checks the
 * chosen file and runs the import with the button greyed, recording success in gbImportado. Salir
 * sets the stop flag and closes, and fAbrir shows either screen modally and returns gbImportado.
 */
#include "imports/frmimportar.h"

#include "imports/listas_archivos.h"
#include "platform/controls/focus.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/progressbar.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"

#include <QCoreApplication>
#include <QDir>

namespace imports {

// Delegates with the payments-on-account definition; frmImportAnticipo passes the
// additional-advance one through the protected constructor.
FrmImportar::FrmImportar(QWidget *parent) : FrmImportar(kPagosACuenta(), parent) {}

FrmImportar::FrmImportar(const DefinicionZip &definicion, QWidget *parent)
    : controls::Form(parent)
    , m_importador(definicion)
{
    using controls::placeTwips;
    setWindowTitle(QString::fromUtf8(definicion.caption));
    controls::setWindowStyle(this, controls::fixedDialog());
    controls::resizeTwips(this, 6135, 4350);
    // Locks the dialog at the size that resizeTwips has just computed, so the user cannot resize
    // it.
    setFixedSize(size());
    controls::moveTwips(this, 1635, 1425);

    Frame1 = new controls::Frame(QStringLiteral("Archivo"), this);
    placeTwips(Frame1, 120, 120, 5895, 2580);
    auto *label3 = new controls::Label(QStringLiteral("Seleccione la unidad y el directorio desde "
                                                      "el que desea importar la información"),
                                       Frame1);
    // The instruction takes two lines in any sans font of this size; the lists' labels and
    // the lists move down below it (into the frame's spare bottom), and each label is as wide
    // as its list, so that no caption is cut or written over another.
    label3->setWordWrap(true);
    placeTwips(label3, 240, 240, 5535, 450);
    auto *label4 = new controls::Label(QStringLiteral("Unidades de Disco :"), Frame1);
    placeTwips(label4, 240, 690, 2055, 240);
    DrvLst = new ListaUnidades(Frame1);
    placeTwips(DrvLst, 240, 930, 2055, 315);
    auto *label5 = new controls::Label(QStringLiteral("Directorios :"), Frame1);
    placeTwips(label5, 2520, 690, 3135, 240);
    DirList = new ListaDirectorios(Frame1);
    placeTwips(DirList, 2520, 930, 3135, 1500);
    auto *label0 = new controls::Label(QStringLiteral("Archivos a Importar :"), Frame1);
    placeTwips(label0, 240, 1290, 2055, 240);
    flListaFiles = new ListaArchivos(Frame1);
    placeTwips(flListaFiles, 240, 1530, 2055, 900);

    Frame3 = new controls::Frame(QStringLiteral("Espere un momento..."), this);
    placeTwips(Frame3, 120, 2760, 5895, 975);
    lblbar1 = new controls::Label(Frame3);
    placeTwips(lblbar1, 240, 240, 5415, 255);
    pbar1 = new controls::ProgressBar(Frame3);
    placeTwips(pbar1, 240, 480, 5460, 255);

    CmdGrabar = new controls::CommandButton(QStringLiteral("&Aceptar"), this);
    placeTwips(CmdGrabar, 840, 3840, 1575, 375);
    CmdCancelar = new controls::CommandButton(QStringLiteral("&Salir"), this);
    placeTwips(CmdCancelar, 3720, 3840, 1575, 375);

    connect(CmdGrabar, &controls::CommandButton::Click, this, &FrmImportar::CmdGrabar_Click);
    connect(CmdCancelar, &controls::CommandButton::Click, this, &FrmImportar::CmdCancelar_Click);
    connect(DrvLst, &ListaUnidades::Change, this, &FrmImportar::DrvLst_Change);
    connect(DirList, &ListaDirectorios::Change, this, &FrmImportar::DirList_Change);
    // A click on a folder item also refills the file list, besides the list's own Change signal.
    connect(DirList, &QListWidget::itemClicked, this, &FrmImportar::DirList_Change);

    // The importer reports a step value and a text; the bar's range of 0 to 8 is set in
    // CmdGrabar_Click.
    m_importador.alAvanzar = [this](int valor, const std::string &texto) {
        pbar1->setValue_(valor);
        lblbar1->setCaption(QString::fromStdString(texto));
    };
    // Salir stays usable during the transfer, by its key as by a click, and stops it.
    m_importador.continuar = [this] {
        // Pumping events lets a Salir click or key reach CmdCancelar_Click, which sets m_detenido;
        // from then on the callback returns false.
        controls::DoEvents(controls::KeysMeanwhile::Act);
        return !m_detenido;
    };
}

FrmImportar::~FrmImportar() = default;

void FrmImportar::showEvent(QShowEvent *event)
{
    // m_cargado is set only at the end of Form_Load, so later shows of the same screen do not
    // reload it.
    if (!m_cargado)
        Form_Load();
    controls::Form::showEvent(event);
}

void FrmImportar::Form_Load()
{
    controls::setMousePointer(controls::MousePointer::Hourglass);
    // The pattern is built from sRuc, so sRuc must be set before the first show; fAbrir does this.
    flListaFiles->setPattern(QString::fromStdString(m_importador.fNombreArchivo(sRuc)));
    const QString programa = sCarpetaInicial.isEmpty() ? QCoreApplication::applicationDirPath()
                                                       : sCarpetaInicial;
    DrvLst->setDriveFor(programa);
    DirList->setPath(programa);
    Frame3->hide();
    controls::setMousePointer(controls::MousePointer::Default);
    m_cargado = true;
}

std::string FrmImportar::fMensajeUnidad(int number, const QString &drive)
{
    // Only the first character, uppercased, goes into the messages: for "c:/" it is "C".
    const std::string x = drive.left(1).toUpper().toStdString();
    const std::string otra = "Intente nuevamente por favor.";
    switch (number) {
    case 5:
        return "Llamada a función equivocada.\nSiga correctamente los pasos que se le indica.\n"
               + otra;
    case 53: return "Archivo no existente.\n" + otra;
    case 57:
        return "Driver esta protegido contra escritura.\nRetire el disquete , desprotéjalo y "
               "coloquelo en el driver .\n"
               + otra;
    case 61:
        return "El disquete del Driver " + x
               + " esta lleno.\nRetire el disquete y cámbielo por "
                 "otro disquete en blanco.\n"
               + otra;
    case 68:
        return "Driver " + x
               + " seleccionado no esta disponible.\nEsta seleccionando un driver "
                 "que no existe.\n"
               + otra;
    case 70:
        return "El disquete " + x
               + " esta protegido contra escritura. \nVerifique la correcta "
                 "disposición del disquete.\n"
               + otra;
    case 71: return "El disquete no esta listo. Verifique.";
    case 76:
        return "Ruta de Directorio no encontrado en Driver:" + x
               + "\nVerifique el correcto "
                 "colocado del disquete.\n"
               + otra;
    // Any number without its own text here gets the library's standard message for that number.
    default:
        return "Error tecnico:  " + std::to_string(number) + "\n" + dao::standardMessage(number)
               + "\n" + otra;
    }
}

void FrmImportar::DrvLst_Change()
{
    const QString unidad = DrvLst->Drive();
    // When the folder list accepts the drive, nothing more is needed.
    if (DirList->setPath(unidad))
        return;
    // An existing but unreadable drive gets the message for 71, and a missing one the message for
    // 76.
    const int number = QDir(unidad).exists() ? 71 : 76;
    msg::show(fMensajeUnidad(number, unidad), msg::Buttons::Ok, msg::Icon::Critical,
              windowTitle().toStdString());
    // Moves the drive list back to the drive of the folder list's current path, so the two lists
    // agree again.
    DrvLst->setDriveFor(DirList->Path());
}

void FrmImportar::DirList_Change()
{
    flListaFiles->setPath(DirList->Path());
}

void FrmImportar::CmdGrabar_Click()
{
    // The shared option is reset at each Aceptar. m_detenido is cleared so that a Salir pressed
    // before this import does not stop it.
    app_state().giOpcion = 0;
    m_detenido = false;
    if (flListaFiles->ListCount() == 0) {
        msg::show("No se ha encontrado el archivo de información", msg::Buttons::Ok,
                  msg::Icon::Exclamation, windowTitle().toStdString());
        lblbar1->setCaption(QString());
        return;
    }
    const QString elegido = flListaFiles->Elegido();
    if (elegido.isEmpty()) {
        msg::show(flListaFiles->MensajeVarios(), msg::Buttons::Ok, msg::Icon::Exclamation,
                  windowTitle().toStdString());
        lblbar1->setCaption(QString());
        return;
    }
    controls::setMousePointer(controls::MousePointer::Hourglass);
    Frame3->show();
    Frame3->setCaption(QStringLiteral("Espere un momento..."));
    pbar1->setMin(0);
    // The importer fills this range through alAvanzar.
    pbar1->setMax(8);
    Frame3->repaint();
    // Lets the progress frame paint and a pending Salir take effect; when Salir was pressed, the
    // import never starts.
    controls::DoEvents();
    if (m_detenido) {
        controls::setMousePointer(controls::MousePointer::Default);
        return;
    }

    // The file is named relative to the folder list's path, not the file list's, so the two must
    // agree; DirList_Change keeps them so.
    const std::string archivo = QDir(DirList->Path()).filePath(elegido).toStdString();
    // Greyed with the focus, Aceptar would hand it on to Salir, and a key typed during the
    // transfer would stop it: the screen itself holds the keys meanwhile, also through a note
    // or another window, and gives them back to Aceptar.
    const bool conFoco = controls::windowTakesFocusFrom(CmdGrabar);
    CmdGrabar->setEnabled(false);
    const ResultadoZip r = m_importador.Importar(archivo);
    CmdGrabar->setEnabled(true);
    // Focus goes back to Aceptar only if it had the focus before and the form itself now holds it.
    if (conFoco && focusWidget() == this)
        CmdGrabar->setFocus(Qt::OtherFocusReason);
    // After a decompression error, the frame, bar and captions stay as the import left them.
    if (r == ResultadoZip::ErrorDescompresion) {
        controls::setMousePointer(controls::MousePointer::Default);
        return;
    }
    // Once an import of this opening replaced the rows, the assistant must reload them,
    // whatever a later import met.
    if (r == ResultadoZip::Importado)
        gbImportado = true;
    // Clears the progress display for the next import but leaves Frame3 shown.
    pbar1->setValue_(0);
    lblbar1->setCaption(QString());
    Frame3->setCaption(QString());
    controls::setMousePointer(controls::MousePointer::Default);
}

void FrmImportar::CmdCancelar_Click()
{
    // Also read by `continuar` if an import is under way, which makes it stop.
    m_detenido = true;
    accept();
}

frmImportAnticipo::frmImportAnticipo(QWidget *parent) : FrmImportar(kAnticipoAdicional(), parent)
{}

namespace {

template<class Pantalla>
bool fAbrir(const std::string &sRuc, QWidget *parent)
{
    // Each call builds a new screen, so m_cargado is false and Form_Load runs at its show with the
    // sRuc set below.
    Pantalla pantalla(parent);
    pantalla.sRuc = sRuc;
    pantalla.gbImportado = false;
    pantalla.exec();
    // Puts the pointer back to normal after the screen closes, whatever state the import left it
    // in.
    controls::setMousePointer(controls::MousePointer::Default);
    return pantalla.gbImportado;
}

} // namespace

bool fImportarPagosACuenta(const std::string &sRuc, QWidget *parent)
{
    return fAbrir<FrmImportar>(sRuc, parent);
}

bool fImportarAnticipoAdicional(const std::string &sRuc, QWidget *parent)
{
    return fAbrir<frmImportAnticipo>(sRuc, parent);
}

} // namespace imports
