#pragma once
// Loading and saving of the return form Frm863, headless: the opening in its three modes
// (new, modify, sent), the working copies, the identification set-up, the lists the screen
// shows, and Grabar with its checks, or the order number of a sent return.
//
// Everything the original attaches to widgets (enabled and visible controls, the page in
// front, focus moves, option values, combo selections) is written on the model; the lists
// and grid bindings are data the screen appends. Where a Click handler belongs to the
// pages (the identification options and lists), the engine stores the selection and the
// flag text on the model and then calls the hook `Click`, so the screen runs the rest.
//
// The database is app_state().gdbBase, as for every other part of the form. A user whose
// type is not "0" reaches only the taxpayers registered under that user.

#include "return_form/box_calc/frm863_model.h"

#include "platform/dao/dao.h"
#include "shell/mensajes.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace consistency {
class Frm863Consist;
}

namespace loadsave {

namespace ctl = boxcalc::ctl;

// Messages of the save, as the form shows them (critical icon, the form's caption).
inline constexpr const char *kMsgSinContribuyente = "Debe seleccionar un Contribuyente.";
inline constexpr const char *kMsgDeclaracionExiste
    = "La declaración que desea registrar ya existe, elija la opción modificar declaración o "
      "elija otro contribuyente.";
inline constexpr const char *kMsgFechaInvalida = "La Fecha no es Válida.";
inline constexpr const char *kMsgRucInvalido = "El RUC no es Válido.";
inline constexpr const char *kMsgRucIgual = "El RUC no puede ser igual al RUC del Contribuyente.";
inline constexpr const char *kMsgRucBeneficiarios
    = "Los RUC de los principales beneficiarios deben ser distintos.";
inline constexpr const char *kMsgCasilla230
    = "La casilla 230 no puede ser menor que la suma de las casillas 234 y 235.";
inline constexpr const char *kMsgDni = mensajes::kDniOchoDigitos;
inline constexpr const char *kMsgPagoExceso
    = "El importe a pagar es mayor que el saldo definitivo a pagar. Se generará un pago en "
      "exceso.";
inline constexpr const char *kMsgOrdenPago
    = "El importe a pagar es menor que el saldo definitivo a pagar.La Orbana emitirá una Orden "
      "de Pago.";
inline constexpr const char *kMsgOrdenNoCorresponde
    = "Número de Orden Ingresado No corresponde a la declaración enviada.";
// The sent return's header is gone: the number has nowhere to go.
inline constexpr const char *kMsgEnviadaNoEncontrada = "No se encontró la declaración enviada.";
inline constexpr const char *kMsgOrdenRegistrada
    = "El número de orden fue registrado satisfactoriamente.";
// Adjusted payments need December's index: without it every 2003 factor would be 0.
inline constexpr const char *kMsgSinIndiceDiciembre
    = "No existe el Número Índice de diciembre de 2003. No se puede grabar la declaración.";
// A taxpayer outside the user's reach (our own wording: the original never refuses).
inline constexpr const char *kMsgSinAcceso
    = "El usuario no tiene acceso a las declaraciones de este contribuyente.";
// A stored save whose state message cannot be read (the failure is told after it).
inline constexpr const char *kMsgGrabada = "La declaración ha sido grabada.";
inline constexpr const char *kMsgGrabadaConInconsistencias
    = "La declaración ha sido grabada con inconsistencias.";
// After the disk failed to confirm the commit: it may stand or not.
inline constexpr const char *kMsgGrabacionIncierta
    = "No se puede saber si la declaración quedó grabada. Cierre la declaración y vuelva a "
      "abrirla para comprobarlo.";
// A working copy that the installer of an earlier version did not make (our own wording).
inline constexpr const char *kMsgFaltaTablaDeTrabajo
    = "La base de datos no tiene la tabla de trabajo %1, que esta versión del módulo necesita "
      "para preparar las declaraciones. Ejecute otra vez el instalador del módulo (tabload) y "
      "vuelva a abrir la declaración.";
// Title of a database failure during the opening or the save.
inline constexpr const char *kTituloErrorSql = mensajes::kErrorSentenciaSql;
// Shows a failure of the opening or the save, with its error number, under that title;
// `nota`, when given, is a paragraph after it.
void reportaError(const std::exception &e, const std::string &nota = {});

// One item of a grid column's value list: the code (a number for document types, else a
// text) and the text shown in its place.
struct ItemValor {
    dao::Value codigo;
    std::string texto;
};

struct ListaValores {
    std::string grilla;
    std::string columna;
    std::vector<ItemValor> items;
};

// A data control bound to a working copy: the screen sets its record source to this.
struct EnlaceGrilla {
    std::string dataControl;
    std::string grilla;
    std::string sql;
    dao::Params params;
};

enum class FinGrabar {
    Rechazado,          // a check failed; nothing written
    SinAcceso,          // the user may not reach the taxpayer; nothing written
    Fallo,              // the database failed; everything rolled back and reported
    Grabado,            // the return was stored
    OrdenNoCorresponde, // sent return: the order number does not fit; nothing written
    OrdenRegistrada,    // sent return: the order number was stored; close the form
};

struct ResultadoGrabar {
    FinGrabar fin = FinGrabar::Grabado;
    bool cerrarFormulario = false;
};

class Frm863LoadSave {
public:
    explicit Frm863LoadSave(boxcalc::Frm863Model &form);
    ~Frm863LoadSave();
    Frm863LoadSave(const Frm863LoadSave &) = delete;
    Frm863LoadSave &operator=(const Frm863LoadSave &) = delete;

    boxcalc::Frm863Model &form() { return m_form; }

    // ---- Public members set by the opener (iAccion, sRuc, bHistorico, sCorrel live on the
    // model).
    std::string sRazon;
    std::string sNumControl;
    // NORDEN of the row of the list of sent returns being opened ("" otherwise).
    std::string sNorden;

    // ---- Flag texts of the identification answers that the model does not hold
    // (sAgraria, sExonerado, sConvEstab and sDomiciliado are the model's).
    std::string sRectifica;
    std::string sIngAnual;
    std::string sUbicAmazonia;
    std::string sLeyAmazonia;
    std::string sZona;
    std::string sDomFiscal;
    // The flag text of a flag box (802-805, 807-811, 860); nullptr for any other number.
    std::string *flag(int casilla);

    // Index of the tab last entered; the pages keep it up to date.
    int iTabActual = 0;
    // Set when the load leaves only Salir usable: Enter presses CmdCancelar.
    bool bCancelarPorDefecto = false;

    // ---- Lists the screen shows (item texts as the original builds them).
    std::vector<std::string> CmbRucItems;
    std::vector<std::string> CmbZonaItems;
    std::vector<std::string> cboTipDocRepLegalItems;
    std::vector<ListaValores> ListasGrillas;
    std::vector<EnlaceGrilla> EnlacesGrillas;

    // ---- What the screen plugs in.
    // Click handling owned by the pages, run after the engine selected an option element,
    // a CmbZona item or a cboTipDocRepLegal item from code (the flag text and box 209 are
    // already set).
    std::function<void(const std::string &control, int index)> Click;
    // Fills cboTipDocRepLegal (pCargaComboTipoDocCorto, column 82, a leading blank item) and
    // returns its items. Without it the list stays empty.
    std::function<std::vector<std::string>()> CargaComboTipoDocRepLegal;
    // Binds a data control and its grid to a working copy.
    std::function<void(const EnlaceGrilla &)> EnlazaGrilla;
    // Refreshes dtaPerdidaTributaria after the save removed the prior-year losses.
    std::function<void()> RefrescaPerdidas;
    // Shows every page as a form just opened shows it: each strip on its first page, the
    // balance sheet's upper halves, the help lines blank.
    std::function<void()> VistaInicial;
    // The completeness check; without it the engine runs the consistency rules itself.
    std::function<bool()> DeclaracionCompleta;
    // Writes the main window's status bar: RUC, name, period and form. Without it the
    // status bar is left as it is.
    std::function<void(const std::string &ruc, const std::string &razon,
                       const std::string &periodo, const std::string &formulario)>
        BarraEstado;

    // ---- Opening (Load and Activate of the form).
    // False when the opening failed (reported) or the user may not reach the taxpayer: the
    // screen closes the form.
    bool Form_Load();
    void Form_Activate();

    void pCargaComboRuc();
    void pCargaComboZona();
    void pCargaIdent(int iAccion);
    // Empties the working copies and loads the open return's rows into them.
    void pCargaTemporales(const std::string &ruc);
    // The first working copy the database lacks; "" when it has them all.
    std::string fTablaDeTrabajoFaltante() const;
    void pCargaListasGrillas();

    // ---- Boxes and their stored rows.
    bool CargaCasillas();
    void MuestraCasilla(const std::string &casilla, const std::string &valor);
    bool GrabarCasilla(const std::string &casilla, const std::string &valor,
                       const std::string &docIdD, const std::string &periodo);

    // ---- Handlers that carry the loading of a taxpayer's boxes.
    // Change of TxtRazon: loads the stored boxes, or empties the box list without any; a new
    // return's is always emptied.
    void TxtRazon_Change();
    // Click of the taxpayer list (new returns): item `index` of CmbRucItems. An accepted
    // taxpayer other than the one the typing belongs to starts the return afresh; that one
    // again, or a refused one, changes nothing of the return.
    void CmbRuc_Click(int index);

    // ---- Grabar.
    ResultadoGrabar CmdGrabar_Click();

    // True when the configured user may read and write the taxpayer's returns.
    bool fAccesoContribuyente(const std::string &ruc) const;
    // "1", "0" or "" as option 1, option 0 or neither of a pair is selected.
    std::string fValorOpcion(const char *opcion) const;

private:
    dao::Database &db() const;
    std::string rucGrabar() const;
    // Selects an option element as a click would: the flag text, then the pages' handling.
    void seleccionaOpcion(const char *opcion, int index);
    void seleccionaCombo(const char *combo, const std::vector<std::string> &items, int index);
    void soloLectura();
    // Both Amazon-region questions answered "No" with their handling.
    void amazoniaNo();
    // The identification and complementary fields, answers and payment data as the form
    // opens a new return.
    void vaciaIdentificacion();
    // Every box as the form opens a return without stored boxes.
    void vaciaCasillas();
    void precioDiciembre();

    // Grabar, in its steps.
    bool chequeos(const std::string &ruc);
    bool rechaza(const char *mensaje, int pagina, const char *control, int indice);
    bool rucValido(const std::string &texto) const;
    bool completa();
    void grabaCabecera(const std::string &ruc);
    void borraCasillas(const std::string &ruc);
    void grabaCasillas(const std::string &ruc);
    void grabaCodificadas(const std::string &ruc, bool sinAmazonia);
    void borraPerdidas(const std::string &ruc);
    // The factor of each payment in TMPACTA, which the save then stores.
    void grabaPagos();
    // A stored box that differs from its stored detail is shown, and then saved, as the
    // detail's total, with the boxes that depend on it; so are the payment totals, computed
    // before from their monthly rows.
    void cuadraDetalle();
    void limpiaAmazonia();
    // The closing messages of a stored save; `despues`, a failure that came after the
    // commit, is told last.
    void mensajesFinales(std::exception_ptr despues);
    ResultadoGrabar registraNumeroOrden(const std::string &ruc);

    boxcalc::Frm863Model &m_form;
    std::unique_ptr<consistency::Frm863Consist> m_consist;
};

} // namespace loadsave
