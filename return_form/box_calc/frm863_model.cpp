/*
 * Holds the state of the return form without any UI. That state is a dense vector of BoxState per
 * box number from 100 to 877 with a parsed amount cached per box, a map of other controls by name
 * and index, payment data and the focus request; each change is reported to an optional listener.
 * setText drives the recalculation. When a box's text really changes, it marks the cached amount
 * stale, notifies the listener and calls TxtValor_Change. That method dispatches by box number to
 * the Calcular and rule methods, which call setText on dependent boxes, so one change cascades
 * recursively while m_cadena counts the depth. Every setter does nothing when the value is
 * unchanged, which is what ends such chains.
 */
#include "return_form/box_calc/frm863_model.h"

#include "platform/format/text.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "platform/utilitarios/utilitarios.h"
#include "platform/log/log.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace boxcalc {

namespace {

// Vectors span every number from 100 to 877, 778 slots, though only the numbers in aCasillas are
// boxes.
constexpr int kFirstBox = 100;
constexpr int kLastBox = 877;

const char *const kPatrimonyPicture = "######,###,###,##0";

// Cuts s after its first n characters, with text::byteOffset giving the byte position of that
// count.
std::string_view firstChars(std::string_view s, std::size_t n)
{
    return s.substr(0, text::byteOffset(s, n));
}

// Used when no m_utilitarios has been set.
const Utilitarios &defaultUtilitarios()
{
    static const Utilitarios instance;
    return instance;
}

// A sorted copy of aCasillas, built once on first use.
const std::vector<int> &buildBoxNumbers()
{
    static const std::vector<int> numbers = [] {
        std::vector<int> v = Frm863Model::aCasillas();
        std::sort(v.begin(), v.end());
        return v;
    }();
    return numbers;
}

bool in(int n, std::initializer_list<int> list)
{
    return std::find(list.begin(), list.end(), n) != list.end();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Boxes

const std::vector<int> &Frm863Model::aCasillas()
{
    // Not in numeric order; boxNumbers gives the sorted view.
    static const std::vector<int> list = {
        300, 301, 302, 303, 304, 305, 306, 307, 308, 310, 311, 313, 314, 315, 316, 317, 325, 327,
        328, 326, 329, 330, 331, 332, 333, 335, 336, 337, 338, 339, 340, 341, 342, 344, 345, 346,
        347, 348, 349, 350, 352, 353, 354, 355, 356, 358, 400, 401, 402, 403, 404, 405, 406, 407,
        408, 410, 411, 413, 414, 415, 416, 417, 425, 427, 426, 428, 429, 430, 431, 432, 433, 435,
        436, 437, 438, 439, 440, 441, 442, 444, 445, 446, 447, 448, 449, 450, 452, 453, 454, 455,
        456, 458, 461, 462, 463, 464, 466, 467, 468, 469, 470, 471, 472, 473, 475, 476, 477, 478,
        480, 481, 483, 484, 485, 486, 487, 489, 490, 492, 493, 100, 101, 103, 105, 106, 107, 108,
        150, 110, 111, 113, 123, 136, 125, 504, 126, 127, 128, 129, 137, 138, 139, 140, 505, 141,
        144, 145, 146, 180, 208, 209, 211, 212, 225, 226, 215, 230, 231, 232, 234, 235, 840, 841,
        842, 843, 844, 845, 846, 847, 848, 849, 850, 851, 852, 853, 876, 877};
    return list;
}

const std::vector<int> &Frm863Model::boxNumbers()
{
    return buildBoxNumbers();
}

bool Frm863Model::isBox(BoxNo box)
{
    // One flag per number from 100 to 877, built once from boxNumbers; e.g. 309 is not a box, so
    // isBox(309) is false.
    static const std::vector<char> table = [] {
        std::vector<char> t(kLastBox - kFirstBox + 1, 0);
        for (int n : boxNumbers())
            t[static_cast<std::size_t>(n - kFirstBox)] = 1;
        return t;
    }();
    // The range test comes first, so the table is never indexed outside its size.
    return box.value >= kFirstBox && box.value <= kLastBox
           && table[static_cast<std::size_t>(box.value - kFirstBox)];
}

bool Frm863Model::isDeduction(BoxNo box)
{
    static const std::set<int> deductions = {101, 105, 107, 108, 111, 123, 125, 126, 127, 128, 129,
                                             136, 138, 141, 144, 150, 303, 326, 328, 353, 355, 403,
                                             426, 428, 453, 455, 462, 464, 467, 468, 469, 471, 472,
                                             478, 480, 483, 485, 486, 489, 490, 493};
    return deductions.count(box.value) != 0;
}

bool Frm863Model::isSigned(BoxNo box)
{
    return in(box.value, {106, 146, 330, 356, 358, 430, 456, 458, 505});
}

// All three vectors cover the full range, so index n - 100 is valid for every box; resetBoxes then
// sets the default state of each box.
Frm863Model::Frm863Model()
    : m_boxes(kLastBox - kFirstBox + 1)
    , m_amounts(kLastBox - kFirstBox + 1, 0.0)
    , m_amountRead(kLastBox - kFirstBox + 1, 0)
{
    resetBoxes();
}

Frm863Model::~Frm863Model() = default;

BoxState *Frm863Model::find(BoxNo box)
{
    // Returns nullptr for a number that is not a box, and every setter ignores such a box.
    if (!isBox(box))
        return nullptr;
    return &m_boxes[static_cast<std::size_t>(box.value - kFirstBox)];
}

const BoxState &Frm863Model::box(BoxNo box) const
{
    // A static default state stands in for unknown boxes, so text() of a non-box returns an empty
    // string.
    static const BoxState none;
    if (!isBox(box))
        return none;
    return m_boxes[static_cast<std::size_t>(box.value - kFirstBox)];
}

const std::string &Frm863Model::text(BoxNo box) const
{
    return this->box(box).text;
}

void Frm863Model::setText(BoxNo box, std::string_view text)
{
    BoxState *b = find(box);
    // Unchanged text returns before any recalculation, which is what stops a cascade once values
    // settle.
    if (!b || b->text == text)
        return;
    b->text.assign(text);
    // Marks the cached amount stale so ValorCasilla parses the new text.
    m_amountRead[static_cast<std::size_t>(box.value - kFirstBox)] = 0;
    // Any change in 840 to 852 forces pTotalPatrimonial to recompute its total.
    if (box.value >= 840 && box.value <= 852)
        m_patrimonioLeido = false;
    if (m_listener)
        m_listener->boxTextChanged(box);
    // At the outermost setText, the cached 103/105 detail totals are dropped, so each user change
    // reads them afresh.
    if (m_cadena == 0)
        m_detalleLeido = {};
    ++m_cadena;
    // The destructor lowers m_cadena even if TxtValor_Change throws, so the depth cannot stay
    // raised.
    struct FinCadena {
        int &cadena;
        ~FinCadena() { --cadena; }
    } fin{m_cadena};
    TxtValor_Change(box);
}

// Clears the text without calling TxtValor_Change, so no dependent box is recalculated and the
// patrimony total is not marked for redoing.
void Frm863Model::blankBox(BoxNo box)
{
    BoxState *b = find(box);
    if (!b || b->text.empty())
        return;
    b->text.clear();
    m_amountRead[static_cast<std::size_t>(box.value - kFirstBox)] = 0;
    if (m_listener)
        m_listener->boxTextChanged(box);
}

void Frm863Model::notifyBoxState(BoxNo box)
{
    if (m_listener)
        m_listener->boxStateChanged(box);
}

template<typename T, typename V>
void Frm863Model::setBoxField(BoxNo box, T BoxState::*field, const V &value)
{
    BoxState *b = find(box);
    if (!b || b->*field == value)
        return;
    b->*field = T(value);
    notifyBoxState(box);
}

void Frm863Model::setLocked(BoxNo box, bool locked)
{
    setBoxField(box, &BoxState::locked, locked);
}

void Frm863Model::setEnabled(BoxNo box, bool enabled)
{
    setBoxField(box, &BoxState::enabled, enabled);
}

void Frm863Model::setVisible(BoxNo box, bool visible)
{
    setBoxField(box, &BoxState::visible, visible);
}

void Frm863Model::setBackColor(BoxNo box, OleColor color)
{
    setBoxField(box, &BoxState::backColor, color);
}

void Frm863Model::setMaxLength(BoxNo box, int maxLength)
{
    setBoxField(box, &BoxState::maxLength, maxLength);
}

void Frm863Model::openBox(BoxNo box)
{
    setEnabled(box, true);
    setBackColor(box, kWhite);
}

void Frm863Model::closeBox(BoxNo box)
{
    setEnabled(box, false);
    setBackColor(box, kButtonFace);
}

// Restores the default state of every box. It does not run TxtValor_Change; cached amounts are
// only marked stale.
void Frm863Model::resetBoxes()
{
    m_patrimonioLeido = false;
    for (int n : boxNumbers()) {
        BoxState &b = m_boxes[static_cast<std::size_t>(n - kFirstBox)];
        b = BoxState();
        m_amountRead[static_cast<std::size_t>(n - kFirstBox)] = 0;
        b.locked = in(n, {100, 101, 106, 107, 110, 111, 138, 139, 146, 301, 304, 330,
                          335, 337, 342, 356, 358, 430, 442, 456, 458, 463, 466, 467,
                          470, 471, 484, 485, 487, 489, 492, 493, 504, 505});
        b.enabled = !in(n, {209, 215, 230, 231, 232, 234, 235});
        b.visible = !in(n, {209, 225});
        // The first matching list wins, e.g. 330 is locked and coloured light grey, not button
        // face.
        if (in(n, {103, 105, 126, 128, 301, 304, 317, 328, 335, 337, 417, 428}))
            b.backColor = kCyan;
        else if (in(n, {330, 356, 430, 456}))
            b.backColor = kLightGrey;
        else if (in(n, {100, 101, 106, 107, 110, 111, 137, 138, 139, 146, 215,
                        230, 231, 232, 234, 235, 342, 358, 442, 458, 463, 466,
                        467, 470, 471, 484, 485, 487, 489, 492, 493, 504, 505}))
            b.backColor = kButtonFace;
        if (n == 137)
            b.maxLength = 1;
        if (m_listener) {
            m_listener->boxTextChanged(n);
            m_listener->boxStateChanged(n);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Other controls

const ControlState &Frm863Model::control(std::string_view name, int index) const
{
    // An unknown name or index returns a static default without creating an entry; only
    // controlSlot creates one.
    static const ControlState none;
    const auto it = m_controls.find(name);
    if (it == m_controls.end())
        return none;
    const auto e = it->second.find(index);
    return e == it->second.end() ? none : e->second;
}

ControlState &Frm863Model::controlSlot(std::string_view name, int index)
{
    auto it = m_controls.find(name);
    if (it == m_controls.end())
        it = m_controls.emplace(std::string(name), std::map<int, ControlState>()).first;
    return it->second[index];
}

void Frm863Model::notifyControl(std::string_view name, int index)
{
    if (m_listener)
        m_listener->controlChanged(std::string(name), index);
}

const std::string &Frm863Model::controlText(std::string_view name, int index) const
{
    return control(name, index).text;
}

bool Frm863Model::controlEnabled(std::string_view name, int index) const
{
    return control(name, index).enabled;
}

bool Frm863Model::controlVisible(std::string_view name, int index) const
{
    return control(name, index).visible;
}

int Frm863Model::controlNumber(std::string_view name, int index) const
{
    return control(name, index).number;
}

template<typename T, typename V>
void Frm863Model::setControlField(std::string_view name, int index, T ControlState::*field,
                                  const V &value)
{
    ControlState &c = controlSlot(name, index);
    if (c.*field == value)
        return;
    c.*field = T(value);
    notifyControl(name, index);
}

void Frm863Model::setControlText(std::string_view name, int index, std::string_view text)
{
    setControlField(name, index, &ControlState::text, text);
}

void Frm863Model::setControlCaption(std::string_view name, int index, std::string_view caption)
{
    setControlField(name, index, &ControlState::caption, caption);
}

void Frm863Model::setControlEnabled(std::string_view name, int index, bool enabled)
{
    setControlField(name, index, &ControlState::enabled, enabled);
}

void Frm863Model::setControlVisible(std::string_view name, int index, bool visible)
{
    setControlField(name, index, &ControlState::visible, visible);
}

void Frm863Model::setControlNumber(std::string_view name, int index, int number)
{
    setControlField(name, index, &ControlState::number, number);
}

void Frm863Model::setControlValue(std::string_view name, int index, bool value)
{
    setControlField(name, index, &ControlState::value, value);
}

bool Frm863Model::optionSelected(std::string_view name, int index) const
{
    return control(name, index).value;
}

void Frm863Model::selectOption(std::string_view name, int index)
{
    // Every option array of the form is a pair; make sure both elements exist.
    controlSlot(name, 0);
    controlSlot(name, 1);
    const auto it = m_controls.find(name);
    // Negative indices such as -1 are skipped. Clearing the others before setting index keeps at
    // most one element selected.
    for (auto &[i, state] : it->second) {
        if (i >= 0 && i != index && state.value)
            setControlValue(name, i, false);
    }
    setControlValue(name, index, true);
}

void Frm863Model::clearOption(std::string_view name)
{
    const auto it = m_controls.find(name);
    if (it == m_controls.end())
        return;
    for (auto &[i, state] : it->second) {
        if (i >= 0 && state.value)
            setControlValue(name, i, false);
    }
}

bool Frm863Model::tabVisible(std::string_view tabControl, int page) const
{
    return control(tabControl, page).visible;
}

void Frm863Model::setTabVisible(std::string_view tabControl, int page, bool visible)
{
    setControlVisible(tabControl, page, visible);
}

// ---------------------------------------------------------------------------------------------
// Payment control and focus

void Frm863Model::setPaymentField(std::string PaymentData::*field, std::string_view value)
{
    // The listener hears only real changes.
    if (m_pago.*field == value)
        return;
    m_pago.*field = std::string(value);
    if (m_listener)
        m_listener->paymentChanged();
}

void Frm863Model::setFormaPago(std::string_view formapago)
{
    setPaymentField(&PaymentData::formapago, formapago);
}

void Frm863Model::setBanco(std::string_view banco)
{
    setPaymentField(&PaymentData::banco, banco);
}

void Frm863Model::setNumCheque(std::string_view numcheque)
{
    setPaymentField(&PaymentData::numcheque, numcheque);
}

void Frm863Model::setImporte(std::string_view importe)
{
    setPaymentField(&PaymentData::importe, importe);
}

void Frm863Model::SetFocus(std::string_view name, int index)
{
    // The request is stored even without a listener, so it can be read later.
    m_focusName.assign(name);
    m_focusIndex = index;
    if (m_listener)
        m_listener->focusRequested(m_focusName, index);
}

std::string Frm863Model::RucDeclaracion() const
{
    const std::string &source = iAccion == 0 ? controlText(ctl::CmbRuc)
                                             : controlText(ctl::TxtNumRuc);
    return std::string(text::trimView(firstChars(source, 11)));
}

// ---------------------------------------------------------------------------------------------
// Change handling

double Frm863Model::ValorCasilla(BoxNo box) const
{
    // Parses the box text lazily and caches it until setText, blankBox or resetBoxes marks it
    // stale; blank text counts 0.
    if (!isBox(box))
        return 0;
    const auto i = static_cast<std::size_t>(box.value - kFirstBox);
    if (!m_amountRead[i]) {
        const std::string &t = m_boxes[i].text;
        m_amounts[i] = text::trimView(t).empty() ? 0.0 : numfmt::BoxAmount(t);
        m_amountRead[i] = 1;
    }
    return m_amounts[i];
}

void Frm863Model::escribe(BoxNo box, double amount, std::string_view picture)
{
    // A negative zero would show as "-0".
    if (amount == 0)
        amount = 0;
    setText(box, numfmt::Format(amount, picture));
}

// Recalculates whatever depends on the changed box. E.g. typing in 301 runs Calcular330; its
// setText(330) re-enters here, matches no branch and only reaches pTotalPatrimonial. Then 317 and
// 328 are recomputed from their detail rows.
void Frm863Model::TxtValor_Change(BoxNo box)
{
    const int n = box.value;
    const auto between = [n](int a, int b) { return n >= a && n <= b; };

    if (in(n, {100, 101, 103, 105})) {
        Calcular106y107();
        // Writing 103 or 105 re-enters this branch, so 106 and 107 are computed again with the new
        // detail totals.
        Calcular103105("103");
        Calcular103105("105");
    } else if (in(n, {106, 107, 108, 150})) {
        Calcular110y111();
        reglaAmazonia();
        if (n == 108)
            reglaPerdidas();
    } else if (n == 110) {
        Calcular113();
    } else if (in(n, {113, 123, 125, 136})) {
        Calcular504();
    } else if (between(126, 129) || between(139, 141) || n == 144 || n == 145 || n == 504) {
        Calcular505_138y139();
        if (n == 128)
            Calcular128_131(128);
        if (n == 126)
            Calcular126_131(126);
        reglaEstadoPago();
        Calcular146();
    } else if (n == 137) {
        reglaCasilla137();
    } else if (n == 180) {
        reglaFormaPago();
    } else if (in(n, {208, 231, 232})) {
        // The RUC checks are skipped while the return is loading.
        if (!bCargando)
            validaRucCasilla(box);
    } else if (n == 211 || n == 212) {
        // 211 and 212 exclude each other.
        pTemCasillas(n, n == 211 ? 212 : 211);
    } else if (n == 226) {
        if (!bCargando)
            validaRucCasilla226();
    } else if (between(300, 308) || n == 310 || n == 311 || between(313, 317)
               || between(325, 329)) {
        Calcular330();
        Calcular317417("317");
        Calcular328428("328");
    } else if (between(331, 333) || between(335, 341)) {
        Calcular342();
        Calcular356();
        Calcular358();
    } else if (between(344, 350)) {
        Calcular356();
        Calcular358();
    } else if (between(352, 355)) {
        // Pairs 352 with 353 and 354 with 355: an even box takes n + 1, an odd box n - 1.
        pTemCasillas(n, n % 2 == 0 ? n + 1 : n - 1);
        Calcular356();
        Calcular358();
    } else if (between(400, 408) || n == 410 || n == 411 || between(413, 417)
               || between(425, 429)) {
        Calcular430();
        Calcular317417("417");
        Calcular328428("428");
    } else if (between(431, 433) || between(435, 441)) {
        Calcular442();
        Calcular456();
        Calcular458();
    } else if (between(444, 450)) {
        Calcular456();
        Calcular458();
    } else if (between(452, 455)) {
        pTemCasillas(n, n % 2 == 0 ? n + 1 : n - 1);
        Calcular456();
        Calcular458();
    } else if (n == 461 || n == 462) {
        Calcular463();
    } else if (n == 463 || n == 464) {
        Calcular466y467();
    } else if (between(466, 469)) {
        Calcular470y471();
    } else if (between(470, 473) || between(475, 478) || n == 480 || n == 481 || n == 483) {
        // 481 and 483 exclude each other, and they also decide whether payments are adjusted, so
        // 128 and 126 are recomputed.
        if (n == 481)
            pTemCasillas(481, 483);
        if (n == 483)
            pTemCasillas(483, 481);
        Calcular484y485();
        if (n == 481 || n == 483) {
            reglaEstadoPagoReajuste();
            Calcular128_131(128);
            Calcular126_131(126);
        }
    } else if (between(484, 486)) {
        Calcular487y489();
    } else if (in(n, {487, 489, 490})) {
        Calcular492y493();
    }

    // Runs after every change but returns at once unless a box from 840 to 852 changed.
    pTotalPatrimonial();
    // Changes made while loading do not count as user changes.
    if (!bCargando)
        AlgunCambio = true;
}

void Frm863Model::pTotalPatrimonial()
{
    // The total shows only boxes 840 to 852: nothing to redo while none of them changed.
    if (m_patrimonioLeido)
        return;
    m_patrimonioLeido = true;
    // Whole amounts: the sum is exact in a double up to 2^53, well past any return.
    double total = 0;
    for (int n = 840; n <= 852; ++n)
        total += ValorCasilla(n);
    setControlText(ctl::TxtTotalPatGen, -1, numfmt::Format(total + 0.0, kPatrimonyPicture));
}

void Frm863Model::reglaAmazonia()
{
    static const int boxes[] = {230, 231, 232, 234, 235};
    // A nonzero box 150 opens the Amazon boxes; otherwise their text is cleared before they are
    // closed.
    if (std::fabs(ValorCasilla(150)) > 0) {
        for (int b : boxes)
            openBox(b);
        return;
    }
    for (int b : boxes)
        setText(b, "");
    for (int b : boxes)
        closeBox(b);
}

void Frm863Model::reglaPerdidas()
{
    const std::string &t = text(108);
    // Page 2 of SSTab4 is shown only when 108 holds a nonzero amount.
    const bool show = !text::trimView(t).empty() && ValorCasilla(108) != 0;
    setTabVisible(ctl::SSTab4, 2, show);
}

bool Frm863Model::casilla139Debe() const
{
    // Val of the raw text, so any positive amount in 139 counts as owing.
    return numfmt::Val(text(139)) > 0;
}

bool Frm863Model::declaracionAjustada() const
{
    return ValorCasilla(481) > 0 || std::fabs(ValorCasilla(483)) > 0;
}

// When 139 owes, 137 is closed and 140, 141 and 145 are opened, but 140 stays open only for an
// adjusted return. Otherwise 137 follows its own rule, and the three boxes are closed and, outside
// loading, emptied.
void Frm863Model::reglaEstadoPago()
{
    if (casilla139Debe()) {
        closeBox(137);
        openBox(140);
        openBox(141);
        openBox(145);
        if (declaracionAjustada()) {
            openBox(140);
        } else {
            closeBox(140);
            setText(140, "");
        }
        return;
    }
    reglaCasilla137();
    closeBox(140);
    closeBox(141);
    closeBox(145);
    if (!bCargando) {
        setText(140, "");
        setText(141, "");
        setText(145, "");
    }
}

void Frm863Model::reglaEstadoPagoReajuste()
{
    // Unlike reglaEstadoPago, adjustment is checked first: an unadjusted return empties 140 even
    // during loading.
    if (!declaracionAjustada()) {
        closeBox(140);
        setText(140, "");
        return;
    }
    openBox(140);
    if (casilla139Debe()) {
        closeBox(137);
        openBox(140);
        openBox(141);
        openBox(145);
        return;
    }
    reglaCasilla137();
    closeBox(140);
    closeBox(141);
    closeBox(145);
    if (!bCargando) {
        setText(140, "");
        setText(141, "");
        setText(145, "");
    }
}

void Frm863Model::reglaCasilla137()
{
    // The "0" test compares exact text, so "00" or " 0" in 138 or 139 leaves 137 open.
    if (casilla139Debe() || (text(138) == "0" && text(139) == "0"))
        closeBox(137);
    else
        openBox(137);
}

void Frm863Model::reglaFormaPago()
{
    // A copy, since the payment setters below may notify a listener.
    const std::string t = text(180);
    // Nonblank text whose amount is 0 sets the payment form "E"; the importe always mirrors the
    // text of 180.
    if (!text::trimView(t).empty() && ValorCasilla(180) == 0)
        setFormaPago("E");
    setImporte(t);
}

void Frm863Model::validaRucCasilla(BoxNo box)
{
    const std::string t = text(box);
    // Only a value exactly 11 characters long is checked. Both messages can appear for the same
    // value.
    if (text::length(t) != 11)
        return;
    const std::string ruc(text::trimView(t));
    const Utilitarios &u = m_utilitarios ? *m_utilitarios : defaultUtilitarios();
    if (!u.ValidaRUC(ruc)) {
        msg::show("El RUC no es Válido.", msg::Buttons::Ok, msg::Icon::Critical, kFrm863Caption);
        setTab(ctl::SSTab1, 5);
        SetFocus(box);
    }
    if (ruc == text::trimView(sRuc)) {
        msg::show("El RUC no puede ser igual al RUC del Contribuyente.", msg::Buttons::Ok,
                  msg::Icon::Critical, kFrm863Caption);
        setTab(ctl::SSTab1, 5);
        SetFocus(box);
    }
}

void Frm863Model::validaRucCasilla226()
{
    const std::string t = text(226);
    // Checks 226 only when the representative's document type starts with "06" and the text is 11
    // characters long.
    if (firstChars(controlText(ctl::cboTipDocRepLegal), 2) != "06" || text::length(t) != 11)
        return;
    const Utilitarios &u = m_utilitarios ? *m_utilitarios : defaultUtilitarios();
    if (u.ValidaRUC(std::string(text::trimView(t))))
        return;
    msg::show("El RUC no es válido.", msg::Buttons::Ok, msg::Icon::Critical, kFrm863Caption);
    setTab(ctl::SSTab1, 5);
    setTab(ctl::SSTab4, 0);
    SetFocus(226);
}

void Frm863Model::pTemCasillas(BoxNo box, BoxNo partner)
{
    bool both = false;
    // 211 and 212 conflict when both are nonblank; other pairs when both hold nonzero amounts.
    if (box.value == 211 || box.value == 212) {
        both = !text::trimView(text(box)).empty() && !text::trimView(text(partner)).empty();
    } else {
        both = std::fabs(ValorCasilla(box)) > 0 && std::fabs(ValorCasilla(partner)) > 0;
    }
    if (!both)
        return;
    const std::string i = std::to_string(box.value);
    const std::string j = std::to_string(partner.value);
    const msg::Answer a = msg::show("Las casillas " + i + " y " + j + " son excluyentes.\n"
                                        + "¿Desea registrar información en la casilla " + i + "?.",
                                    msg::Buttons::YesNo, msg::Icon::Question, kFrm863Caption);
    // Yes empties the partner and No empties this box; the emptied box's setText re-enters
    // TxtValor_Change, where the pair no longer conflicts.
    const BoxNo vaciada = a == msg::Answer::Yes ? partner : box;
    setText(vaciada, "");
    SetFocus(a == msg::Answer::Yes ? box : partner);
    // When a list is attached, the emptied box number is added to it.
    if (vaciadasAlLeer)
        vaciadasAlLeer->push_back(vaciada.value);
}

void Frm863Model::nota(std::string text)
{
    // Keeps one copy of each note, so a message raised on every pass of a chain shows once.
    if (std::find(m_notes.begin(), m_notes.end(), text) == m_notes.end())
        m_notes.push_back(std::move(text));
}

void Frm863Model::reportaError(const std::string &description)
{
    // A database error is logged, kept as a note and shown in a message box.
    rlog::databaseError("box engine", description);
    nota(description);
    msg::show(description, msg::Buttons::Ok, msg::Icon::Critical, kFrm863Caption);
}

} // namespace boxcalc
