// The boxes while the user works in them: edit and display formats, key filters, Enter,
// the assistants behind a box, the inflation-adjustment question and the formula help.

#include "return_form/pages/frm863.h"

#include "platform/format/text.h"
#include "platform/controls/combo.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "return_form/pages/ayuda_formulas.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

bool en(int n, std::initializer_list<int> lista)
{
    return std::find(lista.begin(), lista.end(), n) != lista.end();
}

bool esDeduccion(int n)
{
    return boxcalc::Frm863Model::isDeduction(n);
}

// Characters 68-69 of the chosen document type: the length of its number.
int largoDocumento(const QString &tipo)
{
    // The two characters at positions 68-69 of the document type's text read as a number; text
    // that is not numeric gives 0.
    return static_cast<int>(numfmt::Val(tipo.mid(67, 2).toStdString()));
}

// The digits of the absolute value: (1,234) becomes 1234.
std::string digitosAbsolutos(const std::string &texto)
{
    // Example: "(1,234)" is read as -1234 and comes back as "1234"; an empty text gives "0".
    const double v = std::fabs(numfmt::Val(numfmt::Format(texto, "############")));
    return numfmt::Format(v, "###########0");
}

struct Asistente {
    int casilla;
    const char *clave;
    bool conDigitos; // a digit or Backspace opens it too
};

// Linear search of the assistant table; boxes not in it return null and take only the ordinary
// Enter and key filter.
const Asistente *asistenteDe(int n)
{
    static const Asistente tabla[]
        = {{128, "frmanexo131", true},      {126, "frmanexo126", true},
           {301, "frasiscasillasef", true}, {304, "frasiscasillasef", true},
           {335, "frasiscasillasef", true}, {337, "frasiscasillasef", true},
           {103, "frmAnexo103", false},     {105, "frmAnexo105", false},
           {317, "frmanexo317A", false},    {417, "frmanexo317A", false},
           {328, "frmanexo328B", false},    {428, "frmanexo328B", false}};
    for (const Asistente &a : tabla) {
        if (a.casilla == n)
            return &a;
    }
    return nullptr;
}

// Only the four detail boxes have a title for their detail screen; any other box gets an empty
// one.
const char *tituloDetalle(int n)
{
    switch (n) {
    case 301: return "Ingrese el Detalle de Clientes : ";
    case 304: return "Ingrese el Detalle de Cuentas por Cobrar Diversas : ";
    case 335: return "Ingrese el Detalle de Proveedores : ";
    case 337: return "Ingrese el Detalle de Cuentas por Pagar Diversas : ";
    default: return "";
    }
}

// The historic box whose pair Enter in box n checks for an inflation adjustment; 0 for none.
int historicoDelPar(int n)
{
    // The historic box or its adjusted pair 100 above both map to the historic box, so 315 and 415
    // give 315; for 301, 304, 335 and 337 only the adjusted box counts, since the historic one is
    // an assistant box.
    for (int h : {300, 302, 303, 315, 331, 332, 333, 336, 338, 339, 341}) {
        if (n == h || n == h + 100)
            return h;
    }
    for (int h : {301, 304, 335, 337}) {
        if (n == h + 100)
            return h;
    }
    return 0;
}

} // namespace

bool Frm863::casillaDeAsistente(int casilla)
{
    return asistenteDe(casilla) != nullptr;
}

// On entry a box changes to its edit form: a locked box is left as it is, a disabled one shows its
// bare digits up to 13, and an enabled one gets the length and format of its kind.
void Frm863::TxtValor_GotFocus(int Index)
{
    const int n = Index;
    const boxcalc::BoxState &b = m_model.box(n);
    if (b.locked)
        return;
    if (!b.enabled) {
        m_model.setMaxLength(n, 13);
        ponForma(n, numfmt::Format(texto(n), "#############"));
        return;
    }
    m_model.setMaxLength(n, 12);
    const std::string t = texto(n);
    if (n == 113) {
        m_model.setMaxLength(n, 17);
        ponForma(n, numfmt::Format(t, "###########0"));
    } else if (n == 103) {
        m_model.setMaxLength(n, 15);
        ponForma(n, numfmt::Format(t, "###########0"));
    } else if (n == 317 || n == 417) {
        m_model.setMaxLength(n, 17);
    } else if (n == 137) {
        m_model.setMaxLength(n, 1);
    } else if (en(n, {211, 212, 225})) {
        m_model.setMaxLength(n, 12);
    } else if (en(n, {208, 231, 232})) {
        m_model.setMaxLength(n, 11);
        ponForma(n, numfmt::Format(t, "########"));
    } else if (n == 226) {
        const int largo = largoDocumento(cboTipDocRepLegal->Text());
        // Box 226 takes the number length of the chosen document type, or 8 when that length reads
        // as 0.
        m_model.setMaxLength(n, largo == 0 ? 8 : largo);
    } else if (esDeduccion(n)) {
        m_model.setMaxLength(n, en(n, {126, 128, 328, 428}) ? 17 : 12);
        // A non-empty deduction is shown as its bare digits, so "(1,234)" becomes "1234" for
        // editing.
        if (!text::trim(t).empty())
            ponForma(n, digitosAbsolutos(t));
    } else {
        ponForma(n, numfmt::Format(t, "###########0"));
    }
}

// On leaving, a box returns to its display form; the texts are rewritten through ponForma, so
// showing them is no change of the return.
void Frm863::TxtValor_LostFocus(int Index)
{
    const int n = Index;
    const boxcalc::BoxState &b = m_model.box(n);
    if (b.locked)
        return;
    const std::string t = texto(n);
    if (!b.enabled) {
        m_model.setMaxLength(n, 18);
        // A disabled box shows negatives in parentheses: -1234 becomes "(1,234)".
        ponForma(n, numfmt::Format(t, "###,###,###,##0;(###,###,###,##0)"));
        return;
    }
    if (esDeduccion(n)) {
        m_model.setMaxLength(n, 17);
        if (text::trim(t).empty())
            return;
        // A deduction written by a computation while the box held the focus is already in
        // its display form; reading it by Val would turn it into (0).
        const bool mostrado = t.find_first_of(",(") != std::string::npos;
        // Both forms give the same amount: the edit text "1234" and the display text "1,234" each
        // end as "(1,234)".
        const double v = mostrado ? std::fabs(numfmt::BoxAmount(t)) : numfmt::Val(t);
        ponForma(n, numfmt::Format(v, "(###,###,###,##0)"));
    } else if (en(n, {208, 231, 232})) {
        m_model.setMaxLength(n, 11);
        ponForma(n, numfmt::Format(t, "########"));
    } else if (en(n, {211, 212, 225})) {
        // kept as typed
    } else if (n == 226) {
        m_model.setMaxLength(n, largoDocumento(cboTipDocRepLegal->Text()));
    } else {
        m_model.setMaxLength(n, 15);
        // Ordinary boxes get thousands separators, so "1234567" becomes "1,234,567", within a
        // 15-character limit.
        ponForma(n, numfmt::Format(t, "###,###,###,##0"));
    }
}

// The historic box and its adjusted box 100 above: an empty side or equal amounts pass without
// asking; "1,000" against "1,200" asks, and No empties the historic box and puts the focus back on
// it.
bool Frm863::ValidaAjusteInflacion(int casilla)
{
    const std::string historico = texto(casilla);
    const std::string ajustado = texto(casilla + 100);
    if (historico.empty() || ajustado.empty())
        return true;
    if (numfmt::Val(numfmt::Format(historico, "############"))
        == numfmt::Val(numfmt::Format(ajustado, "############")))
        return true;
    const msg::Answer r = msg::show("Recuerde que sólo son materias de ajuste por inflación las "
                                    "partidas no monetarias. ¿Está seguro de ajustar en esta "
                                    "casilla?",
                                    msg::Buttons::YesNo, msg::Icon::Question,
                                    boxcalc::kFrm863Caption);
    if (r == msg::Answer::Yes)
        return true;
    ponTexto(casilla, "");
    m_model.SetFocus(casilla);
    return false;
}

void Frm863::TxtValor_KeyPress(int Index, int &KeyAscii)
{
    const int n = Index;
    const Asistente *asistente = asistenteDe(n);

    // Enter in an ordinary box, one that is neither 113 nor an assistant box, first checks the
    // inflation pair; a refusal swallows the key and keeps the focus.
    if (KeyAscii == 13 && n != 113 && !asistente) {
        if (const int h = historicoDelPar(n); h != 0 && !ValidaAjusteInflacion(h)) {
            KeyAscii = 0;
            return;
        }
        // Enter in the last box of a scroll half moves the bar and jumps: 415 sets VScroll1 to 15
        // and focuses 316, 429 sets it to 1 and focuses 300; 441 and 455 do the same on VScroll2.
        if (n == 415 || n == 429) {
            VScroll1->setValue(n == 415 ? 15 : 1);
            m_model.SetFocus(n == 415 ? 316 : 300);
        } else if (n == 441 || n == 455) {
            VScroll2->setValue(n == 441 ? 15 : 1);
            m_model.SetFocus(n == 441 ? 344 : 331);
        } else {
            controls::pEnterTab(QStringLiteral("TAB"));
        }
    } else if (asistente) {
        const bool digito = KeyAscii >= '0' && KeyAscii <= '9';
        // An assistant opens on Enter, and also on a digit or Backspace for the boxes marked
        // conDigitos; without a usable taxpayer the key is dropped.
        if (KeyAscii == 13 || (asistente->conDigitos && (digito || KeyAscii == 8))) {
            if (!hayContribuyente()) {
                KeyAscii = 0;
                return;
            }
            std::string contexto1;
            std::string contexto2;
            std::vector<std::string> datos;
            // What the assistant receives: boxes 126 and 128 pass boxes 481 and 483, 103 and 105
            // pass 106 and 108, the 317 and 328 pairs pass their own number twice, and the detail
            // boxes pass number and title.
            if (n == 126 || n == 128) {
                contexto1 = texto(481);
                contexto2 = texto(483);
            } else if (n == 103 || n == 105) {
                contexto1 = texto(106);
                contexto2 = texto(108);
            } else if (en(n, {317, 417, 328, 428})) {
                contexto1 = std::to_string(n);
                contexto2 = contexto1;
            } else {
                datos = {std::to_string(n), tituloDetalle(n)};
            }
            const ResultadoAnexo r = fAbreAnexo(m_model.sRuc, m_model.iAccion, asistente->clave,
                                                contexto1, contexto2, m_model.bHistorico,
                                                m_model.sCorrel, datos);
            // The assistant's result is written into the box, which then gets the focus back and
            // moves on as if Tab were pressed.
            ponTexto(n, fTextoResultado(r));
            controls::DoEvents();
            m_model.SetFocus(n);
            controls::DoEvents();
            controls::pEnterTab(QStringLiteral("TAB"));
        }
    }

    // The box's character filter.
    const int k = KeyAscii;
    const bool digito = k >= '0' && k <= '9';
    // Box 137 takes only 1, 2 or Backspace.
    if (n == 137) {
        if (k != 8 && k != '1' && k != '2')
            KeyAscii = 0;
    } else if (n == 140) {
        // Box 140 takes digits, Backspace and a minus sign, but no second minus once its text
        // holds one.
        if (k == '-' && texto(140).find('-') != std::string::npos) {
            KeyAscii = 0;
            return;
        }
        if (k != 8 && !digito && k != '-')
            KeyAscii = 0;
    } else if (en(n, {211, 212, 225})) {
        // Letters are uppercased; besides digits, space, '-', '.', '/' and Backspace are kept and
        // every other key is dropped.
        const int u = static_cast<int>(text::upperLetter(static_cast<char32_t>(k)));
        const bool vale = u == ' ' || (u >= 'A' && u <= 'Z') || u == '-' || u == '.' || u == '/'
                          || digito || u == 8;
        KeyAscii = vale ? u : 0;
    } else if (n == 226) {
        const int u = static_cast<int>(text::upperLetter(static_cast<char32_t>(k)));
        const QString tipo = cboTipDocRepLegal->Text();
        // A nonzero character at position 71 of the document type's text limits box 226 to digits;
        // otherwise uppercase letters and digits pass.
        const bool soloDigitos = numfmt::Val(tipo.mid(70, 1).toStdString()) != 0;
        const bool vale = soloDigitos ? (digito || u == 8)
                                      : ((u >= 'A' && u <= 'Z') || digito || u == 8);
        KeyAscii = vale ? u : 0;
    } else if (!digito && k != 8) {
        KeyAscii = 0;
    }
    // Every key pressed in a box marks the return changed, a rejected one too.
    marca();
}

void Frm863::TxtValor_KeyDown(int Index, int &KeyCode, int Shift)
{
    Q_UNUSED(Index);
    // Shift+Insert and a right click empty the clipboard, so a paste into a box finds nothing to
    // insert.
    if (KeyCode == controls::sysKeyInsert && Shift == controls::sysShiftMask)
        limpiaPortapapeles();
}

void Frm863::TxtValor_MouseDown(int Index, int Button)
{
    Q_UNUSED(Index);
    if (Button == controls::sysRightButton)
        limpiaPortapapeles();
}

void Frm863::limpiaPortapapeles()
{
    QApplication::clipboard()->setText(QString());
}

void Frm863::TxtValor_MouseMove(int Index)
{
    pages::RegimenAyuda regimen;
    // Each regime counts when either the model's stored value or the current answer on the screen
    // says so.
    regimen.exonerado = m_model.sExonerado == "1" || opcion(boxcalc::ctl::OptTipoCont, 1);
    regimen.convenio = m_model.sConvEstab == "1" || opcion(boxcalc::ctl::OptConvEstab, 1);
    regimen.noDomiciliado = m_model.sDomiciliado == "0" || opcion(boxcalc::ctl::OptDomiciliado, 0);
    regimen.gsTasa = m_model.gsTasa;
    const auto formula = pages::fAyudaFormula(Index, regimen);
    // A box without a formula help shows the general help instead.
    if (!formula) {
        pAyudaGeneral();
        return;
    }
    TxtAyuda->setForeColor(formula->color);
    TxtAyuda1->setForeColor(formula->color);
    TxtAyuda->setText(QString::fromStdString(formula->linea1));
    // The second line is replaced only when the formula has one; otherwise the previous text stays
    // in it.
    if (formula->linea2)
        TxtAyuda1->setText(QString::fromStdString(*formula->linea2));
}

void Frm863::pAyudaGeneral()
{
    // The general help changes when the main strip is on tab 5.
    const pages::LineasAyuda l = pages::fAyudaGeneral(m_model.tab(boxcalc::ctl::SSTab1) == 5);
    TxtAyuda->setForeColor(l.color);
    TxtAyuda1->setForeColor(l.color);
    TxtAyuda->setText(QString::fromStdString(l.linea1));
    TxtAyuda1->setText(QString::fromStdString(l.linea2.value_or(std::string())));
}

void Frm863::ayudaEnBlanco()
{
    // Both help lines go back to the palette they had when built and are emptied.
    for (controls::TextBox *t : {TxtAyuda, TxtAyuda1}) {
        t->setPalette(m_paletaAyuda);
        t->setText(QString());
    }
}
