/*
 * Builds the Frm863 return-form window and keeps its widgets and the box model `m_model` in step.
 * The constructor hands the model the database and utilities, builds the consistency and load/save
 * objects on it, and wires the load/save callbacks. It then creates every control and sets the tab
 * order. Only after that does it attach this form as the model's listener, close the Amazon regime
 * and push every box once. Each registered control is stored under a "name#index" key; user edits
 * flow through the connections made in `registra` into the model. Model notices come back through
 * `boxTextChanged`, `boxStateChanged`, `controlChanged`, `paymentChanged` and `focusRequested`,
 * which write into a widget only where it differs from the model, so the echo of a write does not
 * loop. `m_aplicando` keeps `publica`'s own pushes from coming back into `aplicaControl`.
 */
#include "return_form/pages/frm863.h"

#include "platform/controls/window_style.h"
#include "platform/controls/combo.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/formadepagozrv.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/scrollbar.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

#include <QEvent>
#include <algorithm>
#include <QTabBar>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

// The captions hold accented letters (as in "Identificación"), so literals are read as UTF-8
// rather than Latin-1.
QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// Builds the lookup key shared by `m_controles`, `m_nombres` and the model calls: ("OptZona", 1)
// gives "OptZona#1", and a single control uses index -1, so "CmbRuc" gives "CmbRuc#-1".
QString clave(const std::string &nombre, int indice)
{
    return QString::fromStdString(nombre) + QLatin1Char('#') + QString::number(indice);
}

// Hidden by the screen itself, not merely because its window is not shown yet.
bool ocultoExplicito(const QWidget *w)
{
    // Qt sets `WA_WState_ExplicitShowHide` only once show, hide or setVisible was called on the
    // widget itself, so a child never touched counts as visible even while its window is still
    // closed.
    return w->testAttribute(Qt::WA_WState_ExplicitShowHide)
           && w->testAttribute(Qt::WA_WState_Hidden);
}

// `WA_ForceDisabled` is set only by `setEnabled(false)` on this widget, so a widget greyed merely
// because its parent is disabled still counts as enabled here.
bool deshabilitadoExplicito(const QWidget *w)
{
    return w->testAttribute(Qt::WA_ForceDisabled);
}

// Places a label in twips and wraps its text only when it is taller than 300 twips: the default
// 255 keeps one line, while 420 or 465 lets it take two.
controls::Label *etiqueta(QWidget *padre, const QString &texto, int left, int top, int width,
                          int height = 255)
{
    auto *l = new controls::Label(texto, padre);
    controls::placeTwips(l, left, top, width, height);
    l->setWordWrap(height > 300);
    return l;
}

// A titled frame placed in twips; the caller registers it if the model must know it.
controls::Frame *marco(QWidget *padre, const QString &titulo, int left, int top, int width,
                       int height)
{
    auto *f = new controls::Frame(titulo, padre);
    controls::placeTwips(f, left, top, width, height);
    return f;
}

} // namespace

// One function-local static slot shared by every `Frm863`; it holds nothing until some caller
// assigns it, and calling an empty `std::function` throws `bad_function_call`.
std::function<void()> &Frm863::abreFrmPerdidaEjercAnt()
{
    static std::function<void()> abridor;
    return abridor;
}

// Same single shared slot arrangement as `abreFrmPerdidaEjercAnt`, for the location-code window.
std::function<void()> &Frm863::abreFrmUbigeo()
{
    static std::function<void()> abridor;
    return abridor;
}

// The order matters: the model needs its database before the engines are built on it, every
// control must exist before the tab order and before the listener is attached, and the boxes are
// pushed last.
Frm863::Frm863(QWidget *parent) : controls::Form(parent)
{
    setObjectName(QStringLiteral("Frm863"));
    setWindowTitle(q(boxcalc::kFrm863Caption));
    setFont(controls::sysFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Without mouse tracking Qt sends move events only while a button is held; the MouseMove
    // connections that show the general hint depend on it.
    setMouseTracking(true);
    // 9615 × 6825 twips, the form's outer size.
    controls::resizeTwips(this, 9615, 6825);

    AppState &app = app_state();
    m_model.setDatabase(app.gdbBase.get());
    m_model.setUtilitarios(&app.gUtilitarios);
    // Both engines are constructed on `m_model` itself, after the database and utilities are set
    // on it.
    m_consist = std::make_unique<consistency::Frm863Consist>(m_model);
    m_ls = std::make_unique<loadsave::Frm863LoadSave>(m_model);
    // Lets the load/save engine replay a click by name. The representative's document combo and
    // "CmbZona" have their own handlers, and any name found in `m_opciones` goes to `OptClick`
    // with its index. Every other name is ignored.
    m_ls->Click = [this](const std::string &control, int index) {
        if (control == boxcalc::ctl::cboTipDocRepLegal)
            cboTipDocRepLegal_Click();
        else if (control == "CmbZona")
            CmbZona_Click();
        else if (m_opciones.contains(QString::fromStdString(control)))
            OptClick(control, index);
    };
    // Fills the combo through `pCargaComboTipoDocCorto` with 82 and true, then hands the load/save
    // engine the same items as plain strings, one per list entry in list order.
    m_ls->CargaComboTipoDocRepLegal = [this] {
        pCargaComboTipoDocCorto(cboTipDocRepLegal, 82, true);
        std::vector<std::string> items;
        items.reserve(static_cast<std::size_t>(cboTipDocRepLegal->ListCount()));
        for (int i = 0; i < cboTipDocRepLegal->ListCount(); ++i)
            items.push_back(cboTipDocRepLegal->List(i).toStdString());
        return items;
    };
    m_ls->EnlazaGrilla = [this](const loadsave::EnlaceGrilla &e) { enlazaGrilla(e); };
    m_ls->BarraEstado = pBarraEstado;
    m_ls->VistaInicial = [this] { vistaInicial(); };
    // An empty RecordSource means the losses list was never bound, so there is nothing to refresh.
    m_ls->RefrescaPerdidas = [this] {
        if (!dtaPerdidaTributaria->RecordSource().isEmpty())
            enlazaPerdidas();
    };

    // Controls before the tab order: `ordenTabulacion` reads widgets and arrays that
    // `creaControles` fills.
    creaControles();
    ordenTabulacion();
    // Each strip's own help context id as it stands after building, kept in `m_ayudaPestanas`
    // keyed by the strip.
    for (controls::TabStrip *s : {SSTab1, SSTab2, SSTab3, SSTab4, SSTab5})
        m_ayudaPestanas.insert(s, s->HelpContextID());
    // Attached only now, so any notice the model raises finds every widget and key already
    // registered.
    m_model.setListener(this);
    // The Amazon regime opens only by a "Si" to one of its two questions; a return stored
    // without either answer keeps it closed as it was when stored.
    regimenCerrado();
    // One pass over every box so that each widget starts with the model's text, lock, enabled
    // state, visibility, colour and length limit.
    for (int n : boxcalc::Frm863Model::boxNumbers())
        aplicaCasilla(n);
}

Frm863::~Frm863()
{
    // Detaches first, so that no model notice reaches this form while its widgets and members are
    // being destroyed.
    m_model.setListener(nullptr);
}

// Only stores the declaration's header values in the model and the load/save engine; no widget is
// touched and nothing is reloaded here.
void Frm863::setDatos(const DatosDeclaracion &datos)
{
    // These fields are read later by the model and the engines.
    m_model.iAccion = datos.iAccion;
    m_model.sRuc = datos.sRuc;
    m_ls->sRazon = datos.sRazon;
    m_model.bHistorico = datos.bHistorico;
    m_model.sCorrel = datos.sCorrel;
    m_ls->sNumControl = datos.sNumControl;
    m_ls->sNorden = datos.sNorden;
}

// Returns nullptr for a name that `creaOpciones` never built, since the container's `value()`
// yields a default pointer.
controls::OptionArray *Frm863::Opt(const std::string &nombre) const
{
    return m_opciones.value(QString::fromStdString(nombre));
}

// ---------------------------------------------------------------------------------------------
// Building

void Frm863::creaControles()
{
    // Created first, because every page's `creaCasilla` adds its boxes to this array.
    TxtValor = new controls::TextBoxArray(this);

    SSTab1 = new controls::TabStrip(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    controls::placeTwips(SSTab1, 60, 60, 9495, 5700);
    // The page indexes matter: pages 2, 3 and 4 are built by `creaPaginaCasillas` with the same
    // number as their `frame1` key, and page 5 holds the complementary data.
    SSTab1->addTab(creaPaginaIdentificacion(), q("&Identificación"));
    SSTab1->addTab(creaPaginaEstados(), q("  Estados  &Financieros"));
    SSTab1->addTab(creaPaginaCasillas(2), q(" Impuest&o a  la  Renta"));
    SSTab1->addTab(creaPaginaCasillas(3), q("Créditos contra el Imp. &Renta"));
    SSTab1->addTab(creaPaginaCasillas(4), q("Determinación de la De&uda"));
    SSTab1->addTab(creaPaginaComplementaria(), q("Información C&omplement."));
    SSTab1->addTab(creaPaginaAdicional(), q("Información Adicional"));
    // The seventh page (index 6) is built but never offered as a tab.
    SSTab1->setTabVisible_(6, false);
    // One help id per main page, in tab order; the hidden seventh page gets 0.
    const int ayudas[] = {1037, 1032, 1031, 1029, 1030, 1038, 0};
    for (int i = 0; i < 7; ++i)
        SSTab1->setTabHelpContextID(i, ayudas[i]);
    SSTab1->setHelpContextID(1037);
    // Registered so the model learns the current page and each tab's visibility.
    registra(boxcalc::ctl::SSTab1, -1, SSTab1);
    connect(SSTab1, &controls::TabStrip::GotFocus, this, &Frm863::SSTab1_GotFocus);
    connect(SSTab1, &controls::TabStrip::Click, this, [this](int) { SSTab1_Click(); });

    TxtAyuda = new controls::TextBox(this);
    TxtAyuda1 = new controls::TextBox(this);
    // The two help lines stack 270 twips apart, at 5790 and 6060, each 255 tall under the strip.
    int top = 5790;
    for (controls::TextBox *t : {TxtAyuda, TxtAyuda1}) {
        t->setLocked(true);
        t->setFrame(false);
        t->setFocusPolicy(Qt::NoFocus);
        t->setBackColor(controls::sysButtonFace);
        controls::placeTwips(t, 120, top, 6600, 255);
        top += 270;
    }
    TxtAyuda->setObjectName(QStringLiteral("TxtAyuda"));
    TxtAyuda1->setObjectName(QStringLiteral("TxtAyuda1"));
    // The help line's palette as built, before any colour is set on it.
    m_paletaAyuda = TxtAyuda->palette();

    CmdValidar = new controls::CommandButton(q("&Validar"), this);
    CmdGrabar = new controls::CommandButton(q("&Grabar"), this);
    CmdCancelar = new controls::CommandButton(q("&Salir"), this);
    // Three buttons 870 wide spaced 930 apart: lefts 6840, 7770 and 8700.
    int left = 6840;
    for (controls::CommandButton *b : {CmdValidar, CmdGrabar, CmdCancelar}) {
        controls::placeTwips(b, left, 5820, 870, 435);
        left += 930;
    }
    registra("CmdValidar", -1, CmdValidar);
    registra("CmdGrabar", -1, CmdGrabar);
    registra("CmdCancelar", -1, CmdCancelar);
    connect(CmdValidar, &controls::CommandButton::Click, this, &Frm863::CmdValidar_Click);
    connect(CmdGrabar, &controls::CommandButton::Click, this, &Frm863::CmdGrabar_Click);
    connect(CmdCancelar, &controls::CommandButton::Click, this, &Frm863::CmdCancelar_Click);
    // The form has no control box: a close from outside leaves as Salir does.
    controls::setExitPath(this, [this] { CmdCancelar->click(); });

    // Boxes: input behaviour, help lines.
    connect(TxtValor, &controls::TextBoxArray::Change, this, [this](int n) {
        // Writes to the model only when the box's text differs from the model's. The `setText` in
        // `aplicaCasilla` already carries the model's text, so its own Change finds them equal and
        // writes nothing back.
        const std::string t = TxtValor->item(n)->Text().toStdString();
        if (t != m_model.text(n))
            m_model.setText(n, t);
    });
    connect(TxtValor, &controls::TextBoxArray::GotFocus, this, &Frm863::TxtValor_GotFocus);
    connect(TxtValor, &controls::TextBoxArray::LostFocus, this, &Frm863::TxtValor_LostFocus);
    connect(TxtValor, &controls::TextBoxArray::KeyPress, this, &Frm863::TxtValor_KeyPress);
    connect(TxtValor, &controls::TextBoxArray::KeyDown, this, &Frm863::TxtValor_KeyDown);
    connect(TxtValor, &controls::TextBoxArray::MouseDown, this,
            [this](int n, int button, int, double, double) { TxtValor_MouseDown(n, button); });
    connect(TxtValor, &controls::TextBoxArray::MouseMove, this,
            [this](int n, int, int, double, double) { TxtValor_MouseMove(n); });
    // Moving over bare form area, outside any box, shows the general hint.
    connect(this, &controls::Form::MouseMove, this, [this] { pAyudaGeneral(); });

    // As the form is created: the usual answers chosen, without their rules; the fields that
    // answers open stay closed until then, and the location code never takes typing.
    for (const auto &[nombre, indice] : boxcalc::kRespuestasIniciales) {
        // `registra` published these buttons while still unchecked, so `publica` runs again to
        // give the model the checked value.
        Opt(nombre)->item(indice)->setChecked(true);
        publica(nombre, indice, Opt(nombre)->item(indice));
    }
    // The fields kept closed until an answer opens them; the location code is among them.
    const std::pair<const char *, QWidget *> cerrados[] = {{"TxtBaseLegal", TxtBaseLegal},
                                                           {"TxtNumOrdenF2119", TxtNumOrdenF2119},
                                                           {"TxtNumOrdenF2305", TxtNumOrdenF2305},
                                                           {"TxtUbigeo", TxtUbigeo},
                                                           {"CmdZona1", CmdZona1}};
    // `setEnabled(false)` sets `WA_ForceDisabled`, so the following `publica` records enabled =
    // false in the model.
    for (const auto &[nombre, w] : cerrados) {
        w->setEnabled(false);
        publica(nombre, -1, w);
    }

    // Every strip shows all its tabs on one row (the main strip's last tab is never shown);
    // a caption longer than its tab wraps inside it.
    SSTab1->setTabsPerRow(6);
    // Each sub-strip gets as many tabs per row as it has tabs.
    for (controls::TabStrip *s : {SSTab2, SSTab3, SSTab4, SSTab5})
        s->setTabsPerRow(s->Tabs());
}

// Each box is named "TxtValor_N" and added to `TxtValor` under its box number instead of being
// registered by name. Its edits therefore reach the model through the array's Change connection.
// Box 137 is centred because its field is only 420 twips wide.
controls::TextBox *Frm863::creaCasilla(QWidget *padre, int casilla, int left, int top, int width)
{
    auto *t = new controls::TextBox(padre);
    t->setObjectName(QStringLiteral("TxtValor_%1").arg(casilla));
    t->setAlignment(casilla == 137 ? Qt::AlignHCenter : Qt::AlignRight);
    t->setFiltered(true);
    t->setDerived(casillaDeAsistente(casilla));
    // Every box is 285 twips tall; pages that crowd their rows cap the height in pixels
    // afterwards.
    controls::placeTwips(t, left, top, width, 285);
    // `TxtValor->item(casilla)` then finds this widget by box number for `aplicaCasilla` and
    // `focusRequested`.
    TxtValor->add(casilla, t);
    return t;
}

// Lays out one row as caption, box number and box. With anchoTitulo 6000 the number label starts
// 6060 right of left (420 wide) and the 1800-wide box starts 6540 right of left.
void Frm863::filaCasilla(QWidget *padre, int casilla, const QString &titulo, int top,
                         int anchoTitulo, int left)
{
    // A caption longer than its room takes two lines around the box's row.
    const bool largo = titulo.size() > 85;
    // There, a run of blanks is where the design breaks the line.
    QString texto = titulo;
    // Only long captions are split. The caption of box 111 has 87 characters, so its run of four
    // blanks after "ejercicio" becomes the break; the two blanks after "106 -" stay, being fewer
    // than four.
    if (largo)
        texto.replace(QRegularExpression(QStringLiteral(" {4,}")), QStringLiteral("\n"));
    // A two-line caption starts 90 twips above the row and is 465 tall, so it straddles the box; a
    // short one sits 15 below at 255 tall.
    auto *l = etiqueta(padre, texto, left, largo ? top - 90 : top + 15, anchoTitulo,
                       largo ? 465 : 255);
    l->setWordWrap(largo);
    // The number label ends 480 after the caption starts, leaving 60 twips before the box.
    etiqueta(padre, QString::number(casilla), left + anchoTitulo + 60, top + 15, 420)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(padre, casilla, left + anchoTitulo + 540, top, 1800);
}

// Builds a pair of options: index 0 carries the "no" text and index 1 the "si" text, each
// registered as name#0 and name#1. With ancho 1200, "No" sits at 0 and "Si" at 1200, each 1140
// wide inside a 2400-wide container.
controls::OptionArray *Frm863::creaOpciones(QWidget *padre, const std::string &nombre,
                                            const QString &no, const QString &si, int left,
                                            int top, int ancho)
{
    // Each pair sits in its own container: the options of one container exclude each other.
    auto *caja = new QWidget(padre);
    controls::placeTwips(caja, left, top, 2 * ancho, 285);
    // The array is owned by the form, not by the container; it only groups the two buttons for
    // Click and lookup.
    auto *arr = new controls::OptionArray(this);
    const QString textos[2] = {no, si};
    for (int i = 0; i < 2; ++i) {
        auto *o = new controls::OptionButton(textos[i], caja);
        o->setObjectName(QString::fromStdString(nombre) + QStringLiteral("_%1").arg(i));
        controls::placeTwips(o, i * ancho, 0, ancho - 60, 285);
        arr->add(i, o);
        registra(nombre, i, o);
    }
    // Kept by name so `Opt`, the load/save Click callback and `ordenTabulacion` can find the pair.
    m_opciones.insert(QString::fromStdString(nombre), arr);
    connect(arr, &controls::OptionArray::Click, this,
            [this, nombre](int i) { OptClick(nombre, i); });
    return arr;
}

// A named field registered through `registra`, so each edit reaches the model as control text.
controls::TextBox *Frm863::creaTexto(QWidget *padre, const char *nombre, int left, int top,
                                     int width, int maxLength)
{
    auto *t = new controls::TextBox(padre);
    t->setObjectName(QString::fromUtf8(nombre));
    t->setMaxLength(maxLength);
    controls::placeTwips(t, left, top, width, 285);
    registra(nombre, -1, t);
    return t;
}

// Builds the identification page with its three sub-pages: general data, exemptions and
// agreements, and the Amazon regime.
QWidget *Frm863::creaPaginaIdentificacion()
{
    auto *pagina = new QWidget;
    SSTab2 = new controls::TabStrip(pagina);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    controls::placeTwips(SSTab2, 60, 60, 9300, 5230);
    registra(boxcalc::ctl::SSTab2, -1, SSTab2);
    connect(SSTab2, &controls::TabStrip::GotFocus, this, &Frm863::SSTab2_GotFocus);

    // Datos Generales.
    auto *p0 = new QWidget;
    auto *basicos = marco(p0, q("Datos básicos del Contribuyente"), 120, 60, 8940, 1140);
    etiqueta(basicos, q("RUC :"), 120, 330, 700);
    CmbRuc = new controls::Combo(basicos);
    CmbRuc->setObjectName(QStringLiteral("CmbRuc"));
    controls::placeTwips(CmbRuc, 900, 310, 5400, 300);
    registra(boxcalc::ctl::CmbRuc, -1, CmbRuc);
    connect(CmbRuc, &controls::Combo::Click, this, &Frm863::CmbRuc_Click);
    // Shares `CmbRuc`'s exact place and size, so at most one of the two is meant to be seen at a
    // time.
    TxtNumRuc = creaTexto(basicos, "TxtNumRuc", 900, 310, 1500, 11);
    etiqueta(basicos, q("Razón Social :"), 120, 720, 1200);
    TxtRazon = creaTexto(basicos, "TxtRazon", 1380, 690, 4920, 40);
    etiqueta(basicos, q("Teléfono :"), 6480, 720, 900);
    TxtTelefono = creaTexto(basicos, "TxtTelefono", 7440, 690, 1200, 8);
    TxtTelefono->setFiltered(true);

    Frame17 = marco(p0, q("Rectificatoria"), 120, 1260, 8940, 960);
    registra("Frame17", -1, Frame17);
    // Registered under two names; either key finds the same frame in `m_controles`.
    registra("Rectificatoria", -1, Frame17);
    // Hovering the frame shows the general hint rather than a box's formula.
    connect(Frame17, &controls::Frame::MouseMove, this, [this] { pAyudaGeneral(); });
    etiqueta(Frame17, q("¿La presente declaración rectifica o sustituye a otra?"), 120, 330, 5400);
    creaOpciones(Frame17, boxcalc::ctl::OptRectifica, q("No"), q("Si"), 6000, 300, 1200);

    fraNOrden = marco(p0, q("Número de orden"), 120, 2280, 8940, 840);
    registra("fraNOrden", -1, fraNOrden);
    etiqueta(fraNOrden, q("Número de orden :"), 120, 360, 1800);
    etiqueta(fraNOrden, q("-"), 3300, 360, 120);
    // The order number is split into an 8-character part and a 2-character part, with a "-" label
    // between them.
    for (int i = 0; i < 2; ++i) {
        TxtNumOrdenE[i] = new controls::TextBox(fraNOrden);
        TxtNumOrdenE[i]->setObjectName(QStringLiteral("TxtNumOrdenE_%1").arg(i));
        TxtNumOrdenE[i]->setMaxLength(i == 0 ? 8 : 2);
    }
    controls::placeTwips(TxtNumOrdenE[0], 2040, 330, 1200, 285);
    controls::placeTwips(TxtNumOrdenE[1], 3480, 330, 480, 285);
    registra("TxtNumOrdenE", 0, TxtNumOrdenE[0]);
    registra("TxtNumOrdenE", 1, TxtNumOrdenE[1]);
    SSTab2->addTab(p0, q("&Datos Generales"));

    // Exoneración, Convenios, Otros.
    auto *p1 = new QWidget;
    auto *agraria = marco(p1, q("Promoción del Sector Agrario"), 120, 60, 8940, 960);
    registra("Promoción del Sector Agrario", -1, agraria);
    // `Label1` entries are keyed by fixed numbers (7, 9, 6, 28, …), not by building order; the
    // keys are registered as "Label1#n" at the end of this method.
    Label1.add(7, etiqueta(agraria,
                           q("¿Está acogido a la Ley Nro. 27360 - Ley que aprueba las normas de "
                             "promoción del Sector Agrario?"),
                           120, 240, 5700, 420));
    creaOpciones(agraria, boxcalc::ctl::OptAgraria, q("No"), q("Si"), 6000, 300, 1200);
    Label1.add(9, etiqueta(agraria, q("Fecha de presentación :"), 120, 660, 2000));
    MkePeriodo = new controls::MaskEdBox(agraria);
    MkePeriodo->setObjectName(QStringLiteral("MkePeriodo"));
    // Each "#" in the mask takes one digit, giving a dd/mm/yyyy date.
    MkePeriodo->setMask(QStringLiteral("##/##/####"));
    controls::placeTwips(MkePeriodo, 2160, 630, 1200, 285);
    registra("MkePeriodo", -1, MkePeriodo);
    // Connected through `TextBox::Change`, which compiles only because `MaskEdBox` derives from
    // `TextBox`.
    connect(MkePeriodo, &controls::TextBox::Change, this, &Frm863::MkePeriodo_Change);

    auto *domicilio = marco(p1, q("Condición de domicilio"), 120, 1080, 8940, 600);
    registra("Condición de domicilio", -1, domicilio);
    creaOpciones(domicilio, boxcalc::ctl::OptDomiciliado, q("No Domiciliado"), q("Domiciliado"),
                 240, 270, 2000);

    auto *exo = marco(p1, q("Exoneración"), 120, 1740, 8940, 1020);
    registra("Exoneración", -1, exo);
    Label1.add(6, etiqueta(exo,
                           q("¿Está exonerado totalmente del Impuesto a la Renta por alguna "
                             "norma legal?"),
                           120, 270, 5700));
    creaOpciones(exo, boxcalc::ctl::OptTipoCont, q("No"), q("Si"), 6000, 240, 1200);
    Label1.add(28, etiqueta(exo, q("Base Legal :"), 120, 660, 1100));
    TxtBaseLegal = creaTexto(exo, "TxtBaseLegal", 1260, 630, 2000, 15);
    // Any change to the legal basis calls `marca()`.
    connect(TxtBaseLegal, &controls::TextBox::Change, this, [this] { marca(); });
    Label1.add(15, etiqueta(exo, q("Nro. de Orden del Formulario 2119 :"), 3600, 660, 2900));
    TxtNumOrdenF2119 = creaTexto(exo, "TxtNumOrdenF2119", 6540, 630, 1200, 8);

    auto *conv = marco(p1, q("Convenio de Estabilidad"), 120, 2820, 8940, 1500);
    registra("Convenio de Estabilidad", -1, conv);
    Label1.add(4, etiqueta(conv, q("¿Ha suscrito alguno de los siguientes convenios?"), 120, 270,
                           5700));
    registra("Label10", -1, etiqueta(conv, q("Convenios :"), 120, 540, 1100));
    // Three agreement labels stacked 255 twips apart at 540, 795 and 1050, registered as lblCE#0
    // to #2.
    const char *convenios[3] = {"- Convenio de Estabilidad Jurídica",
                                "- Convenio de Estabilidad Tributaria",
                                "- Convenio de Estabilidad con el Estado"};
    for (int i = 0; i < 3; ++i)
        registra("lblCE", i, etiqueta(conv, q(convenios[i]), 1260, 540 + i * 255, 4500));
    creaOpciones(conv, boxcalc::ctl::OptConvEstab, q("No"), q("Si"), 6000, 240, 1200);
    Label1.add(5, etiqueta(conv, q("Nro. de Orden del Formulario 2305 :"), 6000, 660, 2800));
    TxtNumOrdenF2305 = creaTexto(conv, "TxtNumOrdenF2305", 6000, 960, 1200, 8);
    SSTab2->addTab(p1, q("E&xoneración, Convenios, Otros"));

    // Régimen de la Amazonía y Frontera.
    auto *p2 = new QWidget;
    Frame19 = marco(p2, q("Acogimiento a la Ley de la Amazonía"), 120, 60, 4410, 1020);
    registra("Frame19", -1, Frame19);
    registra("Acogimiento a la Ley de la Amazonía", -1, Frame19);
    Label1.add(12, etiqueta(Frame19,
                            q("¿Su actividad principal está comprendida en la Ley de la "
                              "Amazonía?"),
                            120, 240, 4150, 420));
    creaOpciones(Frame19, boxcalc::ctl::OptLeyAmazonia, q("No"), q("Si"), 240, 690, 1200);
    Frame21 = marco(p2, q("Contribuyentes ubicados en la Amazonía"), 4650, 60, 4410, 1020);
    registra("Frame21", -1, Frame21);
    registra("Contribuyentes ubicados en la Amazonía", -1, Frame21);
    Label1.add(17, etiqueta(Frame21,
                            q("¿Comercializa productos con reinversión de al menos el 30% de su "
                              "renta?"),
                            120, 240, 4150, 420));
    creaOpciones(Frame21, boxcalc::ctl::OptUbicAmazonia, q("No"), q("Si"), 240, 690, 1200);

    auto *regimen = marco(p2, q("Régimen de Amazonía"), 120, 1140, 8940, 3240);
    registra("Régimen de Amazonía", -1, regimen);
    auto *domFiscal = marco(regimen, q("Domicilio Fiscal"), 120, 240, 4320, 2040);
    registra("Domicilio Fiscal", -1, domFiscal);
    Label1.add(13, etiqueta(domFiscal,
                            q("¿Su domicilio fiscal está en la Amazonía y coincide con el lugar "
                              "de su administración y contabilidad?"),
                            120, 240, 4080, 420));
    creaOpciones(domFiscal, boxcalc::ctl::OptDomFiscal, q("No"), q("Si"), 240, 690, 1200);
    Label1.add(14, etiqueta(domFiscal,
                            q("Señale la Zona a la que corresponde la ubicación de su "
                              "domicilio"),
                            120, 1020, 4080, 420));
    // Here index 0 is "Zona 1" and index 1 is "Zona 2", not a no/yes pair.
    creaOpciones(domFiscal, boxcalc::ctl::OptZona, q("Zona 1"), q("Zona 2"), 240, 1470, 1200);
    CmdZona1 = new controls::CommandButton(q("Ubigeo"), domFiscal);
    CmdZona1->setObjectName(QStringLiteral("CmdZona1"));
    controls::placeTwips(CmdZona1, 2760, 1440, 800, 330);
    registra("CmdZona1", -1, CmdZona1);
    connect(CmdZona1, &controls::CommandButton::Click, this, &Frm863::CmdZona1_Click);
    TxtUbigeo = creaTexto(domFiscal, "TxtUbigeo", 3600, 1470, 660, 8);
    // The location code's own Change handler comes on top of the model write connected by
    // `registra`.
    connect(TxtUbigeo, &controls::TextBox::Change, this, &Frm863::TxtUbigeo_Change);

    auto *registros = marco(regimen, q("Registros Públicos"), 4560, 240, 4260, 2040);
    registra("Registros Públicos", -1, registros);
    // Four registry rows 420 twips apart; their labels take `Label1` keys 18, 19, 20 and 22, and
    // their fields sit at tops 300, 720, 1140 and 1560.
    const std::pair<int, const char *> registro[4] = {{18, "Oficina registral :"},
                                                      {19, "Tomo o Ficha :"},
                                                      {20, "Folio :"},
                                                      {22, "Asiento :"}};
    const char *nombres[4] = {"TxtOfReg", "TxtFicha", "TxtFolio", "TxtAsiento"};
    // Pointers to the member pointers, so the loop stores each new field in its named member.
    controls::TextBox **campos[4] = {&TxtOfReg, &TxtFicha, &TxtFolio, &TxtAsiento};
    for (int i = 0; i < 4; ++i) {
        Label1.add(registro[i].first,
                   etiqueta(registros, q(registro[i].second), 120, 330 + i * 420, 1700));
        *campos[i] = creaTexto(registros, nombres[i], 1860, 300 + i * 420, 2200, 15);
    }
    auto *activos = marco(regimen, q("Activos Fijos"), 120, 2340, 8700, 780);
    registra("Activos Fijos", -1, activos);
    Label1.add(23, etiqueta(activos,
                            q("Monto de activos fijos al 31/12/2003 ubicados en la Amazonía :"),
                            120, 330, 5000));
    Label1.add(24, etiqueta(activos, q("S/."), 5220, 330, 360));
    TxtActFijAmazonia = creaTexto(activos, "TxtActFijAmazonia", 5640, 300, 1800, 12);
    TxtActFijAmazonia->setAlignment(Qt::AlignRight);
    SSTab2->addTab(p2, q("Régimen de la &Amazonía y Frontera"));

    // All three identification sub-pages share the main page's help id 1037.
    for (int i = 0; i < 3; ++i)
        SSTab2->setTabHelpContextID(i, 1037);
    // Done after every `Label1` entry exists, so each is registered as "Label1#n" under its own
    // key.
    for (int n : Label1.indexes())
        registra("Label1", n, Label1(n));
    // These fields get filtered input and the identification key handler. `MkePeriodo` is passed
    // as a `TextBox`, so it is filtered and key-handled like the rest.
    for (controls::TextBox *t :
         {TxtTelefono, TxtNumOrdenE[0], TxtNumOrdenE[1], TxtBaseLegal, TxtNumOrdenF2119,
          TxtNumOrdenF2305, TxtActFijAmazonia, TxtOfReg, TxtFicha, TxtFolio, TxtAsiento,
          static_cast<controls::TextBox *>(MkePeriodo)}) {
        t->setFiltered(true);
        connect(t, &controls::TextBox::KeyPress, this,
                [this, t](int &k) { teclaIdentificacion(t, k); });
        // A right-button press calls `limpiaPortapapeles`.
        connect(t, &controls::TextBox::MouseDown, this, [this](int button, int, double, double) {
            if (button == controls::sysRightButton)
                limpiaPortapapeles();
        });
    }
    // The RUC field gets only the right-button handling, without the filter or key handler.
    connect(TxtNumRuc, &controls::TextBox::MouseDown, this,
            [this](int button, int, double, double) {
                if (button == controls::sysRightButton)
                    limpiaPortapapeles();
            });
    // Either part of the order number calls `marca()` on change.
    connect(TxtNumOrdenE[0], &controls::TextBox::Change, this, [this] { marca(); });
    connect(TxtNumOrdenE[1], &controls::TextBox::Change, this, [this] { marca(); });
    return pagina;
}

// Builds the financial statements page: assets, liabilities and equity, and the profit and loss
// statement, one sub-page each.
QWidget *Frm863::creaPaginaEstados()
{
    auto *pagina = new QWidget;
    SSTab3 = new controls::TabStrip(pagina);
    SSTab3->setObjectName(QStringLiteral("SSTab3"));
    controls::placeTwips(SSTab3, 60, 60, 9300, 5230);
    registra(boxcalc::ctl::SSTab3, -1, SSTab3);
    connect(SSTab3, &controls::TabStrip::GotFocus, this, &Frm863::SSTab3_GotFocus);

    struct Fila {
        int casilla;
        const char *titulo;
    };
    // One half page of rows, each with a historic box and an adjusted box whose number is 100
    // higher (row 300 gets boxes 300 and 400). Rows start at 480 and are 270 apart, so 14 rows end
    // at 3990.
    auto mitad = [this](QWidget *padre, const std::vector<Fila> &filas) {
        auto *w = new QWidget(padre);
        controls::placeTwips(w, 1080, 120, 7500, 4500);
        etiqueta(w, q("Valor histórico"), 3420, 0, 1650)->setAlignment(Qt::AlignCenter);
        etiqueta(w, q("Valor ajustado"), 5490, 0, 1650)->setAlignment(Qt::AlignCenter);
        etiqueta(w, q("al 31 de diciembre de 2003"), 3420, 180, 3720)
            ->setAlignment(Qt::AlignCenter);
        int top = 480;
        for (const Fila &f : filas) {
            etiqueta(w, q(f.titulo), 0, top + 15, 3000);
            etiqueta(w, QString::number(f.casilla), 3000, top + 15, 390)
                ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The box is capped at 17 pixels so the 270-twip rows do not overlap.
            creaCasilla(w, f.casilla, 3420, top, 1650)->setFixedHeight(17);
            etiqueta(w, QString::number(f.casilla + 100), 5070, top + 15, 390)
                ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            creaCasilla(w, f.casilla + 100, 5490, top, 1650)->setFixedHeight(17);
            top += 270;
        }
        return w;
    };
    // The scroll range is 1 to 15 and both steps are 15, so one step or one page moves from one
    // end to the other.
    auto barra = [pagina](QWidget *padre) {
        auto *s = new controls::ScrollBar(Qt::Vertical, padre);
        controls::placeTwips(s, 8700, 120, 255, 4500);
        s->setRange(1, 15);
        s->setSingleStep(15);
        s->setPageStep(15);
        return s;
    };

    // Made without a parent, kept in `frame1` under key 1, and reparented onto its sub-page in the
    // loop at the end.
    auto *activo = new controls::Frame(QString(), nullptr);
    frame1.add(1, activo);
    Frame26 = mitad(activo, {{300, "Caja y bancos"},
                             {301, "Clientes"},
                             {302, "Cuentas por cobrar acc. y pers."},
                             {304, "Cuentas por cobrar diversas"},
                             {303, "Provisión por Ctas de Cobr. Dudosa"},
                             {305, "Mercaderias"},
                             {306, "Productos terminados"},
                             {307, "Subprod., desechos y desperdicios"},
                             {308, "Productos en proceso"},
                             {310, "Materia prima y auxiliares"},
                             {311, "Envases y embalajes"},
                             {313, "Suministros diversos"},
                             {314, "Existencias por recibir"},
                             {315, "Otras cuentas del activo corriente"}});
    // Placed exactly where `Frame26` is, since `mitad` always uses the same rectangle; it starts
    // hidden so only the first half shows.
    Frame34 = mitad(activo, {{316, "Valores"},
                             {317, "Inmuebles, Maquinarias y Equipos"},
                             {328, "Depreciación Inmueb. Maq. y Equip."},
                             {325, "Intangibles"},
                             {326, "Amortización de Intangibles"},
                             {327, "Cargas diferidas"},
                             {329, "Otras cuentas del activo no corriente"},
                             {330, "TOTAL ACTIVO NETO"}});
    Frame34->hide();
    VScroll1 = barra(activo);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    // The scroll bar's own handler comes on top of the model write connected by `registra`.
    connect(VScroll1, &QScrollBar::valueChanged, this, &Frm863::VScroll1_Change);
    registra("VScroll1", -1, VScroll1);
    registra("Frame26", -1, Frame26);
    registra("Frame34", -1, Frame34);

    // Same arrangement for liabilities and equity, under `frame1` key 6.
    auto *pasivo = new controls::Frame(QString(), nullptr);
    frame1.add(6, pasivo);
    Frame35 = mitad(pasivo, {{331, "Sobregiros bancarios"},
                             {332, "Tributos por pagar"},
                             {333, "Remuneraciones y part. por pagar"},
                             {335, "Proveedores"},
                             {336, "Dividendos por pagar"},
                             {337, "Cuentas por pagar diversas"},
                             {338, "Beneficios sociales de los trab."},
                             {339, "Provisiones diversas"},
                             {340, "Ganancias diferidas"},
                             {341, "Otras cuentas del pasivo"},
                             {342, "TOTAL PASIVO"}});
    Frame36 = mitad(pasivo, {{344, "Capital"},
                             {345, "Accionarado Laboral"},
                             {346, "Capital Adicional"},
                             {347, "Excedente de revaluación"},
                             {348, "Utilidades Reinvertidas Ley. 27394"},
                             {349, "Reservas"},
                             {350, "Otras cuentas del patrimonio Neto"},
                             {352, "Resultados Acumulados Positivo"},
                             {353, "Resultados Acumulados Negativos"},
                             {354, "Utilidad del Ejercicio"},
                             {355, "Pérdida del Ejercicio"},
                             {356, "TOTAL PATRIMONIO"},
                             {358, "TOTAL PASIVO Y PATRIMONIO"}});
    // Starts hidden like `Frame34`, leaving the liabilities half in front.
    Frame36->hide();
    VScroll2 = barra(pasivo);
    VScroll2->setObjectName(QStringLiteral("VScroll2"));
    connect(VScroll2, &QScrollBar::valueChanged, this, &Frm863::VScroll2_Change);
    registra("VScroll2", -1, VScroll2);
    registra("Frame35", -1, Frame35);
    registra("Frame36", -1, Frame36);

    auto *resultados = new controls::Frame(QString(), nullptr);
    frame1.add(7, resultados);
    etiqueta(resultados,
             q("II. Estado de Ganancias y Pérdidas             del 01/01 al 31/12 de 2003"), 120,
             60, 8000)
        ->setStyleSheet(QStringLiteral("font-weight: bold"));
    // Results rows; a "Pérdida" row follows its "Utilidad" row.
    const std::vector<Fila> izquierda = {{461, "Ventas Netas o Ing. por Servicios"},
                                         {462, "Desc., rebajas y bonif. concedidas"},
                                         {463, "Ventas Netas"},
                                         {464, "Costo de Ventas"},
                                         {466, "Resultado bruto                 Utilidad"},
                                         {467, "Pérdida"},
                                         {468, "Gastos de Ventas"},
                                         {469, "Gastos de Administración"},
                                         {470, "Resultado de operación     Utilidad"},
                                         {471, "Pérdida"}};
    const std::vector<Fila> derecha = {{472, "Gastos Financieros"},
                                       {473, "Ingresos Financieros Gravados"},
                                       {475, "Otros Ingresos gravados"},
                                       {476, "Otros Ingresos no gravados"},
                                       {477, "Enajen. de val. y bienes del Act. F."},
                                       {478, "Costo enajen, de val.y bienes A.F."},
                                       {480, "Gastos diversos"},
                                       {481, "REI del Ejercicio Positivo"},
                                       {483, "REI del Ejercicio Negativo"},
                                       {484, "Resultado antes de part.    Utilidad"},
                                       {485, "Pérdida"},
                                       {486, "Distribución legal de la renta"},
                                       {487, "Resultado antes del imp.    Utilidad"},
                                       {489, "Pérdida"},
                                       {490, "Impuesto a la Renta"},
                                       {492, "Resultado del ejercicio       Utilidad"},
                                       {493, "Pérdida"}};
    // Rows start at 360 and are 250 apart, so the 17 right-hand rows end at 4360; boxes are capped
    // at 18 pixels to fit.
    auto columna = [&](const std::vector<Fila> &filas, int left) {
        int top = 360;
        for (const Fila &f : filas) {
            QString titulo = q(f.titulo);
            // A loss row stands under its profit row: indent it to the result's column.
            if (titulo == QLatin1String("Pérdida"))
                titulo = QString(28, QLatin1Char(' ')) + titulo;
            auto *l = etiqueta(resultados, titulo, left, top + 10, 2500);
            l->setWordWrap(false);
            etiqueta(resultados, QString::number(f.casilla), left + 2500, top + 10, 300)
                ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // 1575 twips instead of the design's 1350, reaching left into the room the box
            // number leaves: the least that shows a loss of thirteen digits in parentheses.
            creaCasilla(resultados, f.casilla, left + 2845, top, 1575)->setFixedHeight(18);
            top += 250;
        }
    };
    columna(izquierda, 60);
    columna(derecha, 4620);

    const char *titulos[3] = {"A&ctivo", "&Pasivo y Patrimonio",
                              "Estado de Ganancias &y Pérdidas"};
    // Keys 1, 6 and 7 keep clear of keys 2 to 5, which the box pages and the complementary page
    // use in `frame1`.
    const int indices[3] = {1, 6, 7};
    for (int i = 0; i < 3; ++i) {
        auto *p = new QWidget;
        controls::Frame *f = frame1(indices[i]);
        // Reparenting here places each `frame1` entry on its own sub-page.
        f->setParent(p);
        controls::placeTwips(f, 60, 30, 9120, 4780);
        registra("frame1", indices[i], f);
        connect(f, &controls::Frame::MouseMove, this, [this] { pAyudaGeneral(); });
        SSTab3->addTab(p, q(titulos[i]));
        SSTab3->setTabHelpContextID(i, 1032);
    }
    return pagina;
}

// `pagina` is both the `frame1` key and the main strip's page index (2, 3 or 4), so one value
// chooses the layout and the key.
QWidget *Frm863::creaPaginaCasillas(int pagina)
{
    auto *p = new QWidget;
    auto *f = new controls::Frame(QString(), p);
    controls::placeTwips(f, 60, 60, 9300, 5230);
    frame1.add(pagina, f);
    registra("frame1", pagina, f);
    connect(f, &controls::Frame::MouseMove, this, [this] { pAyudaGeneral(); });

    struct Fila {
        int casilla;
        const char *titulo;
    };
    auto filas = [&](const std::vector<Fila> &lista, int top, int paso, int anchoTitulo) {
        for (const Fila &r : lista) {
            filaCasilla(f, r.casilla, q(r.titulo), top, anchoTitulo);
            top += paso;
        }
    };
    if (pagina == 2) {
        // Eleven rows from 240, 390 apart, so box 113's row sits at 4140; captions get 6000 twips.
        filas({{100, "Utilidad Antes del Impuesto"},
               {101, "Pérdida del Ejercicio"},
               {103, "Adiciones para determinar la renta imponible"},
               {105, "Deducciones para determinar la renta imponible"},
               {106, "Renta neta del ejercicio      casilla(100 ó 101) + casilla 103 - "
                     "casilla 105"},
               {107, "Pérdida del Ejercicio            casilla(100 ó 101) + casilla 103 - "
                     "casilla 105"},
               {108, "Pérdida Tributaria compensable de ejercicios anteriores"},
               {150, "Inversión en la Amazonía"},
               {110, "Renta Neta Imponible         casilla 106 - (casilla 108 + casilla 150)"},
               {111, "Pérdida Trib. del ejercicio    casilla 106 -  (casilla 107 + casilla 108 "
                     "+ casilla 150)"},
               {113, "TOTAL IMPUESTO A LA RENTA"}},
              240, 390, 6000);
    } else if (pagina == 3) {
        // Eight rows 480 apart from 240, so the last, box 129, sits at 3600.
        filas({{123, "Crédito por Impuesto a la Renta de Fuente Extranjera"},
               {136, "Crédito por Reinversiones"},
               {125, "Otros Créditos sin derecho a devolución"},
               {504, "SUBTOTAL (Cas. 113 -  (123 + 136 + 125))"},
               {126, "Pagos Anticipo Adicional del Impuesto a la Renta"},
               {127, "Saldo a favor del ejercicio anterior"},
               {128, "Pagos a cuenta mensuales del ejercicio"},
               {129, "Otros Créditos con derecho a devolución"}},
              240, 480, 6000);
    } else {
        // The debt page's head holds boxes 137, 138 and 139 by hand, at columns of its own.
        etiqueta(f, q("SALDO              POR REGULARIZAR"), 120, 150, 1200, 600);
        etiqueta(f, q("A FAVOR         DEL CONTRIBUYENTE"), 1380, 120, 1500, 390);
        etiqueta(f, q("1. Devolución"), 2940, 150, 1100);
        etiqueta(f, q("137"), 4020, 150, 330)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        creaCasilla(f, 137, 4410, 120, 420);
        etiqueta(f, q("138"), 6060, 150, 420)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        creaCasilla(f, 138, 6540, 120, 1800);
        etiqueta(f, q("A FAVOR DEL FISCO"), 1380, 510, 2500);
        etiqueta(f, q("139"), 6060, 510, 420)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        creaCasilla(f, 139, 6540, 480, 1800);
        // Seven rows from 870, 330 apart, so box 180 sits at 2850, above the payment block at
        // 3210.
        filas({{140, "Actualización del Saldo"},
               {505, "TOTAL DEUDA TRIBUTARIA(Cas. 139 + 140)"},
               {141, "Saldo a favor del exportador"},
               {144, "Pagos contra el total deuda tributaria, realizados con anterioridad a la "
                     "presentación de este form."},
               {145, "Interés moratorio"},
               {146, "SALDO DE LA DEUDA TRIBUTARIA                                    "
                     "(Cas. 505 - 141 - 144 + 145)"},
               {180, "IMPORTE A PAGAR"}},
              870, 330, 5880);
        FormaDePagoZRV1 = new controls::FormaDePagoZRV(f);
        FormaDePagoZRV1->setObjectName(QStringLiteral("FormaDePagoZRV1"));
        // 300 twips taller than the design, so that its four rows show their texts whole.
        controls::placeTwips(FormaDePagoZRV1, 120, 3210, 6300, 1800);
        // Banks are loaded only when the application has a database open.
        if (app_state().gdbBase)
            FormaDePagoZRV1->CargaBancos(*app_state().gdbBase);
        // Form of payment, bank and cheque number go from the widget to the model; the amount is
        // not copied here, and goes only from model to widget in `paymentChanged`.
        connect(FormaDePagoZRV1, &controls::FormaDePagoZRV::Change, this, [this] {
            m_model.setFormaPago(FormaDePagoZRV1->formapago().toStdString());
            m_model.setBanco(FormaDePagoZRV1->banco().toStdString());
            m_model.setNumCheque(FormaDePagoZRV1->numcheque().toStdString());
        });
    }
    return p;
}

// Builds the complementary page. General data, the dividend list, the losses list, the
// non-domiciled expenses list and the vehicles list each take a sub-page, with help ids set per
// tab.
QWidget *Frm863::creaPaginaComplementaria()
{
    auto *pagina = new QWidget;
    SSTab4 = new controls::TabStrip(pagina);
    SSTab4->setObjectName(QStringLiteral("SSTab4"));
    controls::placeTwips(SSTab4, 60, 60, 9300, 5230);
    registra(boxcalc::ctl::SSTab4, -1, SSTab4);
    connect(SSTab4, &controls::TabStrip::GotFocus, this, &Frm863::SSTab4_GotFocus);
    connect(SSTab4, &controls::TabStrip::Click, this, [this](int) { SSTab4_Click(); });
    // Kept in `frame1` under key 5 and registered, but hidden on the page, so it serves only as
    // that key.
    auto *frame5 = new controls::Frame(QString(), nullptr);
    frame1.add(5, frame5);

    // Información General.
    auto *p0 = new QWidget;
    auto *ingresos = marco(p0, q("Monto de Ingresos Anuales no considerados"), 60, 60, 4500, 1500);
    registra("Monto de Ingresos Anuales no considerados", -1, ingresos);
    etiqueta(ingresos,
             q("¿ Ha sido Ud. parte de una Asociación, Entidad o Contrato de Colaboración "
               "Empresarial ?"),
             120, 240, 4260, 420);
    // Answer to the collaboration-contract question, ahead of box 215 with the total income.
    creaOpciones(ingresos, boxcalc::ctl::OptIngAnual, q("No"), q("Si"), 240, 690, 1200);
    etiqueta(ingresos, q("Total ingresos anuales :"), 120, 1080, 2000);
    etiqueta(ingresos, q("215"), 2040, 1080, 360)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(ingresos, 215, 2460, 1050, 1800);

    auto *contador = marco(p0, q("Datos del Contador"), 4620, 60, 4560, 2040);
    registra("Datos del Contador", -1, contador);
    etiqueta(contador, q("Apellidos :"), 120, 270, 1000);
    TxtNombreA = creaTexto(contador, "TxtNombreA", 1140, 240, 3240, 15);
    etiqueta(contador, q("Nombres :"), 120, 600, 1000);
    TxtNombreN = creaTexto(contador, "TxtNombreN", 1140, 570, 3240, 15);
    etiqueta(contador, q("RUC :"), 120, 930, 600);
    etiqueta(contador, q("208"), 600, 930, 420)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(contador, 208, 1140, 900, 1500);
    etiqueta(contador, q("Colegio :"), 120, 1260, 1000);
    CmbZona = new controls::Combo(contador);
    CmbZona->setObjectName(QStringLiteral("CmbZona"));
    // The college's name; its code, read back from the right, is a hidden tail.
    CmbZona->setShownLength(15);
    controls::placeTwips(CmbZona, 1140, 1230, 1900, 300);
    registra("CmbZona", -1, CmbZona);
    connect(CmbZona, &controls::Combo::Click, this, &Frm863::CmbZona_Click);
    // Enter (key code 13) in the college list calls `pEnterTab` with "TAB".
    connect(CmbZona, &controls::Combo::KeyPress, this, [](int &k) {
        if (k == 13)
            controls::pEnterTab(QStringLiteral("TAB"));
    });
    // Box 209 sits beside the college list.
    creaCasilla(contador, 209, 3120, 1230, 600);
    etiqueta(contador, q(" C.P.C. Nro."), 120, 1620, 1000);
    creaCasilla(contador, 211, 1140, 1590, 1200);
    etiqueta(contador, q("C.M.A.:Nro"), 2460, 1620, 900);
    creaCasilla(contador, 212, 3300, 1590, 1080);

    auto *rep = marco(p0, q("Datos del Representante Legal"), 60, 1620, 4500, 1860);
    registra("Datos del Representante Legal", -1, rep);
    etiqueta(rep, q("Tipo de Doc. :"), 120, 270, 1100);
    cboTipDocRepLegal = new controls::Combo(rep);
    cboTipDocRepLegal->setObjectName(QStringLiteral("cboTipDocRepLegal"));
    // 450 twips wider than the design (box 225 moves right by as much), so that the
    // longest document type shows whole.
    controls::placeTwips(cboTipDocRepLegal, 1260, 240, 1950, 300);
    registra(boxcalc::ctl::cboTipDocRepLegal, -1, cboTipDocRepLegal);
    connect(cboTipDocRepLegal, &controls::Combo::Click, this, &Frm863::cboTipDocRepLegal_Click);
    // Box 225 stands right of the widened list at 3270.
    creaCasilla(rep, 225, 3270, 240, 400);
    etiqueta(rep, q("Número :"), 120, 630, 1100);
    etiqueta(rep, q("226"), 720, 630, 420)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(rep, 226, 1260, 600, 1500);
    etiqueta(rep, q("Apellidos :"), 120, 990, 1100);
    txtApellidoRL = creaTexto(rep, "txtApellidoRL", 1260, 960, 3100, 15);
    etiqueta(rep, q("Nombres :"), 120, 1350, 1100);
    txtNombreRL = creaTexto(rep, "txtNombreRL", 1260, 1320, 3100, 15);
    // A label created hidden and never placed.
    lblocul = new controls::Label(rep);
    lblocul->hide();

    auto *inv = marco(p0, q("Inversión en la Amazonía"), 4620, 2160, 4560, 1800);
    registra("Inversión en la Amazonía", -1, inv);
    etiqueta(inv, q("Total de inversión :"), 120, 270, 1700);
    etiqueta(inv, q("230"), 1740, 270, 420)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(inv, 230, 2220, 240, 1800);
    etiqueta(inv, q("RUC principales beneficiarios :"), 120, 630, 2500);
    etiqueta(inv, q("Monto Invertido :"), 2640, 630, 1500);
    etiqueta(inv, q("231"), 60, 990, 360)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(inv, 231, 480, 960, 1500);
    etiqueta(inv, q("234"), 2160, 990, 360)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(inv, 234, 2580, 960, 1800);
    etiqueta(inv, q("232"), 60, 1350, 360)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(inv, 232, 480, 1320, 1500);
    etiqueta(inv, q("235"), 2160, 1350, 360)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(inv, 235, 2580, 1320, 1800);

    // The accountant's and the representative's names share the identification key handling and
    // the right-button call.
    for (controls::TextBox *t : {TxtNombreA, TxtNombreN, txtApellidoRL, txtNombreRL}) {
        t->setFiltered(true);
        connect(t, &controls::TextBox::KeyPress, this,
                [this, t](int &k) { teclaIdentificacion(t, k); });
        connect(t, &controls::TextBox::MouseDown, this, [this](int button, int, double, double) {
            if (button == controls::sysRightButton)
                limpiaPortapapeles();
        });
    }
    SSTab4->addTab(p0, q("Información Genera&l"));

    // The lists.
    auto lista = [this](QWidget *p, controls::DataControl *&dta, controls::DBGrid *&grd,
                        controls::CommandButtonArray *&botones, const char *nombreGrid,
                        const char *nombreBotones, const QStringList &titulos, int altoGrid) {
        dta = new controls::DataControl(p);
        dta->hide();
        grd = new controls::DBGrid(p);
        grd->setObjectName(QString::fromUtf8(nombreGrid));
        grd->setDataSource(dta);
        controls::placeTwips(grd, 120, 120, 8940, altoGrid);
        botones = new controls::CommandButtonArray(this);
        int left = 120;
        for (int i = 0; i < titulos.size(); ++i) {
            auto *b = new controls::CommandButton(titulos[i], p);
            b->setObjectName(QString::fromUtf8(nombreBotones) + QStringLiteral("_%1").arg(i));
            // Each button is registered as name#i, so the model can enable or hide it one by one.
            registra(nombreBotones, i, b);
            controls::placeTwips(b, left, altoGrid + 240, 1200, 400);
            botones->add(i, b);
            left += 1320;
        }
        connect(grd, &controls::DBGrid::RowColChange, this, [this](int, int) { marca(); });
    };
    const QStringList tres = {q("&Nuevo"), q("&Modificar"), q("&Eliminar")};

    auto *p1 = new QWidget;
    // Four buttons here: the three common ones plus "&Importar" as index 3.
    lista(p1, dtaDistribucionUtilidades, grdDistribucion, cmdDistribucion, "grdDistribucion",
          "cmdDistribucion", tres + QStringList{q("&Importar")}, 3480);
    // Eleven columns; the first four are key fields hidden just below.
    const std::pair<const char *, const char *> colDist[]
        = {{"Tip_doc_d", "tip_doc_d"},
           {"Doc_id_d", "Doc_id_d"},
           {"Periodo", "Periodo"},
           {"Formulario", "Formulario"},
           {"tipo_doc", "Tipo de Documento"},
           {"nro_doc", "Número de Documento"},
           {"des_nom_razon", "Nombres o Razón Social"},
           {"fec_dist_div", "Fecha de Acuerdo"},
           {"mto_imp_base", "Importe (Base Imponible)"},
           {"mto_retenc", "Retención del 4.1%"},
           {"fec_pago", "Fecha de Pago de la Retención"}};
    for (const auto &[campo, titulo] : colDist)
        grdDistribucion->addColumn(q(campo), q(titulo));
    for (int i = 0; i < 4; ++i)
        grdDistribucion->Columns(i).setVisible(false);
    // Column 8 shows whole amounts and column 9 two decimals.
    grdDistribucion->Columns(8).setNumberFormat(QStringLiteral("###,###,###,###"));
    grdDistribucion->Columns(9).setNumberFormat(QStringLiteral("###,###,###,##0.00"));
    grdDistribucion->setHeadLines(2);
    // Columns 4 to 10 are sized to their captions; column 5 is sized for eleven digits.
    for (int i = 4; i < 11; ++i)
        grdDistribucion->Columns(i).fitText(i == 5 ? q("00000000000") : QString());
    grdDistribucion->Columns(6).setWidensToData(true);
    connect(cmdDistribucion, &controls::CommandButtonArray::Click, this,
            &Frm863::cmdDistribucion_Click);
    // A double click acts as the second button (index 1, "&Modificar") except on a historic
    // return.
    connect(grdDistribucion, &controls::DBGrid::DblClick, this, [this] {
        if (!m_model.bHistorico)
            cmdDistribucion_Click(1);
    });
    SSTab4->addTab(p1, q("Retención 4.1% - Distribución de Utilidades"));

    auto *p2 = new QWidget;
    auto *fraPerdida = marco(p2, QString(), 60, 0, 9120, 4780);
    // Short enough that the buttons stay whole under the sub-strip's four-line tabs.
    lista(fraPerdida, dtaPerdidaTributaria, grdPerdidaTributaria, cmdPerdida,
          "grdPerdidaTributaria", "cmdPerdida", tres, 3240);
    // Four hidden key columns, so the year is column 4 and the amount column 5.
    for (const char *campo : {"Tip_doc_d", "Doc_id_d", "Periodo", "Formulario"})
        grdPerdidaTributaria->addColumn(q(campo), q(campo)).setVisible(false);
    grdPerdidaTributaria->addColumn(q("Anho"), q("Año"));
    grdPerdidaTributaria->addColumn(q("importe"), q("Detalle de la Pérdida"))
        .setNumberFormat(QStringLiteral("###,###,###,###"));
    grdPerdidaTributaria->setHeadLines(2);
    grdPerdidaTributaria->Columns(5).fitText(q("999,999,999,999"));
    connect(cmdPerdida, &controls::CommandButtonArray::Click, this, &Frm863::cmdPerdida_Click);
    SSTab4->addTab(p2, q("Pérdida tributaria compensable de ejercicios an&teriores"));

    auto *p3 = new QWidget;
    // 3060 twips high, so the grid ends where the totals begin at 3270.
    lista(p3, dtaNoDomiciliados, grdGastos, cmdNoDomic, "grdGastos", "cmdNoDomic", tres, 3060);
    const std::pair<const char *, const char *> colGastos[] = {
        {"Beneficiario", "Beneficiario"},
        {"Pais", "País"},
        {"direccion", "Dirección"},
        {"tipo_doc", "Tipo de Doc."},
        {"nro_doc", "Nro. Documento"},
        {"No_retencion",
         "Gastos y/o costo anual (sólo mayores a S/. 9,300). No sujeto a retención S/."},
        {"retencion", "Gastos y/o costo anual (sólo mayores a S/. 9,300). Sujeto a retención S/."},
        {"mto_retenido", "Monto Retenido"},
        {"cod_pais", "País"}};
    for (const auto &[campo, titulo] : colGastos)
        grdGastos->addColumn(q(campo), q(titulo));
    // The second "País" column, holding `cod_pais`, stays hidden.
    grdGastos->Columns(8).setVisible(false);
    // The two amount captions are long sentences.
    grdGastos->setHeadLines(3);
    // Column 4, the document number, is sized for eleven digits.
    for (int i = 0; i < 8; ++i)
        grdGastos->Columns(i).fitText(i == 4 ? q("00000000000") : QString());
    grdGastos->Columns(0).setWidensToData(true);
    etiqueta(p3, q("Total no sujeto a Retención :"), 4200, 3300, 2500);
    txtTotalNoSujeto = creaTexto(p3, "txtTotalNoSujeto", 6960, 3270, 2100, 0);
    etiqueta(p3, q("Total sujeto a Retención :"), 4200, 3630, 2500);
    txtTotalSujeto = creaTexto(p3, "txtTotalSujeto", 6960, 3600, 2100, 0);
    for (controls::TextBox *t : {txtTotalNoSujeto, txtTotalSujeto}) {
        t->setLocked(true);
        t->setAlignment(Qt::AlignRight);
    }
    // The buttons stand beside the totals: below them the sub-strip's four-line tabs leave no
    // room.
    for (int i = 0; i < 3; ++i)
        controls::placeTwips(cmdNoDomic->item(i), 120 + i * 1320, 3300, 1200, 400);
    connect(cmdNoDomic, &controls::CommandButtonArray::Click, this, &Frm863::cmdNoDomic_Click);
    // Drops the `marca()` connection `lista` made for this grid, so that a row change here
    // recalculates the totals instead.
    disconnect(grdGastos, &controls::DBGrid::RowColChange, this, nullptr);
    connect(grdGastos, &controls::DBGrid::RowColChange, this,
            [this](int, int) { pTotalesNoDomiciliados(); });
    connect(grdGastos, &controls::DBGrid::DblClick, this, [this] {
        if (!m_model.bHistorico)
            cmdNoDomic_Click(1);
    });
    SSTab4->addTab(p3, q("Gastos Realizados con No domiciliados  deducibles de la Renta "
                         "Bruta"));

    auto *p4 = new QWidget;
    // The sub-strip's tabs take four lines here: the list is shorter so that the caption of box
    // 877, on two lines, ends inside the page.
    lista(p4, dtaVehiculos, grdVehiculos, cmdVehiculos, "grdVehiculos", "cmdVehiculos", tres,
          2400);
    // The first two columns both read `cod_categ`.
    grdVehiculos->addColumn(q("cod_categ"), q("Categoría de Vehículo"));
    {
        // The second shows the category through value items: "A2" appears as "De 1,051 a 1,500
        // cc.".
        controls::GridColumn &cc = grdVehiculos->addColumn(q("cod_categ"),
                                                           q("Centímetros Cúbicos (cc)"));
        cc.addValueItem(QStringLiteral("A2"), q("De 1,051 a 1,500 cc."));
        cc.addValueItem(QStringLiteral("A3"), q("De 1,501 a 2,000 cc."));
        cc.addValueItem(QStringLiteral("A4"), q("Mas de 2,000 cc."));
        cc.setTranslate(true);
    }
    grdVehiculos->addColumn(q("des_placa"), q("Placa de Rodaje"));
    grdVehiculos->addColumn(q("des_marca"), q("Marca"));
    grdVehiculos->addColumn(q("anho_adquisic"), q("Año de Adquisición"));
    grdVehiculos->addColumn(q("por_deprec"), q("Porcentaje de Depreciación Acumulado"))
        .setNumberFormat(QStringLiteral("###.00"));
    grdVehiculos->setHeadLines(2);
    // Column 1 is sized to that longest value text.
    for (int i = 0; i < 6; ++i)
        grdVehiculos->Columns(i).fitText(i == 1 ? q("De 1,051 a 1,500 cc.") : QString());
    connect(cmdVehiculos, &controls::CommandButtonArray::Click, this, &Frm863::cmdVehiculos_Click);
    connect(grdVehiculos, &controls::DBGrid::DblClick, this, [this] {
        if (!m_model.bHistorico)
            cmdVehiculos_Click(1);
    });
    // The caption of box 876 takes 5900 twips.
    filaCasilla(p4, 876, q("Ingresos Netos Anuales del Ejercicio Anterior :"), 3240, 5900);
    // Box 877's row is placed by hand, so its 420-tall caption can wrap onto two lines.
    auto *l877 = etiqueta(p4,
                          q("Total de vehículos asignados a actividades de dirección, "
                            "representación y administración :"),
                          120, 3600, 5900, 420);
    Q_UNUSED(l877);
    etiqueta(p4, q("877"), 6080, 3645, 420)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    creaCasilla(p4, 877, 6560, 3630, 1800);
    SSTab4->addTab(p4, q("Identificación de Vehículos categorías A2, A3, A4"));

    // One help id per complementary sub-page, in tab order.
    const int ayudas[5] = {1038, 1041, 1040, 1036, 1042};
    for (int i = 0; i < 5; ++i)
        SSTab4->setTabHelpContextID(i, ayudas[i]);
    // `frame5` joins the page only now, after the sub-strip, and stays hidden.
    frame5->setParent(pagina);
    frame5->hide();
    registra("frame1", 5, frame5);
    return pagina;
}

// Builds the additional page: boxes 840 to 853 in two frames of seven, plus two empty sub-pages.
QWidget *Frm863::creaPaginaAdicional()
{
    auto *pagina = new QWidget;
    SSTab5 = new controls::TabStrip(pagina);
    SSTab5->setObjectName(QStringLiteral("SSTab5"));
    controls::placeTwips(SSTab5, 60, 60, 9300, 5230);
    registra(boxcalc::ctl::SSTab5, -1, SSTab5);
    auto *p0 = new QWidget;
    auto *pat1 = marco(p0, QString(), 60, 60, 4500, 3900);
    auto *pat2 = marco(p0, QString(), 4620, 60, 4500, 3900);
    registra("fraPatrimonial1", -1, pat1);
    registra("fraPatrimonial2", -1, pat2);
    // Boxes 840–846 go in the first frame and 847–853 in the second, each at row n minus the
    // frame's first box, 420 twips apart. Box 849 is row 2 of the second frame, box at 1080 and
    // number at 1095.
    for (int n = 840; n <= 853; ++n) {
        QWidget *padre = n <= 846 ? pat1 : pat2;
        const int fila = n <= 846 ? n - 840 : n - 847;
        etiqueta(padre, QString::number(n), 120, 255 + fila * 420, 600);
        creaCasilla(padre, n, 1200, 240 + fila * 420, 1800);
    }
    // The total sits at 3270, below the seventh row's box at 2760.
    TxtTotalPatGen = creaTexto(pat2, "TxtTotalPatGen", 1200, 3270, 1800, 0);
    TxtTotalPatGen->setLocked(true);
    TxtTotalPatGen->setAlignment(Qt::AlignRight);
    SSTab5->addTab(p0, q("Información General"));
    SSTab5->addTab(new QWidget, q("Inversiones en el Extranjero"));
    SSTab5->addTab(new QWidget, q("Inversiones en Fideicomiso"));
    return pagina;
}

// The tab order, page by page: each strip's tabs before its pages, the boxes in the order of
// the form's box list, the buttons under the strip last.
void Frm863::ordenTabulacion()
{
    // Collected in order, then chained at the end of the method.
    std::vector<QWidget *> orden;
    auto anade = [&orden](std::initializer_list<QWidget *> ws) {
        orden.insert(orden.end(), ws.begin(), ws.end());
    };
    // Boxes come from `TxtValor` by number, not by key.
    auto casillas = [&](std::initializer_list<int> lista) {
        for (int n : lista)
            orden.push_back(TxtValor->item(n));
    };
    // Both buttons of a pair, no before si.
    auto opciones = [&](const char *nombre) {
        orden.push_back(Opt(nombre)->item(0));
        orden.push_back(Opt(nombre)->item(1));
    };
    auto botones = [&](const controls::CommandButtonArray *arr) {
        for (int i : arr->indexes())
            orden.push_back(arr->item(i));
    };
    // A control built of several keeps its own order inside.
    auto compuesto = [&](QWidget *w) {
        // Walks the focus chain from the control onward and stops at the first widget outside it,
        // taking each inner widget that accepts focus.
        for (QWidget *c = w->nextInFocusChain(); c != w && w->isAncestorOf(c);
             c = c->nextInFocusChain()) {
            if (c->focusPolicy() != Qt::NoFocus)
                orden.push_back(c);
        }
    };

    // The main strip's tab bar, then the identification sub-strip's, then the fields in page
    // order.
    anade({SSTab1->tabBar(), SSTab2->tabBar(), CmbRuc, TxtNumRuc, TxtRazon, TxtTelefono});
    opciones(boxcalc::ctl::OptRectifica);
    anade({TxtNumOrdenE[0], TxtNumOrdenE[1]});
    opciones(boxcalc::ctl::OptAgraria);
    anade({MkePeriodo});
    opciones(boxcalc::ctl::OptDomiciliado);
    opciones(boxcalc::ctl::OptTipoCont);
    anade({TxtBaseLegal, TxtNumOrdenF2119});
    opciones(boxcalc::ctl::OptConvEstab);
    anade({TxtNumOrdenF2305});
    opciones(boxcalc::ctl::OptLeyAmazonia);
    opciones(boxcalc::ctl::OptUbicAmazonia);
    opciones(boxcalc::ctl::OptDomFiscal);
    opciones(boxcalc::ctl::OptZona);
    anade({CmdZona1, TxtUbigeo, TxtOfReg, TxtFicha, TxtFolio, TxtAsiento, TxtActFijAmazonia});

    anade({SSTab3->tabBar()});
    // Each historic box is followed by its adjusted box (300, 400, 301, 401 …); 430 comes before
    // 330.
    casillas({300, 400, 301, 401, 302, 402, 304, 404, 303, 403, 305, 405, 306, 406, 307,
              407, 308, 408, 310, 410, 311, 411, 313, 413, 314, 414, 315, 415, 316, 416,
              317, 417, 328, 428, 325, 425, 326, 426, 327, 427, 329, 429, 430, 330});
    anade({VScroll1});
    casillas({331, 431, 332, 432, 333, 433, 335, 435, 336, 436, 337, 437, 338, 438, 339, 439,
              340, 440, 341, 441, 344, 444, 345, 445, 346, 446, 347, 447, 348, 448, 349, 449,
              350, 450, 352, 452, 353, 453, 354, 454, 355, 455, 342, 442, 358, 356, 458, 456});
    anade({VScroll2});
    casillas({461, 462, 463, 464, 466, 467, 468, 469, 470, 471, 472, 473, 475, 476,
              477, 478, 480, 481, 483, 484, 485, 486, 487, 489, 490, 492, 493});

    // The three box pages, in the order their rows are built.
    casillas({100, 101, 103, 105, 106, 107, 108, 150, 110, 111, 113});
    casillas({123, 136, 125, 504, 126, 127, 128, 129});
    casillas({137, 138, 139, 140, 505, 141, 144, 145, 146, 180});
    // The payment block's inner controls keep their own order.
    compuesto(FormaDePagoZRV1);

    // Box 209, beside the college list, is placed ahead of the RUC box 208.
    anade({SSTab4->tabBar(), TxtNombreA, TxtNombreN, TxtValor->item(209), TxtValor->item(208),
           CmbZona, TxtValor->item(211), TxtValor->item(212), cboTipDocRepLegal,
           TxtValor->item(226), TxtValor->item(225), txtApellidoRL, txtNombreRL});
    casillas({230, 231, 234, 232, 235});
    opciones(boxcalc::ctl::OptIngAnual);
    casillas({215});
    anade({grdDistribucion});
    botones(cmdDistribucion);
    anade({grdPerdidaTributaria});
    botones(cmdPerdida);
    anade({grdGastos});
    botones(cmdNoDomic);
    anade({txtTotalNoSujeto, txtTotalSujeto, grdVehiculos});
    botones(cmdVehiculos);
    casillas({876, 877});

    anade({SSTab5->tabBar()});
    // Boxes 840 to 853 in number order.
    for (int n = 840; n <= 853; ++n)
        casillas({n});
    anade({TxtTotalPatGen, CmdValidar, CmdGrabar, CmdCancelar});

    // A control that never takes the focus would cut the chain in two.
    orden.erase(std::remove_if(orden.begin(), orden.end(),
                               [](const QWidget *w) { return w->focusPolicy() == Qt::NoFocus; }),
                orden.end());
    // Chains pairwise: for [a, b, c] the calls are (a, b) and (b, c).
    for (std::size_t i = 1; i < orden.size(); ++i)
        QWidget::setTabOrder(orden[i - 1], orden[i]);
}

// ---------------------------------------------------------------------------------------------
// Binding

void Frm863::registra(const std::string &nombre, int indice, QWidget *w)
{
    // Both lookups use the same key: name#index to widget, and widget back to its key.
    m_controles.insert(clave(nombre, indice), w);
    m_nombres.insert(w, clave(nombre, indice));
    // The type tests run in this order; a `MaskEdBox`, being a `TextBox`, takes the first branch.
    if (auto *t = qobject_cast<controls::TextBox *>(w)) {
        connect(t, &controls::TextBox::Change, this, [this, t, nombre, indice] {
            const std::string texto = t->Text().toStdString();
            // Skipped while `publica` is pushing. A text equal to the model's is also not written,
            // so the Change raised by `aplicaControl`'s own `setText` writes nothing.
            if (!m_aplicando && texto != m_model.controlText(nombre, indice))
                m_model.setControlText(nombre, indice, texto);
        });
    } else if (auto *c = qobject_cast<controls::Combo *>(w)) {
        // Before the screen's own Click handler, which reads the model. The index goes first:
        // the text's notice re-applies the model's index to the list, and a stale one would
        // undo the user's choice.
        connect(c, &controls::Combo::Click, this, [this, c, nombre, indice] {
            m_model.setControlNumber(nombre, indice, c->ListIndex());
            m_model.setControlText(nombre, indice, c->Text().toStdString());
        });
    } else if (auto *s = qobject_cast<controls::TabStrip *>(w)) {
        // A Click handler may turn the page back before this hears of the change: only the
        // page in front is the model's.
        connect(s, &QTabWidget::currentChanged, this, [this, s, nombre](int i) {
            // `currentChanged` gives -1 when no page remains, and the index must still be the
            // current page when this runs.
            if (!m_aplicando && i >= 0 && i == s->currentIndex())
                m_model.setTab(nombre, i);
        });
    } else if (auto *b = qobject_cast<QScrollBar *>(w)) {
        // Scroll positions go to the model as the control's number under index -1.
        connect(b, &QScrollBar::valueChanged, this, [this, nombre](int v) {
            if (!m_aplicando)
                m_model.setControlNumber(nombre, -1, v);
        });
    }
    // Last, so the model starts from the widget's state as built.
    publica(nombre, indice, w);
}

void Frm863::publica(const std::string &nombre, int indice, QWidget *w)
{
    // The old flag is restored, not cleared, so a `publica` run inside another guarded stretch
    // leaves that stretch's guard in place.
    const bool antes = m_aplicando;
    m_aplicando = true;
    // Only explicit states count: a field hidden or disabled through its parent is still reported
    // visible and enabled.
    m_model.setControlEnabled(nombre, indice, !deshabilitadoExplicito(w));
    m_model.setControlVisible(nombre, indice, !ocultoExplicito(w));
    if (auto *t = qobject_cast<controls::TextBox *>(w)) {
        m_model.setControlText(nombre, indice, t->Text().toStdString());
    } else if (auto *o = qobject_cast<controls::OptionButton *>(w)) {
        m_model.setControlValue(nombre, indice, o->Value());
    } else if (auto *c = qobject_cast<controls::Combo *>(w)) {
        m_model.setControlText(nombre, indice, c->Text().toStdString());
        m_model.setControlNumber(nombre, indice, c->ListIndex());
    } else if (auto *s = qobject_cast<controls::TabStrip *>(w)) {
        // For a strip, the current page and each tab's visibility, one call per tab.
        m_model.setTab(nombre, s->Tab());
        for (int i = 0; i < s->Tabs(); ++i)
            m_model.setTabVisible(nombre, i, s->TabVisible(i));
    } else if (auto *b = qobject_cast<QScrollBar *>(w)) {
        m_model.setControlNumber(nombre, -1, b->value());
    }
    m_aplicando = antes;
}

QWidget *Frm863::control(const std::string &nombre, int indice) const
{
    return m_controles.value(clave(nombre, indice));
}

// Pushes one control's model state into its widget. While `publica` is writing, the notices its
// own writes raise are ignored here.
void Frm863::aplicaControl(const std::string &nombre, int indice)
{
    if (m_aplicando)
        return;
    const boxcalc::ControlState &c = m_model.control(nombre, indice);
    QWidget *w = control(nombre, indice);
    // A key with no widget but an index is taken as one tab of the strip named `nombre`, so
    // ("SSTab1", 6) shows or hides the seventh tab.
    if (!w && indice >= 0) {
        // One tab of a strip: its visibility.
        if (auto *s = qobject_cast<controls::TabStrip *>(control(nombre, -1))) {
            if (indice < s->Tabs() && s->TabVisible(indice) != c.visible)
                s->setTabVisible_(indice, c.visible);
        }
        return;
    }
    if (!w)
        return;
    if (auto *s = qobject_cast<controls::TabStrip *>(w)) {
        // The page changes only when it differs from the model's number.
        if (s->Tab() != c.number)
            s->setTab(c.number);
    } else if (auto *o = qobject_cast<controls::OptionButton *>(w)) {
        // Whoever selects in the model runs the option's rule (the engines call Click).
        if (o->Value() != c.value)
            o->setChecked(c.value);
    } else if (auto *t = qobject_cast<controls::TextBox *>(w)) {
        const QString texto = QString::fromStdString(c.text);
        if (t->Text() != texto)
            t->setText(texto);
    } else if (auto *cb = qobject_cast<controls::Combo *>(w)) {
        // The list's items are brought in line with the load/save engine before the index is set,
        // so the index refers to the current list.
        if (cb == CmbRuc)
            sincronizaLista(cb, m_ls->CmbRucItems);
        else if (cb == CmbZona)
            sincronizaLista(cb, m_ls->CmbZonaItems);
        // An index at or past the list's end is not applied.
        if (cb->ListIndex() != c.number && c.number < cb->ListCount())
            cb->setCurrentIndex(c.number);
    } else if (auto *b = qobject_cast<QScrollBar *>(w)) {
        if (b->value() != c.number)
            b->setValue(c.number);
    }
    // Equal means the widget disagrees with the model: a forced-disabled widget (true) that the
    // model calls enabled (true) gets enabled.
    if (deshabilitadoExplicito(w) == c.enabled)
        w->setEnabled(c.enabled);
    // Same test for visibility: shown explicitly hidden while the model wants it visible, or the
    // reverse.
    if (ocultoExplicito(w) == c.visible)
        w->setVisible(c.visible);
}

// Writes one box from the model; a number with no box does nothing. Text is set only when it
// differs, while lock, enabled, colour and length limit are set every time.
void Frm863::aplicaCasilla(int casilla)
{
    controls::TextBox *t = TxtValor->item(casilla);
    if (!t)
        return;
    const boxcalc::BoxState &b = m_model.box(casilla);
    const QString texto = QString::fromStdString(b.text);
    if (t->Text() != texto)
        t->setText(texto);
    t->setLocked(b.locked);
    t->setEnabled(b.enabled);
    // The box is shown or hidden only when its explicit hidden state disagrees with the model.
    if (ocultoExplicito(t) == b.visible)
        t->setVisible(b.visible);
    t->setBackColor(b.backColor);
    t->setMaxLength(b.maxLength);
}

// A text notice re-applies the whole box, not only its text.
void Frm863::boxTextChanged(boxcalc::BoxNo box)
{
    aplicaCasilla(box.value);
}

// A state notice goes through the same full pass as a text notice.
void Frm863::boxStateChanged(boxcalc::BoxNo box)
{
    aplicaCasilla(box.value);
}

void Frm863::controlChanged(const std::string &name, int index)
{
    aplicaControl(name, index);
}

// Each payment field is written only when it differs, so the block's own Change, which writes back
// into the model, finds nothing to change.
void Frm863::paymentChanged()
{
    const boxcalc::PaymentData &p = m_model.FormaDePagoZRV1();
    const QString forma = QString::fromStdString(p.formapago);
    if (FormaDePagoZRV1->formapago() != forma)
        FormaDePagoZRV1->setFormapago(forma);
    if (FormaDePagoZRV1->banco() != QString::fromStdString(p.banco))
        FormaDePagoZRV1->setBanco(QString::fromStdString(p.banco));
    if (FormaDePagoZRV1->numcheque() != QString::fromStdString(p.numcheque))
        FormaDePagoZRV1->setNumcheque(QString::fromStdString(p.numcheque));
    if (FormaDePagoZRV1->importe() != QString::fromStdString(p.importe))
        FormaDePagoZRV1->setImporte(QString::fromStdString(p.importe));
}

// A box request names `TxtValor` and gives the box number as its index; any other name is looked
// up by key.
void Frm863::focusRequested(const std::string &name, int index)
{
    QWidget *w = name == boxcalc::ctl::TxtValor ? TxtValor->item(index) : control(name, index);
    if (auto *s = qobject_cast<controls::TabStrip *>(w)) {
        s->SetFocus();
        return;
    }
    // A control on a page that is not in front cannot take the focus; the request is dropped.
    if (w && w->isEnabled() && (!isVisible() || w->isVisibleTo(this)))
        w->setFocus(Qt::OtherFocusReason);
}

// Runs `Form_Load` on each show until `m_cargado` is set, then passes the event on to the base
// form.
void Frm863::showEvent(QShowEvent *event)
{
    if (!m_cargado)
        Form_Load();
    controls::Form::showEvent(event);
}

// The base handles the event first. Activation after loading runs `Form_Activate` unless
// `backFromOutside()` holds.
bool Frm863::event(QEvent *event)
{
    const bool r = controls::Form::event(event);
    if (event->type() == QEvent::WindowActivate && m_cargado && !backFromOutside())
        Form_Activate();
    return r;
}
