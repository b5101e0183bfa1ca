/*
 * Builds the module's main window and routes every menu and toolbar command to a screen. Screens
 * outside this file are reached through a process-wide registry of openers: setAbridor fills it,
 * enableScreens turns commands on or off from it when the window is built, and abre calls into it.
 * Form_Load runs after construction; it reads the settings and takes the database lock before the
 * window is shown. Form_Unload releases the database and the lock and ends the event loop, running
 * once whether Salir, the close button or a failed load gets there first. Mouse moves over the
 * background and over parts of the toolbar clear the company name on the status bar.
 */
#include "shell/mdifrm.h"

#include "platform/controls/barradeestadozrv.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/frmacercade.h"
#include "shell/frmconsfac.h"
#include "shell/frmconsultas.h"
#include "shell/main_start.h"
#include "shell/mensajes.h"
#include "shell/shared_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <map>

using controls::MousePointer;
using controls::setMousePointer;

namespace {

// One map for the whole process, made on first use and shared by every MDIFrm. A screen that is
// absent from it, or registered with an empty function, counts as unavailable.
std::map<MDIFrm::Pantalla, MDIFrm::Abridor> &abridores()
{
    static std::map<MDIFrm::Pantalla, MDIFrm::Abridor> registro;
    return registro;
}

QPixmap iconoVentana()
{
    // The window icon is a 32 x 32 square in a system colour with the form number drawn on it in
    // white.
    QPixmap pm(32, 32);
    pm.fill(controls::sysColor(0x00000080));
    QPainter p(&pm);
    p.setPen(Qt::white);
    p.setFont(controls::sysFont(QStringLiteral("Arial"), 10, true));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("863"));
    return pm;
}

// A printer in 16 x 16: the style offers none.
QIcon iconoImprimir()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(QColor(0xa0, 0xa0, 0xa0));
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 4);
    p.fillRect(11, 8, 2, 1, Qt::green);
    return QIcon(pm);
}

QIcon iconoAyuda()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(controls::sysColor(0x00C00000));
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(Qt::white);
    p.setFont(controls::sysFont(QStringLiteral("Arial"), 8, true));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    return QIcon(pm);
}

// The background is painted at the label's current size: a vertical gradient, with the title
// bottom-aligned in the upper half so it sits on the middle line, and the two-line subtitle
// starting 10 pixels below the middle.
QPixmap fondo(QSize size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient degradado(0, 0, 0, size.height());
    degradado.setColorAt(0, controls::sysColor(0x00800000));
    degradado.setColorAt(1, controls::sysColor(0x00C08040));
    p.fillRect(pm.rect(), degradado);
    p.setPen(Qt::white);
    p.setFont(controls::sysFont(QStringLiteral("Arial"), 26, true));
    QRect arriba = pm.rect().adjusted(0, 0, 0, -size.height() / 2);
    p.drawText(arriba, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Renta Anual 2003"));
    p.setFont(controls::sysFont(QStringLiteral("Arial"), 14, true));
    QRect abajo = pm.rect().adjusted(0, size.height() / 2 + 10, 0, 0);
    p.drawText(abajo, Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Formulario 0863\nTercera Categoría"));
    return pm;
}

} // namespace

MDIFrm::MDIFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIFrm"));
    controls::setWindowStyle(this, controls::mainWindow());
    setWindowTitle(QString::fromUtf8(mensajes::kTituloVentanaPrincipal));
    setWindowIcon(iconoVentana());
    controls::setBackColor(this, controls::sysButtonFace);
    buildMenus();
    buildToolbar();
    buildBackground();

    m_barra = new controls::BarradeEstadoZRV(this);
    m_barra->setObjectName(QStringLiteral("BarradeEstadoZRV1"));
    m_barra->setEsruc(QStringLiteral("1"));
    setStatusBar(m_barra);
    // Enabled states come from the registry as it stands at this moment, and this is the only
    // call. An opener registered after the window is built leaves its commands disabled.
    // buildMenus and buildToolbar must run first, because items are found by name and buttons by
    // position.
    enableScreens();
}

MDIFrm::~MDIFrm()
{
    // The database goes before its lock: closing the lock's descriptor drops the engine's own
    // locks on the file.
    if (m_bloqueoBase && m_bloqueoBase->held()) {
        // This branch is reached with the lock still held only when Form_Unload never ran, since
        // Form_Unload resets m_bloqueoBase. The lock itself is released after this body, when the
        // members are destroyed.
        controls::DataControl::setSharedDatabase(nullptr);
        app_state().gdbBase.reset();
    }
    // The global is cleared only if it still points here, so another main window's registration is
    // left alone.
    if (screen_state().MDIFrm == this)
        screen_state().MDIFrm = nullptr;
}

void MDIFrm::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Every command runs inside a controls::CommandScope that lasts for the whole handler call.
    // Separators ("-") are added without a handler.
    auto connectItem = [this](QAction *action, void (MDIFrm::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            const controls::CommandScope command;
            (this->*handler)();
        });
    };

    QMenu *declara = controls::addMenu(bar, QStringLiteral("mnuDeclara"),
                                       QStringLiteral("&Declaraciones"));
    // These object names are the ones menuItem finds later. enableScreens uses menuItem's result
    // without a null check, so the names it asks for must match the names given here.
    connectItem(controls::addMenuItem(declara, "mnuNueva", "&Nueva"), &MDIFrm::mnuNueva_Click);
    connectItem(controls::addMenuItem(declara, "mnuModificar", "&Modificar"),
                &MDIFrm::mnuModificar_Click);
    connectItem(controls::addMenuItem(declara, "mnuEliminar", "&Eliminar"),
                &MDIFrm::mnuEliminar_Click);
    controls::addMenuItem(declara, "rayita1", "-");
    connectItem(controls::addMenuItem(declara, "mnuImprimir", "&Imprimir"),
                &MDIFrm::mnuImprimir_Click);
    controls::addMenuItem(declara, "rayita", "-");
    connectItem(controls::addMenuItem(declara, "mnuSalir", "&Salir"), &MDIFrm::mnuSalir_Click);

    QMenu *enviadas = controls::addMenu(bar, QStringLiteral("mnuDeclarEnv"),
                                        QStringLiteral("Declaraciones &Enviadas"));
    connectItem(controls::addMenuItem(enviadas, "mnuRegistrar", "&Registrar número de orden"),
                &MDIFrm::mnuRegistrar_Click);
    connectItem(controls::addMenuItem(enviadas, "mnuEliminar1", "&Eliminar"),
                &MDIFrm::mnuEliminar1_Click);
    controls::addMenuItem(enviadas, "Raya", "-");
    connectItem(controls::addMenuItem(enviadas, "mnuImprimir1", "&Imprimir"),
                &MDIFrm::mnuImprimir1_Click);

    QMenu *consultas = controls::addMenu(bar, QStringLiteral("mnuConsultas"),
                                         QStringLiteral("&Consultas"));
    connectItem(controls::addMenuItem(consultas, "mnuFactores", "&Número Indice Base 1994"),
                &MDIFrm::mnuFactores_Click);
    connectItem(controls::addMenuItem(consultas, "mnuDocIdent", "&Bancos"),
                &MDIFrm::mnuDocIdent_Click);
    connectItem(controls::addMenuItem(consultas, "mnupais", "&Paises"), &MDIFrm::mnupais_Click);
    connectItem(controls::addMenuItem(consultas, "mnuUIT", "&UIT"), &MDIFrm::mnuUIT_Click);

    QMenu *ayuda = controls::addMenu(bar, QStringLiteral("mnuayuda"), QStringLiteral("&Ayuda"));
    connectItem(controls::addMenuItem(ayuda, "mnuContenido", "&Contenido"),
                &MDIFrm::mnuContenido_Click);
    controls::addMenuItem(ayuda, "rayita2", "-");
    connectItem(controls::addMenuItem(ayuda, "mnuAcercade", "Acerca &de ZRV"),
                &MDIFrm::mnuAcercade_Click);
}

void MDIFrm::buildToolbar()
{
    m_tlbMenu = new controls::Toolbar(this);
    m_tlbMenu->setObjectName(QStringLiteral("tlbMenu"));
    m_tlbMenu->setFixedHeight(controls::twipsToPixels(360));
    QStyle *st = style();
    // Positions count from 1 in the order buttons are added, placeholders included: Nueva 1,
    // Modificar 2, Eliminar 3, Imprimir 4, Salir 5, gap 6, Num. Orden 7, gaps 8 and 9, Ayuda 10.
    // tlbMenu_ButtonClick, tlbMenu_MouseMove and enableScreens all use these numbers, so inserting
    // a button shifts every one of them.
    m_tlbMenu->addButton(st->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Nueva"));
    m_tlbMenu->addButton(st->standardIcon(QStyle::SP_FileDialogDetailedView),
                         QStringLiteral("Modificar"));
    m_tlbMenu->addButton(st->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Eliminar"));
    m_tlbMenu->addButton(iconoImprimir(), QStringLiteral("Imprimir"));
    m_tlbMenu->addButton(st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Salir"));
    m_tlbMenu->addPlaceholder();
    m_tlbMenu->addButton(st->standardIcon(QStyle::SP_FileDialogInfoView),
                         QStringLiteral("Num. Orden"));
    m_tlbMenu->addPlaceholder();
    m_tlbMenu->addPlaceholder();
    m_tlbMenu->addButton(iconoAyuda(), QStringLiteral("Ayuda"));
    addToolBar(Qt::TopToolBarArea, m_tlbMenu);
    connect(m_tlbMenu, &controls::Toolbar::ButtonClick, this, &MDIFrm::tlbMenu_ButtonClick);
    connect(m_tlbMenu, &controls::Toolbar::MouseMove, this, &MDIFrm::tlbMenu_MouseMove);
}

void MDIFrm::buildBackground()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("MDIArea"));
    area->setMouseTracking(true);
    // The area, the picture box and the image all pass mouse moves to eventFilter, so moving over
    // any of them clears the company name. Mouse tracking makes those events arrive even when no
    // button is pressed.
    area->installEventFilter(this);
    controls::setBackColor(area, controls::sysButtonFace);

    m_Picture2 = new QWidget(area);
    m_Picture2->setObjectName(QStringLiteral("Picture2"));
    m_Picture2->setMouseTracking(true);
    m_Picture2->installEventFilter(this);
    controls::setBackColor(m_Picture2, 0x00C0C0C0);

    m_imgFondo = new QLabel(m_Picture2);
    m_imgFondo->setObjectName(QStringLiteral("imgFondo"));
    m_imgFondo->setFrameShape(QFrame::Box);
    m_imgFondo->setLineWidth(1);
    m_imgFondo->setScaledContents(true);
    m_imgFondo->setMouseTracking(true);
    m_imgFondo->installEventFilter(this);
    // The image sits 60 twips in from the box's corner, and the box is 120 twips taller than the
    // image, which leaves the same margin below. The pixmap is painted after placement so it
    // matches the final size. Scaled contents stretch it if the label is later resized.
    controls::placeTwips(m_imgFondo, 60, 60, 9480, 5895);
    m_imgFondo->setPixmap(fondo(m_imgFondo->size()));
    m_Picture2->setFixedHeight(controls::twipsToPixels(5895 + 120));

    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_Picture2);
    // The stretch keeps the picture box at the top of the client area and leaves the space below
    // it empty.
    layout->addStretch(1);
    setCentralWidget(area);
}

void MDIFrm::setAbridor(Pantalla pantalla, Abridor abridor)
{
    // This replaces any opener already set for that screen. An empty function is stored, but
    // enableScreens and abre treat it as absent.
    abridores()[pantalla] = std::move(abridor);
}

void MDIFrm::enableScreens()
{
    auto registrada = [](Pantalla p) {
        const auto it = abridores().find(p);
        return it != abridores().end() && bool(it->second);
    };
    const bool declaracion = registrada(Pantalla::Declaracion);
    const bool pendientes = registrada(Pantalla::ListaPendientes);
    const bool enviadas = registrada(Pantalla::ListaEnviadas);
    const bool impresion = registrada(Pantalla::TipoImpresion);
    // Nueva needs the return form. Modificar and Eliminar need the unsent list. Both Imprimir
    // items need the print chooser. Registrar and the second Eliminar need the sent list. The
    // Consultas and Ayuda items are never touched here.
    menuItem(QStringLiteral("mnuNueva"))->setEnabled(declaracion);
    menuItem(QStringLiteral("mnuModificar"))->setEnabled(pendientes);
    menuItem(QStringLiteral("mnuEliminar"))->setEnabled(pendientes);
    menuItem(QStringLiteral("mnuImprimir"))->setEnabled(impresion);
    menuItem(QStringLiteral("mnuRegistrar"))->setEnabled(enviadas);
    menuItem(QStringLiteral("mnuEliminar1"))->setEnabled(enviadas);
    menuItem(QStringLiteral("mnuImprimir1"))->setEnabled(impresion);
    // Buttons 1 to 4 and 7 mirror the menu items they stand for. Salir (5) and Ayuda (10) stay
    // enabled.
    m_tlbMenu->setButtonEnabled(1, declaracion);
    m_tlbMenu->setButtonEnabled(2, pendientes);
    m_tlbMenu->setButtonEnabled(3, pendientes);
    m_tlbMenu->setButtonEnabled(4, impresion);
    m_tlbMenu->setButtonEnabled(7, enviadas);
}

QAction *MDIFrm::menuItem(const QString &name) const
{
    // Searches every descendant by object name and returns nullptr when no action carries that
    // name.
    return findChild<QAction *>(name);
}

bool MDIFrm::Form_Load()
{
    AppState &st = app_state();
    // These program-wide values are read back below for the status bar.
    st.gsFormulario = "0863";
    st.gsPeriodo = "2003";
    pUbicaFormulario(this, -60, -60, 7320, 9720);
    screen_state().MDIFrm = this;
    // A copy refused on the database shows only its refusal.
    const auto muestra = [this] {
        show();
        // Without a window manager nobody gives the keyboard to the window as it opens.
        activateWindow();
        setMousePointer(MousePointer::Hourglass);
    };
    // The check short-circuits: a settings failure never reaches the database, so no lock is taken
    // and the window is never shown. muestra runs only once the lock is held, and its hourglass
    // covers the database open. Both failures have already been reported to the user, so this path
    // only cleans up and ends the program.
    if (!pLeeConfiguracion() || !fAbreBaseDatos(m_bloqueoBase, muestra)) {
        setMousePointer(MousePointer::Default);
        Form_Unload();
        return false;
    }
    // Set only after both steps succeed, so m_sHelpFile stays empty on a failed load. For example,
    // SysPath "C:/T/" gives "C:/T/0863/rentform.hlp".
    m_sHelpFile = st.gsSysPath + "0863/" + "rentform.hlp";
    pBarraEstado("", "", st.gsPeriodo, st.gsFormulario);
    setMousePointer(MousePointer::Default);
    return true;
}

void MDIFrm::vaciaRazonSocial()
{
    m_barra->setRazonsocial(QString());
}

void MDIFrm::abre(Pantalla pantalla, int argumento)
{
    // When the screen is unregistered or its opener is empty, the command does nothing and no
    // message is shown.
    const auto it = abridores().find(pantalla);
    if (it != abridores().end() && it->second)
        it->second(argumento);
}

void MDIFrm::mnuNueva_Click()
{
    setMousePointer(MousePointer::Hourglass);
    // giOpcion 0 marks a new return, and the opener also gets 0.
    app_state().giOpcion = 0;
    vaciaRazonSocial();
    abre(Pantalla::Declaracion, 0);
    setMousePointer(MousePointer::Default);
}

void MDIFrm::mnuModificar_Click()
{
    vaciaRazonSocial();
    // Modify sets 1, both in giOpcion and in the list's argument.
    app_state().giOpcion = 1;
    abre(Pantalla::ListaPendientes, 1);
    setMousePointer(MousePointer::Default);
}

void MDIFrm::mnuEliminar_Click()
{
    // giOpcion stays: the list decides by its own iOpcion.
    vaciaRazonSocial();
    abre(Pantalla::ListaPendientes, 3);
    setMousePointer(MousePointer::Default);
}

void MDIFrm::mnuImprimir_Click()
{
    vaciaRazonSocial();
    // gbHistorico is false for unsent returns; mnuImprimir1 sets it to true and passes 1 for sent
    // ones.
    app_state().gbHistorico = false;
    abre(Pantalla::TipoImpresion, 0);
}

void MDIFrm::mnuSalir_Click()
{
    AppState &st = app_state();
    if (st.gdbBase) {
        try {
            st.gdbBase->Close();
        } catch (const std::exception &) {
            // The program ends either way; the engine keeps the file consistent.
        }
    }
    // The database is closed first. Form_Unload then drops it and releases the lock. close()
    // raises closeEvent, whose own Form_Unload call returns at once.
    Form_Unload();
    close();
}

void MDIFrm::mnuRegistrar_Click()
{
    vaciaRazonSocial();
    // The sent list ignores its argument and reads giOpcion instead, so giOpcion must be set
    // before abre.
    app_state().giOpcion = 1;
    setMousePointer(MousePointer::Hourglass);
    abre(Pantalla::ListaEnviadas, 1);
    setMousePointer(MousePointer::Default);
}

void MDIFrm::mnuEliminar1_Click()
{
    vaciaRazonSocial();
    // 3 selects delete in the sent list, which reads it from giOpcion.
    app_state().giOpcion = 3;
    setMousePointer(MousePointer::Hourglass);
    abre(Pantalla::ListaEnviadas, 3);
    setMousePointer(MousePointer::Default);
}

void MDIFrm::mnuImprimir1_Click()
{
    vaciaRazonSocial();
    app_state().gbHistorico = true;
    abre(Pantalla::TipoImpresion, 1);
}

void MDIFrm::mnuFactores_Click()
{
    vaciaRazonSocial();
    FrmConsFac frm(this);
    frm.exec();
}

void MDIFrm::abreConsulta(int opcion)
{
    // The value is 1 for banks, 2 for countries and 3 for UIT, as set by the three handlers below.
    // It is set before the dialog is built and shown.
    app_state().giOpcion = opcion;
    vaciaRazonSocial();
    FrmConsultas frm(this);
    frm.exec();
}

void MDIFrm::mnuDocIdent_Click()
{
    abreConsulta(1);
}

void MDIFrm::mnupais_Click()
{
    abreConsulta(2);
}

void MDIFrm::mnuUIT_Click()
{
    abreConsulta(3);
}

void MDIFrm::mnuContenido_Click()
{
    MostrarHelp();
}

void MDIFrm::MostrarHelp()
{
    vaciaRazonSocial();
    // m_sHelpFile is empty when Form_Load failed or has not run, and the message then names no
    // file.
    if (m_sHelpFile.empty() || !files::fileExists(m_sHelpFile)) {
        msg::show("No se encuentra el archivo de ayuda " + m_sHelpFile, msg::Buttons::Ok,
                  msg::Icon::Exclamation, windowTitle().toStdString());
        return;
    }
    // The file found, whose name may differ in case from the one looked for.
    const std::string archivo = files::resolvePath(m_sHelpFile);
    // Where the desktop has no viewer the toolkit says so on the terminal, in English; the
    // clerk is told here instead.
    const QtMessageHandler anterior = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &) {});
    const bool abierto = QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(archivo)));
    // The previous handler is restored right after the call, so only messages raised during
    // openUrl are dropped.
    qInstallMessageHandler(anterior);
    // openUrl returns false when no application takes the file.
    if (!abierto) {
        msg::show("No se pudo abrir el archivo de ayuda " + archivo, msg::Buttons::Ok,
                  msg::Icon::Exclamation, windowTitle().toStdString());
    }
}

void MDIFrm::mnuAcercade_Click()
{
    setMousePointer(MousePointer::Hourglass);
    frmAcercade frm(this);
    frm.exec();
    setMousePointer(MousePointer::Default);
}

void MDIFrm::tlbMenu_ButtonClick(int Index)
{
    switch (Index) {
    case 1: mnuNueva_Click(); break;
    case 2: mnuModificar_Click(); break;
    case 3: mnuEliminar_Click(); break;
    case 4: mnuImprimir_Click(); break;
    case 5: mnuSalir_Click(); break;
    case 7: mnuRegistrar_Click(); break;
    case 10: MostrarHelp(); break;
    default: break;
    }
}

void MDIFrm::tlbMenu_MouseMove(int Button, int Shift, double X, double Y)
{
    // Checks indices 1, 2, 3, 4, 6 and 8, edges included. While X lies over any of them the
    // company name is left as it is; anywhere else along the toolbar it is cleared.
    for (int index : {1, 2, 3, 4, 6, 8}) {
        const int left = m_tlbMenu->ButtonLeft(index);
        if (X >= left && X <= left + m_tlbMenu->ButtonWidth(index))
            return;
    }
    vaciaRazonSocial();
}

bool MDIFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse move over a watched widget clears the company name. The base class still decides
    // what happens to the event.
    if (event->type() == QEvent::MouseMove)
        vaciaRazonSocial();
    return QMainWindow::eventFilter(watched, event);
}

void MDIFrm::Form_Unload()
{
    // Runs only once: Salir calls it and then close(), whose closeEvent calls it again.
    if (m_unloaded)
        return;
    m_unloaded = true;
    AppState &st = app_state();
    // The data controls let go of the database before it is dropped, and the database goes before
    // the lock. The destructor keeps the same order.
    controls::DataControl::setSharedDatabase(nullptr);
    st.gdbBase.reset();
    m_bloqueoBase.reset();
    if (screen_state().MDIFrm == this)
        screen_state().MDIFrm = nullptr;
    // Ends the event loop even when a failed Form_Load calls this before the window was ever
    // shown.
    QCoreApplication::quit();
}

void MDIFrm::closeEvent(QCloseEvent *event)
{
    // The window's close button also takes this path, so the database and lock are released
    // however the window closes.
    Form_Unload();
    event->accept();
}
