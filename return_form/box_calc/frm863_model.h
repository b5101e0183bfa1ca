#pragma once
// The return form Frm863 without widgets: its 176 boxes (the control array TxtValor) and every
// piece of form state that the box calculations and the consistency rules read or write. The
// Qt form binds its widgets to this model; the rules read it.
//
// A write that changes a box's text runs that box's change handling (TxtValor_Change) before
// the write returns, so a change spreads along the dependent boxes synchronously; a write of
// the text a box already holds raises nothing, which is what ends every chain.

#include "return_form/box_calc/control_names.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dao {
class Database;
}
class Utilitarios;

namespace boxcalc {

// A box number of the return form (100 ... 877).
struct BoxNo {
    constexpr BoxNo(int v) : value(v) {}
    int value;
    constexpr bool operator==(const BoxNo &) const = default;
    constexpr auto operator<=>(const BoxNo &) const = default;
};

// Colours as the platform writes them (&HBBGGRR, or a system colour with the high bit set).
using OleColor = std::uint32_t;
constexpr OleColor kWhite = 0xFFFFFF;
constexpr OleColor kButtonFace = 0x8000000F;
constexpr OleColor kCyan = 0xFFFF00;      // red 0, green 255, blue 255
constexpr OleColor kLightGrey = 0xC0C0C0; // red, green and blue 192

// The caption that titles every message box of the form.
inline constexpr const char *kFrm863Caption = "0863 Declaración Pago Anual Impuesto a la Renta";

// One box: its text is the only copy of its value.
struct BoxState {
    std::string text;
    bool locked = false;
    bool enabled = true;
    bool visible = true;
    OleColor backColor = kWhite;
    int maxLength = 0; // 0: no limit
};

// Any other control of the form, keyed by name and index (-1 when not an array element):
// text boxes (Text), option buttons (Value), frames (Enabled), tab controls (Tab in `number`;
// each tab's TabVisible as the element whose index is the tab), lists (Text, ListIndex in
// `number`), scroll bars (Value in `number`). A control never written reads as the default.
struct ControlState {
    std::string text;
    std::string caption;
    bool enabled = true;
    bool visible = true;
    bool value = false; // an option button selected
    int number = 0;
};

// The family's payment-data control FormaDePagoZRV1: four text properties.
struct PaymentData {
    std::string formapago = "X"; // "C" cheque, "E" cash, "X" none chosen
    std::string banco;
    std::string numcheque;
    std::string importe;
};

// The answers the form is created with, before any of their rules runs; a new return's
// taxpayer starts from them. The domicile comes first: its "No" closes three of the others.
inline constexpr std::pair<const char *, int> kRespuestasIniciales[] = {
    {ctl::OptDomiciliado, 1}, {ctl::OptRectifica, 0}, {ctl::OptAgraria, 0},
    {ctl::OptTipoCont, 0},    {ctl::OptConvEstab, 0}, {ctl::OptIngAnual, 0},
};

// The boxes that total a detail list, each computed from its rows.
inline constexpr int kCasillasDeDetalle[] = {103, 105, 317, 328, 417, 428};

// What a screen listens to. Every call comes after the model has stored the new state; a
// box's text notice comes before its change handling runs.
class Frm863Listener {
public:
    virtual ~Frm863Listener() = default;
    virtual void boxTextChanged(BoxNo box) {}
    virtual void boxStateChanged(BoxNo box) {}
    virtual void controlChanged(const std::string &name, int index) {}
    virtual void paymentChanged() {}
    virtual void focusRequested(const std::string &name, int index) {}
};

class Frm863Model {
public:
    Frm863Model();
    ~Frm863Model();
    Frm863Model(const Frm863Model &) = delete;
    Frm863Model &operator=(const Frm863Model &) = delete;

    // The 176 box numbers, ascending.
    static const std::vector<int> &boxNumbers();
    // The same numbers in the order in which the form walks and saves them (aCasillas).
    static const std::vector<int> &aCasillas();
    static bool isBox(BoxNo box);
    // A deduction box: the screen shows it between parentheses, and the formulas that
    // subtract it take its absolute value.
    static bool isDeduction(BoxNo box);
    // A box the calculation writes with the signed picture: a negative amount between
    // parentheses, any other without them.
    static bool isSigned(BoxNo box);

    // ---- Boxes (TxtValor). Unknown box numbers read "" and ignore writes.
    const std::string &text(BoxNo box) const;
    // Stores the text; when it differs from the box's text, runs TxtValor_Change(box).
    void setText(BoxNo box, std::string_view text);
    const BoxState &box(BoxNo box) const;
    bool locked(BoxNo box) const { return this->box(box).locked; }
    bool enabled(BoxNo box) const { return this->box(box).enabled; }
    OleColor backColor(BoxNo box) const { return this->box(box).backColor; }
    void setLocked(BoxNo box, bool locked);
    void setEnabled(BoxNo box, bool enabled);
    void setVisible(BoxNo box, bool visible);
    void setBackColor(BoxNo box, OleColor color);
    void setMaxLength(BoxNo box, int maxLength);
    // Open: enabled, white. Closed: disabled, button face. The text is kept.
    void openBox(BoxNo box);
    void closeBox(BoxNo box);
    // Puts every box in the state in which the form creates it (texts emptied, no handling).
    void resetBoxes();
    // Empties a box's text without its change handling, as the form creates it.
    void blankBox(BoxNo box);

    // ---- Other controls.
    const ControlState &control(std::string_view name, int index = -1) const;
    const std::string &controlText(std::string_view name, int index = -1) const;
    bool controlEnabled(std::string_view name, int index = -1) const;
    bool controlVisible(std::string_view name, int index = -1) const;
    int controlNumber(std::string_view name, int index = -1) const;
    void setControlText(std::string_view name, int index, std::string_view text);
    void setControlCaption(std::string_view name, int index, std::string_view caption);
    void setControlEnabled(std::string_view name, int index, bool enabled);
    void setControlVisible(std::string_view name, int index, bool visible);
    void setControlNumber(std::string_view name, int index, int number);
    void setControlValue(std::string_view name, int index, bool value);
    // Option-button arrays: Value of element `index`; selecting one clears the others of
    // the array (indexes 0 and 1 of every array of the form); clearing leaves none selected.
    bool optionSelected(std::string_view name, int index) const;
    void selectOption(std::string_view name, int index);
    void clearOption(std::string_view name);
    // Tab controls: the page in front and the visibility of one tab.
    int tab(std::string_view tabControl) const { return controlNumber(tabControl); }
    void setTab(std::string_view tabControl, int page) { setControlNumber(tabControl, -1, page); }
    bool tabVisible(std::string_view tabControl, int page) const;
    void setTabVisible(std::string_view tabControl, int page, bool visible);

    // ---- Payment control FormaDePagoZRV1.
    const PaymentData &FormaDePagoZRV1() const { return m_pago; }
    void setFormaPago(std::string_view formapago);
    void setBanco(std::string_view banco);
    void setNumCheque(std::string_view numcheque);
    void setImporte(std::string_view importe);

    // ---- Focus (SetFocus). Boxes are named ctl::TxtValor with their number as index.
    void SetFocus(std::string_view name, int index = -1);
    void SetFocus(BoxNo box) { SetFocus(ctl::TxtValor, box.value); }
    const std::string &focusName() const { return m_focusName; }
    int focusIndex() const { return m_focusIndex; }

    // ---- Listener (one; nullptr for none). Not owned.
    void setListener(Frm863Listener *listener) { m_listener = listener; }

    // ---- Services the calculations use. Not owned; the database may be absent, and then
    // the detail-derived boxes read as having no rows.
    void setDatabase(dao::Database *db) { m_db = db; }
    dao::Database *database() const { return m_db; }
    void setUtilitarios(const Utilitarios *u) { m_utilitarios = u; }

    // ---- Form members and program-wide values the calculations and rules use.
    int iAccion = 0; // 0 new return (RUC in CmbRuc), 1 existing (RUC in TxtNumRuc)
    std::string sRuc;
    // The taxpayer the typing of a new return belongs to: the last one accepted in its list,
    // "" before the first. A refused choice changes neither it nor what was typed; sRuc,
    // which that refusal empties, is the taxpayer the list shows.
    std::string sRucDueno;
    bool bHistorico = false;
    std::string sCorrel;
    std::string sNueva;
    std::string sExonerado; // stored answers of boxes 803, 804, 807, 802: "0", "1" or ""
    std::string sConvEstab;
    std::string sDomiciliado;
    std::string sAgraria;
    std::string sCasilla113;
    std::string sCasilla140;
    bool bCargando = false;
    // While the stored boxes are read: the boxes a pair question emptied meanwhile.
    std::optional<std::vector<int>> vaciadasAlLeer;
    bool AlgunCambio = false;
    std::string gsTasa;
    std::string gsFactorDic; // price index of December, "" when missing
    int giEstadoDecl = 0;
    std::string gsPeriodo = "2003";
    std::string gsFormulario = "0863";

    // The return's RUC as the computations take it: the first 11 characters of TxtNumRuc
    // (existing return) or of CmbRuc's text (new return), trimmed.
    std::string RucDeclaracion() const;

    // ---- Box values and recalculation.
    void TxtValor_Change(BoxNo box);
    // 0 for an empty or blank text, else the box amount (every computation reads a box so).
    double ValorCasilla(BoxNo box) const;
    void pTotalPatrimonial();
    void pTemCasillas(BoxNo box, BoxNo partner);

    // Balance sheet.
    void Calcular330();
    void Calcular430();
    void Calcular342();
    void Calcular442();
    void Calcular356();
    void Calcular456();
    void Calcular358();
    void Calcular458();
    // Income statement.
    void Calcular463();
    void Calcular466y467();
    void Calcular470y471();
    void Calcular484y485();
    void Calcular487y489();
    void Calcular492y493();
    // Tax determination.
    void Calcular106y107();
    void Calcular110y111();
    void Calcular113();
    void Calcular504();
    void Calcular505_138y139();
    // Calcular505_138y139 where no box change runs it (an identification answer), followed
    // as in the change handling by the payment-state rule and Calcular146: on its own it
    // leaves 140, 141 and 145 open that the rule closes.
    void Calcular505_138y139ConEstado();
    void Calcular146();
    // Detail-derived boxes and payment factors.
    void Calcular103105(std::string_view casilla);
    void Calcular317417(std::string_view casilla);
    void Calcular328428(std::string_view casilla);
    // The amount box 103, 105, 317, 417, 328 or 428 totals from its detail rows, without
    // writing it. Raises dao::DaoError when the rows cannot be read.
    double TotalDelDetalle(BoxNo box);
    void Calcular128_131(BoxNo box);
    void Calcular126_131(BoxNo box);
    // The factor of a month ("yyyymm") against December: gsFactorDic over the month's index
    // rounded to three decimals; 0 when the month's index is missing or reads 0.
    double FactorMes(std::string_view perPag) const;

    // What the derivations of the detail boxes passed over (rows skipped, missing indexes,
    // failed reads), each distinct note once until cleared.
    const std::vector<std::string> &notes() const { return m_notes; }
    void clearNotes() { m_notes.clear(); }

private:
    BoxState *find(BoxNo box);
    ControlState &controlSlot(std::string_view name, int index);
    void notifyBoxState(BoxNo box);
    void notifyControl(std::string_view name, int index);
    // Each stores one property and tells the listener, only when the value changes.
    template<typename T, typename V>
    void setBoxField(BoxNo box, T BoxState::*field, const V &value);
    template<typename T, typename V>
    void setControlField(std::string_view name, int index, T ControlState::*field, const V &value);
    void setPaymentField(std::string PaymentData::*field, std::string_view value);

    // Rules of the change handling.
    void reglaAmazonia();
    void reglaPerdidas();
    void reglaEstadoPago();
    void reglaEstadoPagoReajuste();
    void reglaCasilla137();
    void reglaFormaPago();
    void validaRucCasilla(BoxNo box);
    void validaRucCasilla226();
    bool casilla139Debe() const;
    bool declaracionAjustada() const;

    // Writes a computed amount with a picture.
    void escribe(BoxNo box, double amount, std::string_view picture);
    // Payments of one kind over month positions [primera, ultima], each month adjusted.
    double totalPagos(std::string_view tipoAsist, int primera, int ultima, bool soloSaluti);
    double totalDetalle(std::string_view tabla, std::string_view casilla);
    // The box rows desde..hasta of the open return (sent copy for a sent return), summed.
    double totalCasillas(int desde, int hasta);
    // The taxpayer whose rows the detail tables hold for this return: the one shown, or while
    // a refused one is shown, the one the typing belongs to.
    std::string rucDelDetalle() const;
    void reportaError(const std::string &description);
    void nota(std::string text);

    std::vector<BoxState> m_boxes; // indexed by box number - 100
    // The box amount of each box's current text, read once per text.
    mutable std::vector<double> m_amounts;
    mutable std::vector<char> m_amountRead;
    bool m_patrimonioLeido = false;
    // Depth of setText: a change and the changes it causes in turn are one chain.
    int m_cadena = 0;
    // The totals of boxes 103 and 105 read from the stored rows during the current chain, with
    // the return they were read for; nothing writes those rows while a chain runs.
    std::array<std::optional<std::pair<std::string, double>>, 2> m_detalleLeido;
    std::map<std::string, std::map<int, ControlState>, std::less<>> m_controls;
    PaymentData m_pago;
    std::string m_focusName;
    int m_focusIndex = -1;
    Frm863Listener *m_listener = nullptr;
    dao::Database *m_db = nullptr;
    const Utilitarios *m_utilitarios = nullptr;
    std::vector<std::string> m_notes;
};

} // namespace boxcalc
