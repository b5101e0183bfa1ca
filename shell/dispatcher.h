#pragma once
// ModObjetos: the screen dispatcher fAbreAnexo and its sibling openers (the return form, the
// print chooser, the report viewer), plus the box look-up fValorCasillaBD.
//
// The screens live in libraries that link the shell, so the shell cannot name them. Each
// screen library registers a factory under its key instead, and the program's main wires
// those registrations once, before the main window is created (the main window enables its
// menus by what is registered then):
//
//     // assistants/registro.cpp
//     void pRegistraAsistentes()
//     {
//         pRegistraAnexo("frmAnexo103", [] { return std::make_unique<FrmAnexo103>(); });
//         ...
//     }
//     // shell/main.cpp: pRegistraAsistentes(); ... pRegistraListas(); then Main(...)
//
// A dispatched screen derives from PantallaAnexo (or holds one in a small adapter): the
// dispatcher sets the public members of the context, then the members of the key's table
// by name through setMiembro, shows it with ShowModal and, once it has closed, reads its
// result (dTotal, or the texts named in TextoResultado) and drops it. Each call gets a
// fresh instance. A screen may itself call fAbreAnexo while it is showing.
//
// Keys, compared exactly (letter case included), and what each screen receives from aDatos:
//   "frmAnexo103" "frmAnexo105" "frmanexo126" "frmanexo131" (box 128) "frmanexo317A"
//   "frmanexo328B"      box assistants; no aDatos; result dTotal. "frmAnexo105" gets no
//                       sCasilla481 / sCasilla483.
//   "frasiscasillasef"      sCasilla, sTitulo; result TextoResultado("TxtTotalImp")
//   "frasiscasillasefing"   sCasilla, sTipoDoc, sNumDoc
//   "frasiscasillasefimp"   sCasilla (only sRuc of the context)
//   "frmRetDistribucionUtil" sTipoDoc, sNumDoc, sFecDist, sFecPago
//   "frmImportarU41"        none (only sRuc of the context)
//   "frmNoDomic"            none (its row travels in app_state().gsAnexo...)
//   "frmAsistGastosSujRet"  sTipoDoc, sNumeroDoc; result TextoResultado("lblTotBase") and
//                           TextoResultado("lblTotMtoRet"), each padded to 30
//   "frmGastosNoDomDet"     sTipoDoc, sNumeroDoc, sCodServ
//   "frmInverExtranjero"    sEmpresa, sPais, sVinculo, sOperacion
//   "frmFideicomiso"        sTipoDocFide, sNroDocFide, sTipoEmpFidu, sRazonFidu,
//                           sTipoDocBen, sNroDocBen, sCodPatFide
//   "frmDetVehiculos"       sCategoria, sPlaca
//
// Texts are UTF-8. The openers trap no errors: what a screen raises reaches the caller.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The public members every dispatched screen has, and what it hands back.
class PantallaAnexo {
public:
    virtual ~PantallaAnexo() = default;

    // Set by the dispatcher before ShowModal (members the key's screen does not take keep
    // their defaults).
    std::string sRuc;
    int iAccion = 0;
    std::string sCasilla481;
    std::string sCasilla483;
    bool bHistorico = false;
    std::string sCorrel;

    // The box assistants' total, read after the screen closed: the assistant sets it when
    // the user accepts; closing otherwise leaves it as it was.
    double dTotal = 0;

    // One member taken from aDatos, named as in the key table above ("sCasilla", ...).
    // Called in table order, after the context members and before ShowModal.
    virtual void setMiembro(std::string_view sNombre, const std::string &sValor)
    {
        (void)sNombre;
        (void)sValor;
    }
    // Shows the screen modally; returns once it has closed.
    virtual void ShowModal() = 0;
    // A text the caller reads back after closing, by the control's name ("TxtTotalImp",
    // "lblTotBase", "lblTotMtoRet"); "" for any other.
    virtual std::string TextoResultado(std::string_view sControl) const
    {
        (void)sControl;
        return {};
    }
};

using FabricaAnexo = std::function<std::unique_ptr<PantallaAnexo>()>;

// Registers the factory of a key of the table. Returns false, registering nothing, for a
// key that is not in the table. A second registration of a key replaces the first.
bool pRegistraAnexo(const std::string &sClave, FabricaAnexo fabrica);
bool fAnexoRegistrado(const std::string &sClave);

// The dispatcher's result: Empty, the assistants' Double or a text.
using ResultadoAnexo = std::variant<std::monostate, double, std::string>;
// The result as the callers convert it to text: "" for Empty, a Double as plain digits
// (a fraction with "." as decimal point).
std::string fTextoResultado(const ResultadoAnexo &resultado);

// Opens the screen of `sClave` modally with the context and the key members from aDatos
// (element i for the i-th member of the key's table) and returns its result. A key outside
// the table opens nothing and returns Empty. A key of the table whose screen is not
// registered says so in a message and returns Empty. Raises std::out_of_range, before any
// screen is created, when aDatos holds fewer elements than the screen takes.
ResultadoAnexo fAbreAnexo(const std::string &sRuc, int iAccion, const std::string &sClave,
                          const std::string &sCasilla481, const std::string &sCasilla483,
                          bool bHistorico, const std::string &sCorrel,
                          const std::vector<std::string> &aDatos);

// The return form's public members, as pAbreDeclaracion sets them.
struct DatosDeclaracion {
    int iAccion = 0; // 0 new, 1 an existing or sent return
    std::string sRuc;
    std::string sRazon;
    bool bHistorico = false; // a sent return
    std::string sCorrel;
    std::string sNumControl;
    // The first part of the order number as the list of sent returns shows it on the row
    // being opened (NORDEN); "" otherwise.
    std::string sNorden;
};
// Creates the return form, sets its members from `datos`, shows it modally and releases it.
using AbridorDeclaracion = std::function<void(const DatosDeclaracion &datos)>;
void pRegistraDeclaracion(AbridorDeclaracion abridor);

// Opens the return form: `iAccion` 0 with no values (a new return), or 1 with RUC, name,
// "True"/"False" (a sent return) and, for a sent return only, CORREL and control number.
// `sNorden` is handed on as DatosDeclaracion::sNorden. Unregistered: a message, nothing
// opened. Raises std::out_of_range when aDatos lacks an element it reads.
void pAbreDeclaracion(int iAccion, const std::vector<std::string> &aDatos,
                      const std::string &sNorden = {});

// Creates the print chooser, sets its bHistorico, shows it modally and releases it.
using AbridorTipoImpresion = std::function<void(bool bHistorico)>;
void pRegistraTipoImpresion(AbridorTipoImpresion abridor);
void pAbreTipoImpresion(bool bHistorico);

// The viewer's public members.
class PantallaPreview {
public:
    virtual ~PantallaPreview() = default;
    std::string sRut; // report file name, without its folder
    // Shows the report on screen, modally.
    virtual void ShowModal() = 0;
    // Prints the report at once without showing the viewer.
    virtual void pDesencripta(const std::string &sNombreArchivo, const std::string &sTipo) = 0;
};
using FabricaPreview = std::function<std::unique_ptr<PantallaPreview>()>;
void pRegistraPreview(FabricaPreview fabrica);

// Exactly "Vprevia" previews modally; any other kind prints without showing the viewer.
void pAbrePreview(const std::string &sNombreArchivo, const std::string &sTipo);

// The stored i_valor of box `sCasilla` ("126") of a return (DET), or of the sent copy
// `sCorrel` (HDET); "0" when the row is missing. Raises dao::DaoError on a database failure.
std::string fValorCasillaBD(const std::string &sCasilla, const std::string &sRuc,
                            const std::string &sPeriodo, const std::string &sFormulario,
                            bool bHistorico, const std::string &sCorrel);

// Registers the lists of returns and the openers above with the main window's menus. Call
// once, after the screen libraries registered and before the main window is created.
void pRegistraListas();
