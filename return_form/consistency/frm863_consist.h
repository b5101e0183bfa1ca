#pragma once
// The consistency checks of the return form Frm863, headless. One set of rules run three
// ways: the Validar run that writes gsSysPath & "Mens.txt" (one line per failing rule), the
// silent DeclaracionCompleta that the save calls (False at the first failing rule), and the
// page gate ValidaContForm1 before the identification page is left; plus the interactive
// identity checks that end the Validar run.
//
// Where a check brings a page to the front or moves the focus it does so on the model (pages
// before its message, focus after it) and also hands the target back, so a screen that does
// not listen to the model can apply it. A target that is disabled or lies on a tab that is
// not shown is not focused; the message and the page still show.

#include "return_form/box_calc/frm863_model.h"

#include "platform/dao/dao.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace consistency {

// Where a failed check took the user.
struct Destino {
    int pagina = -1;    // page of SSTab1 brought to the front; -1 none
    std::string subTab; // "SSTab2" or "SSTab4" when one of its tabs was chosen
    int subPagina = -1;
    std::string control;   // control that should get the focus ("TxtValor" for a box)
    int indice = -1;       // box number or array index; -1 none
    bool enfocado = false; // the focus was given (the control can take it)
};

// How a click of CmdValidar ended.
enum class FinValidar {
    SinContribuyente,   // no taxpayer chosen for a new return
    ArchivoNoGrabado,   // Mens.txt could not be written (reported, run stopped)
    ChequeoFallido,     // an interactive identity check failed
    CanceladoImporte,   // Cancel in a note on the amount to pay
    DeclaracionExiste,  // a new return whose taxpayer already has one
    PagoCheque,         // bank or cheque number missing or zero
    ConInconsistencias, // the list was shown (or passed over in state 3)
    SinInconsistencias, // the "no inconsistencies" message was shown
};

struct ResultadoValidar {
    FinValidar fin = FinValidar::SinInconsistencias;
    Destino destino;
    bool mostroConsist = false;      // FrmConsist was shown
    bool gotFocusCasilla180 = false; // the screen runs box 180's entry behaviour (Cancel)
    bool cerrarFormulario = false;   // state 3 and no inconsistencies: unload Frm863
};

// Texts shown by the Validar button and the checks that other screens share.
inline constexpr const char *kMsgSinContribuyente = "Debe seleccionar un Contribuyente.";
inline constexpr const char *kMsgDeclaracionExiste
    = "La declaración que desea registrar ya existe, elija la opción modificar declaración o "
      "elija otro contribuyente.";
inline constexpr const char *kMsgSinInconsistencias
    = "La información de la declaración no presenta inconsistencias.";
inline constexpr const char *kArchivoInconsistencias = "Mens.txt";

class Frm863Consist {
public:
    explicit Frm863Consist(boxcalc::Frm863Model &form);

    // ---- The three runs.
    // Click of CmdValidar: the whole Validar run with its closing checks.
    ResultadoValidar CmdValidar_Click();
    // Rules into Mens.txt, then the identity checks. False when no taxpayer is chosen, the
    // file could not be written or an identity check failed.
    bool ValidaConsistencia();
    // Silent: True when every rule holds; shows nothing, writes no file.
    bool DeclaracionCompleta();
    // Page gate of the identification page: False after its message.
    bool ValidaContForm1();

    // ---- Pieces, public for the screen and for tests.
    // The rules in the order of the Validar run; each failing rule's line, in order.
    // Sets giInconsistencia and gsMensaje as the run does; writes nothing.
    std::vector<std::string> ReglasValidar();
    // The interactive identity checks, stopping at the first failure.
    bool ChequeosIdentidad();
    // ValidaPeriodo on the text of MkePeriodo.
    bool ValidaPeriodo() const;
    bool ValidaParCasillas(int primera, int segunda, bool conMensaje);
    bool ValidaCasillasAlternas(int primera, int segunda, bool conMensaje, int tercera);
    // The UIT in force for the tax year into sUIT ("" when PARAM 404 has none).
    void pObtieneUIT();
    // Vehicles allowed by the net income of box 876 (1 to 5), with sUIT refreshed.
    int VehiculosPermitidos();

    // Where the last failed interactive check or gate step took the user.
    const Destino &ultimoDestino() const { return m_destino; }

    // ---- State of the runs.
    int giInconsistencia = 0;
    std::string gsMensaje;
    std::string sUIT;

    // ---- What the screen plugs in.
    // Shows FrmConsist modally; it reads gsArchivo and sets gsAcepta to "A" on Aceptar.
    // Without a screen the list counts as accepted at once.
    std::function<void()> FrmConsist;
    // Binds the prior-year losses list (dtaPerdidaTributaria) to the query the rule ran.
    std::function<void(const std::string &sql, const dao::Params &params)> enlazaPerdidas;

private:
    struct Corrida;

    bool identificacion(Corrida &r);
    bool estadosFinancierosValidar(Corrida &r);
    bool estadosFinancierosCompleta(Corrida &r);
    bool complementariaValidar(Corrida &r);
    bool complementariaCompleta(Corrida &r);

    // Conditions shared by the runs.
    bool falla150(std::string *linea) const;
    bool vacios(const std::vector<int> &casillas, bool recortado) const;
    bool regimenEspecial() const;
    bool sinPerdidas();
    int filasVehiculos() const;
    bool fechaAgrariaInvalida() const;

    // Shows a critical message after bringing its page to the front, then focuses.
    bool rechaza(const std::string &mensaje, Destino destino);
    bool enfocable(const std::string &control, int indice) const;

    std::string texto(int casilla) const;
    bool vacio(int casilla) const;      // trimmed
    bool vacioCrudo(int casilla) const; // untrimmed
    double monto(int casilla) const;
    bool opcion(const char *nombre, int indice) const;
    bool sinRespuesta(const char *nombre) const;
    std::string control(const char *nombre) const;
    std::string mkePeriodo() const;

    boxcalc::Frm863Model &m_form;
    Destino m_destino;
    FinValidar m_finConsistencia = FinValidar::ChequeoFallido;
    std::string m_ruc; // the return's RUC, taken once at the start of a run
};

} // namespace consistency
