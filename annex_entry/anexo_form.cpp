/*
 * Provides the shared base for the annex entry screens and the input helpers their boxes use.
 * AnexoForm runs a screen: ShowModal calls the screen's Form_Load and then blocks in exec. The
 * save button calls Valida, fExiste and pGrabar in turn, then closes or clears the screen, and
 * Salir asks before closing a changed screen. The free helpers attach key, focus and clipboard
 * handlers to boxes, and most of them mark the form changed through pModifica, which does nothing
 * while bCargando is set. BloqueDocumento builds and runs the document and person frames that
 * several screens share, reading fixed columns of the chosen list entry to set up its boxes.
 */
#include "annex_entry/anexo_form.h"

#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/format/numfmt.h"
#include "platform/format/text.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"
#include "shell/mensajes.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>

namespace anexo {

namespace {

// The width a closed list needs to show a text `texto` pixels wide, its arrow included.
int fAnchoLista(const controls::Combo *lista, int texto)
{
    QStyleOptionComboBox opcion;
    opcion.initFrom(lista);
    // Four extra pixels of room go around the text; sizeFromContents then adds the style's frame
    // and drop-down arrow to this content size.
    const QSize contenido(texto + 4, lista->fontMetrics().height());
    return lista->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &opcion, contenido, lista)
        .width();
}

} // namespace

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string ss(const QString &text)
{
    return text.toStdString();
}

void pEnterComoTab(controls::TextBox *box)
{
    // KeyAscii is passed by reference, and setting it to 0 swallows the key, so Enter (13) moves
    // the focus and inserts nothing.
    QObject::connect(box, &controls::TextBox::KeyPress, box, [](int &KeyAscii) {
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
        }
    });
}

int fMayuscula(int KeyAscii)
{
    // A swallowed key (0) and negative values pass through unchanged.
    return KeyAscii > 0 ? static_cast<int>(text::upperLetter(static_cast<char32_t>(KeyAscii)))
                        : KeyAscii;
}

void pFiltraNombre(int &KeyAscii)
{
    // Enter is handled before the filter, so the filter never sees 13.
    if (KeyAscii == 13) {
        pEnterTab("TAB");
        KeyAscii = 0;
        return;
    }
    // The key is capitalised before the surname filter, so the filter judges and returns the
    // capital letter.
    KeyAscii = app_state().gUtilitarios.FiltraApellido(fMayuscula(KeyAscii), 0);
}

void pReglaPortapapeles(controls::TextBox *box, bool bBotonDerecho)
{
    // The clipboard is emptied when Shift+Insert, the keyboard paste, goes down.
    QObject::connect(box, &controls::TextBox::KeyDown, box, [](int &KeyCode, int Shift) {
        if (KeyCode == controls::sysKeyInsert && Shift == controls::sysShiftMask)
            QApplication::clipboard()->setText(QString());
    });
    if (!bBotonDerecho)
        return;
    // With bBotonDerecho false, only the keyboard rule above is connected.
    QObject::connect(box, &controls::TextBox::MouseDown, box, [](int Button, int, double, double) {
        if (Button == controls::sysRightButton)
            QApplication::clipboard()->setText(QString());
    });
}

namespace {

// Enter on an option button moves on as Tab.
class EnterTabFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                pEnterTab("TAB");
                // Returning true consumes the key, so the option button never sees Enter.
                return true;
            }
        }
        // Every other event takes the normal path.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void pEnterComoTab(controls::OptionButton *option)
{
    // The filter is parented to the button, so it is deleted with it.
    option->installEventFilter(new EnterTabFilter(option));
}

AnexoForm::AnexoForm(QWidget *parent) : controls::Form(parent), m_cuerpo(new QVBoxLayout(this))
{
    // A fixed dialog without a close box: the user leaves through Salir.
    controls::setWindowStyle(this, controls::fixedDialog());
    // The fixed-size constraint holds the dialog at its layout's size hint, so it grows as screens
    // add rows to cuerpo() and the user cannot resize it.
    m_cuerpo->setSizeConstraint(QLayout::SetFixedSize);
    // Clicks go through the virtual cmdAccion_Click, so a screen may replace the button flow.
    connect(&cmdAccion, &controls::CommandButtonArray::Click, this,
            [this](int Index) { cmdAccion_Click(Index); });
}

void AnexoForm::Form_Activate() {}

void AnexoForm::ShowModal()
{
    // Form_Load runs before exec, so the lists and, in modify mode, the row are in place before
    // the screen shows; exec blocks until Unload calls done.
    Form_Load();
    exec();
}

void AnexoForm::showEvent(QShowEvent *event)
{
    controls::Form::showEvent(event);
    // A sent return's rows are never written from an entry screen.
    if (bHistorico && cmdAccion.contains(0))
        cmdAccion(0)->setEnabled(false);
    // m_activado makes Form_Activate run on the first show only, not on later shows of the same
    // dialog.
    if (!m_activado) {
        m_activado = true;
        Form_Activate();
    }
}

void AnexoForm::Unload()
{
    // m_descargado lets the caller learn through Descargado() that the screen closed itself.
    m_descargado = true;
    // done(0) ends the modal loop started by ShowModal with result 0.
    done(0);
    hide();
}

bool AnexoForm::fMuestra(const Resultado &falla)
{
    // An empty Resultado means the check passed, and nothing is shown.
    if (!falla)
        return true;
    pMensajeCritico(falla->sMensaje);
    if (!falla->sControl.empty()) {
        // The control is found by objectName among all the form's descendants, so the name in the
        // Falla must match the one given at creation; an unknown name only skips the focus move.
        if (auto *control = findChild<QWidget *>(qs(falla->sControl))) {
            // A disabled control cannot take the focus, so it is left alone.
            if (control->isEnabled())
                control->setFocus(Qt::OtherFocusReason);
        }
    }
    return false;
}

void AnexoForm::pMensajeCritico(const std::string &texto)
{
    msg::show(texto, msg::Buttons::Ok, msg::Icon::Critical, ss(windowTitle()));
}

bool AnexoForm::fIntenta(const std::function<void()> &accion)
{
    // Only dao::DaoError is caught; any other exception leaves this method.
    try {
        accion();
        return true;
    } catch (const dao::DaoError &e) {
        // The caller set the hourglass before the store, so it is reset here before the message.
        controls::setMousePointer(controls::MousePointer::Default);
        // The number and the description go on separate lines; for example, number 91 gives "Error
        // Número : 91" followed by its description.
        msg::show("Error Número : " + std::to_string(e.number()) + "\n" + e.description(),
                  msg::Buttons::Ok, msg::Icon::Critical, mensajes::kErrorSentenciaSql);
        return false;
    }
}

QString AnexoForm::fPreguntaSalir() const
{
    return QStringLiteral("¿El formulario ha sido modificado, desea guardar los cambios?");
}

void AnexoForm::pCreaBotones(QVBoxLayout *layout, const QString &sGuardar)
{
    // Index 0 is the save button and index 1 is Salir, the indexes cmdAccion_Click tests; the
    // object names let a Falla point at either one.
    auto *grabar = new controls::CommandButton(sGuardar, this);
    auto *salir = new controls::CommandButton(QStringLiteral("&Salir"), this);
    grabar->setObjectName(QStringLiteral("cmdAccion0"));
    salir->setObjectName(QStringLiteral("cmdAccion1"));
    cmdAccion.add(0, grabar);
    cmdAccion.add(1, salir);
    // Without a layout the buttons exist and fire, but they sit wherever the screen places them.
    if (!layout)
        return;
    auto *fila = new QHBoxLayout;
    // The stretch pushes both buttons to the right.
    fila->addStretch();
    fila->addWidget(grabar);
    fila->addWidget(salir);
    layout->addLayout(fila);
}

void AnexoForm::pTamanoTwips(int ancho, int alto)
{
    // The body layout goes first, because its fixed-size constraint would keep resizing the form
    // to its own hint; from here on cuerpo() returns null.
    delete m_cuerpo;
    m_cuerpo = nullptr;
    controls::resizeTwips(this, ancho, alto);
    // The form is pinned at the size resizeTwips gave it.
    setFixedSize(size());
}

void AnexoForm::cmdAccion_Click(int Index)
{
    // For save, nothing happens on a sent return or when Valida refuses the entry.
    if (Index == 0) {
        if (bHistorico || !Valida())
            return;
        controls::setMousePointer(controls::MousePointer::Hourglass);
        // Modify mode writes over the loaded row and closes only when the store succeeds.
        if (!fModoNuevo()) {
            if (fIntenta([this] { pGrabar(); }))
                Unload();
        } else if (fExiste()) {
            // New mode refuses a key that is already stored instead of overwriting it.
            controls::setMousePointer(controls::MousePointer::Default);
            pMensajeCritico(fMensajeDuplicado());
        } else if (fIntenta([this] { pGrabar(); })) {
            // After a new row is stored, the screen stays open, cleared, with the focus on its
            // first control, ready for the next row; a failed store keeps the entries.
            pLimpiar();
            QWidget *primero = fPrimerControl();
            if (primero && primero->isEnabled())
                primero->setFocus(Qt::OtherFocusReason);
        }
        // This is reached on every path past the check, including after fIntenta has already reset
        // the pointer on failure.
        controls::setMousePointer(controls::MousePointer::Default);
        return;
    }
    // A sent return's rows are never written from here: leaving asks nothing.
    if (!bModificado || bHistorico) {
        // Salir on an unchanged screen, or on a sent return, closes without asking.
        Unload();
        return;
    }
    // Yes saves and closes, No closes and drops the changes, and Cancel keeps the screen open as
    // it is.
    const msg::Answer a = msg::show(ss(fPreguntaSalir()), msg::Buttons::YesNoCancel,
                                    msg::Icon::Question, ss(windowTitle()));
    if (a == msg::Answer::Cancel)
        return;
    if (a == msg::Answer::No) {
        Unload();
        return;
    }
    // An invalid entry keeps the screen open so the user can correct it.
    if (!Valida())
        return;
    controls::setMousePointer(controls::MousePointer::Hourglass);
    // Leaving must not overwrite a stored row that Grabar would have refused.
    if (fModoNuevo() && fExiste()) {
        controls::setMousePointer(controls::MousePointer::Default);
        pMensajeCritico(fMensajeDuplicado());
        return;
    }
    // Modify mode makes no existence check here: the row was loaded, so the save edits it.
    const bool bGrabado = fIntenta([this] { pGrabar(); });
    controls::setMousePointer(controls::MousePointer::Default);
    if (bGrabado)
        Unload();
}

controls::Frame *AnexoForm::fFrame(const QString &caption, QWidget *parent)
{
    // Without a parent, the frame goes straight onto the form.
    auto *frame = new controls::Frame(caption, parent ? parent : this);
    return frame;
}

QGridLayout *AnexoForm::fRejilla(controls::Frame *frame)
{
    // The grid becomes the frame's layout.
    return new QGridLayout(frame);
}

controls::TextBox *AnexoForm::fTexto(const QString &nombre, int maxLength, QWidget *parent)
{
    auto *box = new controls::TextBox(parent);
    // The object name is the one the checks and fMuestra look up.
    box->setObjectName(nombre);
    box->setMaxLength(maxLength);
    return box;
}

controls::TextBox *AnexoForm::fDescripcion(const QString &nombre, QWidget *parent)
{
    auto *box = new controls::TextBox(parent);
    box->setObjectName(nombre);
    // A description box is display only: it is disabled and painted the button-face colour.
    box->setEnabled(false);
    box->setBackColor(controls::sysButtonFace);
    return box;
}

controls::MaskEdBox *AnexoForm::fMascara(const QString &nombre, const QString &mask,
                                         QWidget *parent)
{
    auto *box = new controls::MaskEdBox(parent);
    box->setObjectName(nombre);
    // The prompt shows each empty mask position as an underscore.
    box->setPromptChar(QLatin1Char('_'));
    box->setMask(mask);
    return box;
}

controls::Combo *AnexoForm::fLista(const QString &nombre, QWidget *parent)
{
    auto *combo = new controls::Combo(parent);
    combo->setObjectName(nombre);
    return combo;
}

void pAnchoDescripcion(controls::TextBox *box, controls::Combo *lista, int desde, int largo)
{
    // mayor is the widest description measured in the box's font; entrada is the widest entry text
    // up to the description's end, measured in the list's font.
    int mayor = 0;
    int entrada = 0;
    for (int i = 0; i < lista->ListCount(); ++i) {
        const QString texto = lista->List(i);
        // With desde 7 and largo 60, characters 7 to 66 are measured for the box and characters 0
        // to 66 for the list; anything after 66 is the hidden tail.
        mayor = std::max(mayor,
                         box->fontMetrics().horizontalAdvance(texto.mid(desde, largo).trimmed()));
        entrada = std::max(entrada, lista->fontMetrics().horizontalAdvance(
                                        texto.left(desde + largo).trimmed()));
    }
    const int marco = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // The margin is twice the frame width plus 6 pixels; the minimum only grows, never dropping
    // below what the screen already set.
    box->setMinimumWidth(std::max(box->minimumWidth(), mayor + 2 * marco + 6));
    // The list beside it keeps the entries' hidden tails out of view, however wide the
    // screen grows.
    lista->setMaximumWidth(std::max(lista->minimumWidth(), fAnchoLista(lista, entrada)));
}

void pCajaPorcentaje(AnexoForm *form, controls::TextBox *box)
{
    box->setFiltered(true);
    box->setKeypadPoint(true);
    box->setMaxLength(6);
    auto tope = [box] {
        // Val reads the text as a number, so "150" becomes "100.00" while "99.5" stays as typed.
        if (!box->Text().isEmpty() && numfmt::Val(ss(box->Text())) > 100)
            box->setText(QStringLiteral("100.00"));
    };
    QObject::connect(box, &controls::TextBox::KeyPress, box, [form, box, tope](int &KeyAscii) {
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
            return;
        }
        // The key is filtered to a numeric one first, and the decimal-point test below sees the
        // filtered key.
        KeyAscii = app_state().gUtilitarios.FiltraNumero(KeyAscii, -1, 0, 0);
        const bool bPunto = box->Text().contains(QLatin1Char('.'));
        // A second decimal point is swallowed.
        if (KeyAscii == '.' && bPunto) {
            KeyAscii = 0;
            return;
        }
        // Without a point, three characters hold the whole part up to 100; once a point is typed
        // or present, six characters hold a value such as "100.00".
        box->setMaxLength(KeyAscii == '.' || bPunto ? 6 : 3);
        // The clamp and the change mark run for every key that gets past Enter and a second point.
        tope();
        form->pModifica();
    });
    // Change clamps as well, covering edits that do not pass through KeyPress.
    QObject::connect(box, &controls::TextBox::Change, box, tope);
    QObject::connect(box, &controls::TextBox::GotFocus, box, [box] {
        // The limit goes back to 6 before formatting, so a limit of 3 left over from typing whole
        // digits does not cut the formatted text.
        box->setMaxLength(6);
        box->setText(qs(numfmt::Format(ss(box->Text()), "###.#0")));
    });
    QObject::connect(box, &controls::TextBox::LostFocus, box, [box] {
        box->setMaxLength(6);
        box->setText(qs(numfmt::Format(ss(box->Text()), "##0.#0")));
    });
    pReglaPortapapeles(box);
}

void pCajaImporte(AnexoForm *form, controls::TextBox *box, bool bModifica)
{
    box->setFiltered(true);
    box->setAlignment(Qt::AlignRight);
    QObject::connect(box, &controls::TextBox::KeyPress, box, [form, bModifica](int &KeyAscii) {
        // The change is marked before the Enter test, so Enter marks it too; with bModifica false,
        // keys never mark it.
        if (bModifica)
            form->pModifica();
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
            return;
        }
        KeyAscii = app_state().gUtilitarios.FiltraNumero(KeyAscii, 0, 0, 0);
    });
}

void pCargaComboTipoDocSin99(controls::Combo *combo, int columna)
{
    pCargaComboTipoDoc(combo, columna, false);
    // Walking backwards keeps the indexes still to be visited valid after each RemoveItem.
    for (int i = combo->ListCount() - 1; i >= 0; --i) {
        // Any entry whose first two characters are "99" is removed.
        if (combo->List(i).left(2) == QLatin1String("99"))
            combo->RemoveItem(i);
    }
}

void AnexoForm::pBloquea(QWidget *control)
{
    control->setEnabled(false);
    controls::setBackColor(control, controls::sysButtonFace);
}

// ---------------------------------------------------------------------------------------

BloqueDocumento::BloqueDocumento(AnexoForm *form, Config config, QWidget *padre)
    : QObject(form)
    , m_form(form)
    , m_config(std::move(config))
{
    using controls::placeTwips;
    // With the form as QObject parent, the block is deleted with the form. Control names carry the
    // suffix, so blocks with different suffixes on one screen keep distinct names for their
    // checks.
    const QString &s = m_config.sufijo;
    auto nombre = [&](const QString &base) { return base + s; };
    QWidget *contenedor = padre ? padre : form;
    const int ancho = kAnchoTwips;
    // The boxes start where the longest label, "Número de Documento :", ends.
    const int caja = 1920;

    fraDocumento = new controls::Frame(QStringLiteral("Documento"), contenedor);
    // The frame is 1395 twips high, and pUbica puts the person frame 60 twips below it.
    controls::resizeTwips(fraDocumento, ancho, 1395);
    cboDocumento = new controls::Combo(fraDocumento);
    cboDocumento->setObjectName(nombre(QStringLiteral("cboDocumento")));
    txtDescDoc = new controls::TextBox(fraDocumento);
    txtDescDoc->setObjectName(nombre(QStringLiteral("txtDescDoc")));
    txtDescDoc->setEnabled(false);
    txtDescDoc->setBackColor(controls::sysButtonFace);
    TxtNumDoc = new controls::TextBox(fraDocumento);
    // With no suffix, the number box keeps the capitalised name TxtNumDoc; with one, it is
    // txtNumDoc plus the suffix.
    TxtNumDoc->setObjectName(s.isEmpty() ? QStringLiteral("TxtNumDoc") : nombre("txtNumDoc"));
    TxtNumDoc->setAlignment(Qt::AlignRight);
    // 8 is only the starting limit; cboDocumento_Click sets each type's own.
    TxtNumDoc->setMaxLength(8);
    TxtNumDoc->setFiltered(true);
    // The list is wide enough for the longest document type, "06  -  REG. UNICO DE
    // CONTRIBUYENTES".
    placeTwips(new controls::Label(m_config.etiquetaCodigo, fraDocumento), 120, 300, 1740, 255);
    // The list runs from the box column to 120 twips before the frame's right edge: 5760 - 1920 -
    // 120 = 3720 twips.
    placeTwips(cboDocumento, caja, 240, ancho - caja - 120, 315);
    // The description box holds its 60 characters, the blanks after the name included: it
    // starts where its own label ends.
    placeTwips(new controls::Label(QStringLiteral("Descripción :"), fraDocumento), 120, 645, 1020,
               255);
    // The description box starts at 1200, so it spans 5760 - 1320 = 4440 twips.
    placeTwips(txtDescDoc, 1200, 585, ancho - 1320, 315);
    placeTwips(new controls::Label(QStringLiteral("Número de Documento :"), fraDocumento), 120,
               990, 1785, 255);
    placeTwips(TxtNumDoc, caja, 930, 1800, 315);

    fraDesc = new controls::Frame(QStringLiteral("Nombre o Razón Social"), contenedor);
    fraDesc->setObjectName(nombre(QStringLiteral("fraDesc")));
    // 1455 + 1995 = 3450 twips, which is kAltoTwips, the whole block's height.
    controls::resizeTwips(fraDesc, ancho, 1995);
    auto *opciones = new QWidget(fraDesc);
    placeTwips(opciones, 120, 210, ancho - 240, 315);
    auto *opt0 = new controls::OptionButton(QStringLiteral("Razón Social"), opciones);
    auto *opt1 = new controls::OptionButton(QStringLiteral("Nombre "), opciones);
    // The names end in the index, for example optDesc0 when there is no suffix.
    opt0->setObjectName(nombre(QStringLiteral("optDesc")) + QLatin1Char('0'));
    opt1->setObjectName(nombre(QStringLiteral("optDesc")) + QLatin1Char('1'));
    placeTwips(opt0, 120, 30, 1800, 255);
    placeTwips(opt1, 2640, 30, 1500, 255);
    // Index 0 is "Razón Social" and index 1 is "Nombre ", the values fPersona stores in iOpcion.
    optDesc.add(0, opt0);
    optDesc.add(1, opt1);

    // Both person frames take one place, so that the screen keeps its size and place when the
    // choice switches.
    const int anchoPersona = ancho - 240;
    auto *fra0 = new controls::Frame(QString(), fraDesc);
    placeTwips(fra0, 120, 555, anchoPersona, 1320);
    TxtRazon = new controls::TextBox(fra0);
    TxtRazon->setObjectName(nombre(QStringLiteral("TxtRazon")));
    TxtRazon->setMaxLength(40);
    // A name of 40 capitals needs the whole width: the box stands under its label.
    placeTwips(new controls::Label(QStringLiteral("Razón Social :"), fra0), 120, 180, 1380, 255);
    placeTwips(TxtRazon, 120, 465, anchoPersona - 240, 315);
    auto *fra1 = new controls::Frame(QString(), fraDesc);
    placeTwips(fra1, 120, 555, anchoPersona, 1320);
    TxtApePat = new controls::TextBox(fra1);
    // Any suffix other than "Fide" gives TxtApePatBen.
    TxtApePat->setObjectName(s.isEmpty()
                                 ? QStringLiteral("TxtApePat")
                                 : (s == QLatin1String("Fide") ? QStringLiteral("txtApePatFide")
                                                               : QStringLiteral("TxtApePatBen")));
    txtApeMat = new controls::TextBox(fra1);
    txtApeMat->setObjectName(nombre(QStringLiteral("txtApeMat")));
    txtNombre1 = new controls::TextBox(fra1);
    // The box is txtNombre1 without a suffix, and txtNombres plus the suffix with one.
    txtNombre1->setObjectName(s.isEmpty() ? QStringLiteral("txtNombre1")
                                          : nombre(QStringLiteral("txtNombres")));
    const char *etiquetas[] = {"Apellido Paterno :", "Apellido Materno :", "Nombres :"};
    controls::TextBox *cajas[] = {TxtApePat, txtApeMat, txtNombre1};
    // Rows step 345 twips: labels sit at 180, 525 and 870, and boxes 60 twips higher at 120, 465
    // and 810; each name holds 20 characters.
    for (int i = 0; i < 3; ++i) {
        cajas[i]->setMaxLength(20);
        placeTwips(new controls::Label(QString::fromUtf8(etiquetas[i]), fra1), 120, 180 + 345 * i,
                   1500, 255);
        placeTwips(cajas[i], 1680, 120 + 345 * i, 2700, 315);
    }
    fraDescripcion.add(0, fra0);
    fraDescripcion.add(1, fra1);
    // Only the name frame shows until an option is chosen.
    fra0->hide();

    connect(cboDocumento, &controls::Combo::Click, this, [this] { cboDocumento_Click(); });
    connect(&optDesc, &controls::OptionArray::Click, this,
            [this](int Index) { optDesc_Click(Index); });
    pEnterComoTab(opt0);
    pEnterComoTab(opt1);
    // The number box gets its own key handler, which also treats Enter as Tab.
    connect(TxtNumDoc, &controls::TextBox::KeyPress, this,
            [this](int &KeyAscii) { TxtNumDoc_KeyPress(KeyAscii); });

    for (controls::TextBox *b : {TxtRazon, TxtApePat, txtApeMat, txtNombre1}) {
        b->setFiltered(true);
        // Name keys go through pFiltraNombre, so Enter acts as Tab and every other key goes in
        // capitals.
        connect(b, &controls::TextBox::KeyPress, this, pFiltraNombre);
    }
    for (controls::TextBox *b : {TxtNumDoc, TxtRazon, TxtApePat, txtApeMat, txtNombre1})
        pReglaPortapapeles(b);

    // Each flag adds one more handler that calls pModifica, and none of them marks a change while
    // the form loads.
    if (m_config.bRazonPorTecla)
        connect(TxtRazon, &controls::TextBox::KeyPress, this,
                [this](int &) { m_form->pModifica(); });
    else
        connect(TxtRazon, &controls::TextBox::Change, this, [this] { m_form->pModifica(); });
    if (m_config.bNombresPorCambio) {
        for (controls::TextBox *b : {TxtApePat, txtApeMat, txtNombre1})
            connect(b, &controls::TextBox::Change, this, [this] { m_form->pModifica(); });
    }
    if (m_config.bNombre1PorTecla)
        connect(txtNombre1, &controls::TextBox::KeyPress, this,
                [this](int &) { m_form->pModifica(); });
    // Trimming on leaving drops the blanks around the text, so "  X " becomes "X".
    if (m_config.bRecortaNombres) {
        for (controls::TextBox *b : {TxtApePat, txtApeMat, txtNombre1})
            connect(b, &controls::TextBox::LostFocus, this,
                    [b] { b->setText(b->Text().trimmed()); });
    }
    if (m_config.bRecortaRazon)
        connect(TxtRazon, &controls::TextBox::LostFocus, this,
                [this] { TxtRazon->setText(TxtRazon->Text().trimmed()); });
}

void BloqueDocumento::pUbica(int left, int top)
{
    // 1455 is 1395, the document frame's height, plus a 60-twip gap.
    controls::moveTwips(fraDocumento, left, top);
    controls::moveTwips(fraDesc, left, top + 1455);
}

std::string BloqueDocumento::fEntrada() const
{
    // This is the whole entry text, fixed-width columns included.
    return ss(cboDocumento->Text());
}

std::string BloqueDocumento::fCodigo() const
{
    // Positions 1-2 (1-based) are trimmed, so an entry starting "06" gives "06" and no entry gives
    // "".
    return fTrim(fMid(fEntrada(), 1, 2));
}

Persona BloqueDocumento::fPersona() const
{
    Persona p;
    // iOpcion is the index of the selected option.
    p.iOpcion = optDesc.selected();
    p.sRazon = ss(TxtRazon->Text());
    p.sApePat = ss(TxtApePat->Text());
    p.sApeMat = ss(txtApeMat->Text());
    p.sNombres = ss(txtNombre1->Text());
    return p;
}

void BloqueDocumento::pMuestraPersona(const dao::Recordset &rs, const std::string &sufijo)
{
    // Only tipo_des "0" means a company name; any other value, empty included, fills the name
    // boxes.
    if (rs.field("tipo_des" + sufijo).toString() == "0") {
        optDesc(0)->setValue(true);
        TxtRazon->setText(qs(rs.field("des_razon" + sufijo).toString()));
    } else {
        optDesc(1)->setValue(true);
        TxtApePat->setText(qs(rs.field("des_apellido_p" + sufijo).toString()));
        txtApeMat->setText(qs(rs.field("des_apellido_m" + sufijo).toString()));
        txtNombre1->setText(qs(rs.field("des_nombres" + sufijo).toString()));
    }
}

void BloqueDocumento::pLimpiaCajas()
{
    // The list and the options keep their choice; only the boxes are emptied.
    for (controls::TextBox *b :
         {txtDescDoc, TxtNumDoc, TxtRazon, TxtApePat, txtApeMat, txtNombre1})
        b->setText(QString());
}

void BloqueDocumento::cboDocumento_Click()
{
    pAnchoListaCombo(m_form, cboDocumento, 40);
    const QString entrada = cboDocumento->Text();
    // The entry has fixed columns: characters 67-68 (0-based) hold the number's length, so " 8"
    // gives a limit of 8; characters 7-66 hold the description and 0-1 the code.
    TxtNumDoc->setMaxLength(entrada.mid(67, 2).trimmed().toInt());
    // A number typed for the previously chosen type is dropped.
    TxtNumDoc->setText(QString());
    txtDescDoc->setText(entrada.mid(7, 60));
    fraDesc->setEnabled(true);
    const QString codigo = entrada.left(2);
    // Codes in codigosAmbos let the user choose; opcionPara, when set, picks the starting option,
    // and otherwise "Razón Social" is selected.
    if (m_config.codigosAmbos.contains(codigo)) {
        optDesc(0)->setEnabled(true);
        optDesc(1)->setEnabled(true);
        const int opcion = m_config.opcionPara ? m_config.opcionPara(codigo) : 0;
        optDesc(opcion)->setValue(true);
    } else {
        // Any other code enables the number box, selects "Nombre " and locks both options.
        TxtNumDoc->setEnabled(true);
        optDesc(1)->setValue(true);
        optDesc(0)->setEnabled(false);
        optDesc(1)->setEnabled(false);
    }
    // Enabled name boxes are painted white.
    for (controls::TextBox *b : {TxtRazon, TxtApePat, txtApeMat, txtNombre1}) {
        if (b->isEnabled())
            b->setBackColor(controls::sysWhite);
    }
    if (alElegirTipo)
        alElegirTipo(codigo);
    // While a row loads, the focus does not move and the change flag is not set.
    if (!m_form->bCargando) {
        if (TxtNumDoc->isEnabled())
            TxtNumDoc->setFocus(Qt::OtherFocusReason);
        m_form->bModificado = true;
    }
}

void BloqueDocumento::optDesc_Click(int Index)
{
    // 1 - Index picks the other frame, so choosing 0 hides 1 and choosing 1 hides 0.
    fraDescripcion(Index)->show();
    fraDescripcion(Index)->setEnabled(true);
    fraDescripcion(1 - Index)->hide();
    if (m_form->bCargando)
        return;
    // The focus goes to the first box of the frame that is shown.
    if (Index == 0)
        TxtRazon->setFocus(Qt::OtherFocusReason);
    else
        TxtApePat->setFocus(Qt::OtherFocusReason);
    m_form->bModificado = true;
}

void BloqueDocumento::TxtNumDoc_KeyPress(int &KeyAscii)
{
    // Every key, even one swallowed below, marks the form changed first.
    m_form->pModifica();
    // Any key pressed with no type chosen shows message 9, is swallowed, and sends the focus back
    // to the list.
    if (fCodigo().empty()) {
        m_form->pMensajeCritico(fMensajeError(9));
        KeyAscii = 0;
        cboDocumento->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (KeyAscii == 13) {
        pEnterTab("TAB");
        KeyAscii = 0;
        return;
    }
    const Utilitarios &util = app_state().gUtilitarios;
    // Character 71 (1-based) of the entry chooses the filter: "5" allows digits only, and anything
    // else uses the document filter.
    if (fMid(fEntrada(), 71, 1) == "5")
        KeyAscii = util.FiltraNumero(KeyAscii, 0, 0, 0);
    else
        KeyAscii = util.FiltraDocumento(KeyAscii, 0, 0);
    // A key that survives the filter goes in capitals.
    if (KeyAscii != 0)
        KeyAscii = fMayuscula(KeyAscii);
}

} // namespace anexo
