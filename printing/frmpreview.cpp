/*
 * Shows a report file page by page or prints it. ShowModal runs Form_Load, which reads the file
 * from the report folder through pDesencripta, lays it out under any page range in force and
 * builds one PicPrevia widget per page inside a white backing widget. Only the picture at index
 * iNroHoja is visible; the scroll bars move that picture, and the toolbar changes pages, prints or
 * closes the dialog. The toolbar keys also work through fTecla from the form, the scroll bars and
 * the toolbar buttons. sObject decides whether pDesencripta shows the file or prints it.
 */
#include "printing/frmpreview.h"

#include "platform/controls/toolbar.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/printer/printer.h"
#include "printing/markup_paint.h"
#include "printing/page_range.h"
#include "shell/app_state.h"
#include "shell/mensajes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

using controls::placeTwips;
using controls::twipsToPixels;

namespace {

// The background colour of every page after the first, and of the initial empty picture.
constexpr std::uint32_t kColorPagina = 0x00FFFFC0;
// Page size in twips, also used as the size of each picture widget.
constexpr int kAnchoPagina = 18000;
constexpr int kAltoPagina = 15000;
// Each page picture starts slightly left of the backing widget's edge.
constexpr int kIzquierdaPagina = -100;

} // namespace

// While this is null, printing goes to the default printer.
printer::Printer *frmPreview::impresoraPrueba = nullptr;

PicPrevia::PicPrevia(const markup::Page &page, std::uint32_t backColor, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_backColor(backColor)
{
    // The widget keeps a copy of the page, so it can repaint without the report.
    placeTwips(this, kIzquierdaPagina, 0, kAnchoPagina, kAltoPagina);
}

void PicPrevia::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), controls::sysColor(m_backColor));
    p.setRenderHint(QPainter::TextAntialiasing);
    // Scaling by one over the twips per pixel lets pPintaPagina draw in twips.
    const double escala = 1.0 / controls::kTwipsPerPixel;
    p.scale(escala, escala);
    printing::pPintaPagina(p, m_page);
}

frmPreview::frmPreview(QWidget *parent) : controls::Form(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    controls::WindowStyle estilo = controls::fixedDialog();
    estilo.movable = false;
    controls::setWindowStyle(this, estilo);
    setWindowTitle(QStringLiteral("Presentación Preliminar"));
    controls::moveTwips(this, 75, 915);
    controls::resizeTwips(this, 9510, 5760);
    setFixedSize(size());

    // The backing widget is the parent of every page picture, so the pictures are clipped to its
    // area.
    m_picFondo = new QWidget(this);
    m_picFondo->setObjectName(QStringLiteral("picFondo"));
    m_picFondo->setAutoFillBackground(true);
    controls::setBackColor(m_picFondo, controls::sysWhite);
    placeTwips(m_picFondo, 0, 0, 12015, 5325);

    for (int i = 0; i < 2; ++i) {
        auto *barra = new QScrollBar(Qt::Vertical, this);
        barra->setObjectName(QStringLiteral("vsbPic_%1").arg(i));
        // Both vertical bars scroll 0 to 11000 twips of the page; vsbPic_Change keeps them at the
        // same value.
        barra->setRange(0, 11000);
        barra->setSingleStep(i == 0 ? 400 : 350);
        barra->setPageStep(i == 0 ? 400 : 350);
        connect(barra, &QScrollBar::valueChanged, this, [this, i] { vsbPic_Change(i); });
        m_vsbPic[i] = barra;
    }
    placeTwips(m_vsbPic[0], 9240, 0, 280, 5055);
    placeTwips(m_vsbPic[1], 240, 480, 280, 4440);
    // The second vertical bar stays hidden, but it is still kept in step with the first.
    m_vsbPic[1]->hide();

    m_HScroll1 = new QScrollBar(Qt::Horizontal, this);
    m_HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // Horizontal scrolling covers 0 to 8000 twips in steps of 45.
    m_HScroll1->setRange(0, 8000);
    m_HScroll1->setSingleStep(45);
    m_HScroll1->setPageStep(45);
    placeTwips(m_HScroll1, 0, 5040, 9495, 285);
    connect(m_HScroll1, &QScrollBar::valueChanged, this, &frmPreview::HScroll1_Change);
    // The scroll bars are tab stops: the arrows, Home and End scroll the page shown.
    for (QScrollBar *barra : {m_vsbPic[0], m_vsbPic[1], m_HScroll1}) {
        controls::keyboardScrollBar(barra);
        barra->installEventFilter(this);
    }

    m_tlbPrevia = new controls::Toolbar(this);
    m_tlbPrevia->setObjectName(QStringLiteral("tlbPrevia"));
    m_tlbPrevia->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The placeholder takes the first toolbar index, so the four buttons get indexes 2 to 5, the
    // numbers that tlbPrevia_ButtonClick and fTecla use.
    m_tlbPrevia->addPlaceholder();
    const struct {
        QStyle::StandardPixmap icono;
        const char *texto;
    } botones[] = {{QStyle::SP_ArrowLeft, "Pag Anterior"},
                   {QStyle::SP_ArrowRight, "Pag Sgt"},
                   {QStyle::SP_FileDialogContentsView, "Imprimir"},
                   {QStyle::SP_DialogCloseButton, "Salir"}};
    for (const auto &b : botones) {
        const int i = m_tlbPrevia->addButton(style()->standardIcon(b.icono),
                                             QString::fromUtf8(b.texto));
        QToolButton *boton = m_tlbPrevia->button(i);
        boton->setText(QString::fromUtf8(b.texto));
        boton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Reached by Tab after the scroll bars, pressed by Space or Enter.
        boton->setFocusPolicy(Qt::TabFocus);
        // The filter lets PageUp, PageDown, Esc and Enter act while a toolbar button has the
        // focus.
        boton->installEventFilter(this);
    }
    placeTwips(m_tlbPrevia, 0, 5400, 9585, 360);
    connect(m_tlbPrevia, &controls::Toolbar::ButtonClick, this,
            &frmPreview::tlbPrevia_ButtonClick);

    // The close button of a window manager and Alt+F4 leave as Salir does.
    controls::setExitPath(this, [this] { tlbPrevia_ButtonClick(5); });

    // Element 0 exists from the start.
    m_paginas.push_back(new PicPrevia(markup::Page{}, kColorPagina, m_picFondo));
    m_paginas.front()->setObjectName(QStringLiteral("picPrevia_0"));
}

frmPreview::~frmPreview() = default;

PicPrevia *frmPreview::picPrevia(int Index) const
{
    // Returns nullptr for any index outside the pictures built, including when a layout produced
    // no pages.
    if (Index < 0 || Index >= int(m_paginas.size()))
        return nullptr;
    return m_paginas[static_cast<std::size_t>(Index)];
}

void frmPreview::ShowModal()
{
    // The file is loaded and the first page is shown before the dialog becomes modal.
    Form_Load();
    exec();
}

void frmPreview::Form_Load()
{
    controls::setHelpContextID(this, 1016);
    // Must be set before pDesencripta, whose branch depends on sObject and not on the type it is
    // passed.
    sObject = "PresPrevia";
    pDesencripta(sRut, sObject);
    pMostrar(0);
}

void frmPreview::pErrorTecnico(int numero, const std::string &descripcion)
{
    controls::setMousePointer(controls::MousePointer::Default);
    msg::show("Error tecnico: " + std::to_string(numero) + "\n" + descripcion + "\n"
                  + "Intente nuevamente por favor.",
              msg::Buttons::Ok, msg::Icon::Critical, "Error");
}

void frmPreview::pDesencripta(const std::string &sNombreArchivo, const std::string &sTipo)
{
    // Any other type switches the dialog to printing; a "PresPrevia" call leaves sObject as it is,
    // so the display branch runs only when sObject already says PresPrevia.
    if (sTipo != "PresPrevia")
        sObject = "IMPRIMIR";

    // The name comes from outside: it never leads out of the report folder.
    const std::optional<std::string> ruta = files::joinInside(app_state().gsRutaRpt,
                                                              sNombreArchivo);
    // A name that escapes the folder and a missing file get the same message, and nothing is shown
    // or printed.
    if (!ruta || !app_state().gUtilitarios.ExisteArchivo(*ruta)) {
        msg::show("Archivo Físico del Reporte no Existe", msg::Buttons::Ok, msg::Icon::Critical,
                  "Error al Imprimir");
        return;
    }

    std::optional<markup::Report> report = markup::readReportFile(*ruta);
    // An unreadable file becomes an empty report with an access error. The preview then builds
    // from no records and reports the error, and printing reports it after printing nothing.
    if (!report) {
        report = markup::Report{};
        report->error = markup::ReadError{markup::errFileAccess,
                                          "Error de acceso a la ruta o el archivo", 0};
    }
    if (sObject == "PresPrevia") {
        pConstruyePaginas(markup::layoutPreview(*report, printing::fRangoEnVigor()));
        // The error is reported after the pages are built, so the pages read before a bad line
        // remain on screen.
        if (report->error)
            pErrorTecnico(report->error->number, report->error->description);
    } else {
        pImprime(*ruta, *report);
    }
    controls::setMousePointer(controls::MousePointer::Default);
}

void frmPreview::pConstruyePaginas(const markup::Preview &preview)
{
    // All pictures are deleted, including the placeholder, so stale pointers from an earlier
    // layout cannot remain.
    for (PicPrevia *pic : m_paginas)
        delete pic;
    m_paginas.clear();
    for (std::size_t i = 0; i < preview.pages.size(); ++i) {
        // The first page takes the colour chosen by the layout; every other page takes the fixed
        // page colour.
        const std::uint32_t color = i == 0 ? preview.firstPageColor : kColorPagina;
        auto *pic = new PicPrevia(preview.pages[i], color, m_picFondo);
        pic->setObjectName(QStringLiteral("picPrevia_%1").arg(i));
        pic->setVisible(i == 0);
        m_paginas.push_back(pic);
    }
    // When there are no pages, m_iTotHojas is 0 and there is no picture to show; pMostrar and the
    // scroll bars then do nothing to any page.
    m_iTotHojas = int(m_paginas.size());
}

void frmPreview::pImprime(const std::string &ruta, const markup::Report &report)
{
    const std::optional<markup::PageRange> rango = printing::fRangoEnVigor();
    // Without a printer the document becomes a PDF beside the report file.
    const std::size_t punto = ruta.find_last_of('.');
    const std::size_t barra = ruta.find_last_of('/');
    // The extension is cut only when the last dot follows the last slash; for example,
    // "/r/rep.txt" becomes "/r/rep.pdf" and "/r.d/rep" becomes "/r.d/rep.pdf".
    const std::string pdf = (punto != std::string::npos
                                     && (barra == std::string::npos || punto > barra)
                                 ? ruta.substr(0, punto)
                                 : ruta)
                            + ".pdf";
    try {
        if (impresoraPrueba) {
            printing::pImprimeHojas(report, rango, *impresoraPrueba);
        } else {
            // The printer is local to this block, so it is destroyed when printing ends or throws.
            printer::DefaultPrinter impresora(pdf, QString::fromStdString(sRut));
            printing::pImprimeHojas(report, rango, impresora);
        }
    } catch (const printer::PrintError &e) {
        controls::setMousePointer(controls::MousePointer::Default);
        // A printer error shows the fixed no-printer message; any other print error shows its own
        // text.
        msg::show(e.number() == printer::errPrinter ? mensajes::kSinImpresora
                                                    : std::string(e.what()),
                  msg::Buttons::Ok, msg::Icon::Critical, "Error al Imprimir");
        return;
    }
    // What was read before a bad line has been printed; the user learns where it stopped.
    if (report.error)
        pErrorTecnico(report.error->number, report.error->description);
}

void frmPreview::pMostrar(int Nrohoja)
{
    int destino = -1;
    // For example, with iNroHoja at 0, a value of -2 gives no target. The current page then stays,
    // and only the vertical bars are reset.
    if (Nrohoja == 0)
        destino = 0;
    else if (Nrohoja == -2 && iNroHoja > 0)
        destino = iNroHoja - 1;
    else if (Nrohoja == -1 && iNroHoja < m_iTotHojas - 1)
        destino = iNroHoja + 1;
    if (destino >= 0 && destino < int(m_paginas.size())) {
        iNroHoja = static_cast<std::int16_t>(destino);
        for (int i = 0; i < int(m_paginas.size()); ++i) {
            PicPrevia *pic = m_paginas[static_cast<std::size_t>(i)];
            if (i == destino) {
                // The target page is put back at the top while its horizontal offset is kept.
                pic->move(pic->x(), 0);
                pic->show();
            } else {
                pic->hide();
            }
        }
    }
    // Resetting both bars brings the next scroll back to the top. Setting a bar to the value it
    // already holds emits no change.
    m_vsbPic[0]->setValue(0);
    m_vsbPic[1]->setValue(0);
}

void frmPreview::tlbPrevia_ButtonClick(int Index)
{
    switch (Index) {
    case 2: pMostrar(-2); break;
    case 3: pMostrar(-1); break;
    case 4:
        // Pressing Imprimir prints the whole file again through pDesencripta; sObject stays
        // "IMPRIMIR" afterwards, so later pDesencripta calls print until Form_Load sets it again.
        sObject = "IMPRIMIR";
        pDesencripta(sRut, sObject);
        break;
    // Salir, Esc and the window's close button all end the modal loop here.
    case 5: accept(); break;
    default: break;
    }
}

bool frmPreview::eventFilter(QObject *watched, QEvent *event)
{
    // A key that fTecla handles is swallowed; any other key reaches the scroll bar or button as
    // usual.
    if (event->type() == QEvent::KeyPress && fTecla(static_cast<QKeyEvent *>(event)))
        return true;
    return controls::Form::eventFilter(watched, event);
}

void frmPreview::keyPressEvent(QKeyEvent *event)
{
    if (!fTecla(event))
        controls::Form::keyPressEvent(event);
}

// The toolbar by keys, wherever the focus is: PageUp and PageDown turn the pages as its
// buttons do, Esc is Salir, and Enter presses the button that has the focus.
bool frmPreview::fTecla(const QKeyEvent *event)
{
    // Any modifier other than the keypad one, such as Shift or Ctrl, leaves the key to the widget.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    int boton = 0;
    switch (event->key()) {
    case Qt::Key_PageUp: boton = 2; break;
    case Qt::Key_PageDown: boton = 3; break;
    case Qt::Key_Escape: boton = 5; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // When no toolbar button has the focus, boton stays 0 and Enter is not handled.
        for (int i = 1; i <= m_tlbPrevia->Count(); ++i) {
            if (m_tlbPrevia->button(i)->hasFocus())
                boton = i;
        }
        break;
    default: break;
    }
    if (boton == 0)
        return false;
    // Clicking the button runs the same ButtonClick path as a mouse press.
    m_tlbPrevia->button(boton)->click();
    return true;
}

void frmPreview::vsbPic_Change(int Index)
{
    // Setting the other bar's value emits valueChanged again; the flag stops that second call from
    // repeating the move.
    if (m_bSincronizando)
        return;
    m_bSincronizando = true;
    const int valor = m_vsbPic[Index]->value();
    if (PicPrevia *pic = picPrevia(iNroHoja))
        pic->move(pic->x(), twipsToPixels(-valor));
    m_vsbPic[1]->setValue(valor);
    m_vsbPic[0]->setValue(valor);
    m_bSincronizando = false;
}

void frmPreview::HScroll1_Change()
{
    if (PicPrevia *pic = picPrevia(iNroHoja))
        pic->move(twipsToPixels(-m_HScroll1->value()), pic->y());
}
