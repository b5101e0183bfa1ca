/*
 * The dispatcher keeps its registries in function-local statics. A fixed key table says which
 * context and aDatos members each screen takes and what it returns, a factory map is filled by
 * pRegistraAnexo, and single slots hold the return form, print chooser and report viewer openers.
 * fAbreAnexo looks up the key, checks aDatos, builds a fresh screen, fills it, shows it modally
 * and converts the chosen result. An empty slot or factory makes its opener show a not-available
 * message instead of opening anything.
 */
#include "shell/dispatcher.h"

#include "platform/dao/dao.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/mdifrm.h"
#include "shell/mensajes.h"

#include <cctype>
#include <map>
#include <stdexcept>

namespace {

// Which context members a screen takes and what the dispatcher reads back.
enum class Contexto { Completo, SinCasillas, SoloRuc };
// Vacio yields an empty string, Total the screen's dTotal, TotalImp one control text, and
// TotalesServicios two padded control texts joined.
enum class Resultado { Vacio, Total, TotalImp, TotalesServicios };

struct Clave {
    Contexto contexto;
    std::vector<const char *> miembros; // taken from aDatos, element 0 first
    Resultado resultado;
};

const std::map<std::string, Clave> &claves()
{
    // Keys match exactly, case included, so "frmAnexo126" would not find "frmanexo126"; the order
    // of each member list is the order in which aDatos is read.
    static const std::map<std::string, Clave> tabla = {
        {"frmAnexo103", {Contexto::Completo, {}, Resultado::Total}},
        {"frmAnexo105", {Contexto::SinCasillas, {}, Resultado::Total}},
        {"frmanexo126", {Contexto::Completo, {}, Resultado::Total}},
        {"frmanexo131", {Contexto::Completo, {}, Resultado::Total}},
        {"frmanexo317A", {Contexto::Completo, {}, Resultado::Total}},
        {"frmanexo328B", {Contexto::Completo, {}, Resultado::Total}},
        {"frasiscasillasef",
         {Contexto::SinCasillas, {"sCasilla", "sTitulo"}, Resultado::TotalImp}},
        {"frasiscasillasefing",
         {Contexto::SinCasillas, {"sCasilla", "sTipoDoc", "sNumDoc"}, Resultado::Vacio}},
        {"frasiscasillasefimp", {Contexto::SoloRuc, {"sCasilla"}, Resultado::Vacio}},
        {"frmRetDistribucionUtil",
         {Contexto::SinCasillas,
          {"sTipoDoc", "sNumDoc", "sFecDist", "sFecPago"},
          Resultado::Vacio}},
        {"frmImportarU41", {Contexto::SoloRuc, {}, Resultado::Vacio}},
        {"frmNoDomic", {Contexto::SinCasillas, {}, Resultado::Vacio}},
        {"frmAsistGastosSujRet",
         {Contexto::SinCasillas, {"sTipoDoc", "sNumeroDoc"}, Resultado::TotalesServicios}},
        {"frmGastosNoDomDet",
         {Contexto::SinCasillas, {"sTipoDoc", "sNumeroDoc", "sCodServ"}, Resultado::Vacio}},
        {"frmInverExtranjero",
         {Contexto::SinCasillas,
          {"sEmpresa", "sPais", "sVinculo", "sOperacion"},
          Resultado::Vacio}},
        {"frmFideicomiso",
         {Contexto::SinCasillas,
          {"sTipoDocFide", "sNroDocFide", "sTipoEmpFidu", "sRazonFidu", "sTipoDocBen",
           "sNroDocBen", "sCodPatFide"},
          Resultado::Vacio}},
        {"frmDetVehiculos", {Contexto::SinCasillas, {"sCategoria", "sPlaca"}, Resultado::Vacio}},
    };
    return tabla;
}

std::map<std::string, FabricaAnexo> &fabricas()
{
    // Only table keys are stored here because pRegistraAnexo refuses others; an entry may still
    // hold an empty function.
    static std::map<std::string, FabricaAnexo> registro;
    return registro;
}

AbridorDeclaracion &abridorDeclaracion()
{
    // Each opener slot starts empty, and its pAbre function shows the not-available message until
    // a registration fills it.
    static AbridorDeclaracion abridor;
    return abridor;
}

AbridorTipoImpresion &abridorTipoImpresion()
{
    static AbridorTipoImpresion abridor;
    return abridor;
}

FabricaPreview &fabricaPreview()
{
    static FabricaPreview fabrica;
    return fabrica;
}

void pNoDisponible(const std::string &sPantalla)
{
    msg::show("La pantalla " + sPantalla + " no está disponible en esta instalación.",
              msg::Buttons::Ok, msg::Icon::Exclamation, mensajes::kTituloModulo);
}

// A bounds-checked read that raises out_of_range with a fixed text instead of indexing past the
// vector.
const std::string &elemento(const std::vector<std::string> &aDatos, size_t i)
{
    if (i >= aDatos.size())
        throw std::out_of_range("Subíndice fuera del intervalo");
    return aDatos[i];
}

// CBool of a text: "True" / "False" in any case, or a number (0 is False).
bool fBooleano(const std::string &sValor)
{
    // Lower-casing only decides the words true and false, so "TRUE" gives true; the number test
    // uses the original text.
    std::string s;
    for (char c : sValor)
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true")
        return true;
    if (s == "false" || !numfmt::IsNumeric(sValor))
        return false;
    return numfmt::Val(sValor) != 0;
}

} // namespace

bool pRegistraAnexo(const std::string &sClave, FabricaAnexo fabrica)
{
    // Refusing keys outside the table means every stored factory has a Clave entry, which
    // fAbreAnexo relies on.
    if (!claves().count(sClave))
        return false;
    fabricas()[sClave] = std::move(fabrica);
    return true;
}

bool fAnexoRegistrado(const std::string &sClave)
{
    const auto it = fabricas().find(sClave);
    // A missing entry and an empty std::function both count as not registered.
    return it != fabricas().end() && bool(it->second);
}

std::string fTextoResultado(const ResultadoAnexo &resultado)
{
    if (const double *d = std::get_if<double>(&resultado))
        return numfmt::NumberText(*d);
    if (const std::string *s = std::get_if<std::string>(&resultado))
        return *s;
    return {};
}

ResultadoAnexo fAbreAnexo(const std::string &sRuc, int iAccion, const std::string &sClave,
                          const std::string &sCasilla481, const std::string &sCasilla483,
                          bool bHistorico, const std::string &sCorrel,
                          const std::vector<std::string> &aDatos)
{
    const auto it = claves().find(sClave);
    if (it == claves().end())
        return {};
    const Clave &clave = it->second;
    // Asking for the last member's index when aDatos is too short raises before any message or
    // screen; for example, frmDetVehiculos with one element asks for index 1. Once this passes,
    // the loop below can index aDatos directly.
    if (aDatos.size() < clave.miembros.size())
        elemento(aDatos, clave.miembros.size() - 1); // raises before anything is shown
    // An unknown key has already returned Empty silently; only a known but unregistered key
    // reaches this message.
    if (!fAnexoRegistrado(sClave)) {
        pNoDisponible(sClave);
        return {};
    }

    // operator[] inserts nothing here because the key was just found; each call builds a new
    // screen, so a nested fAbreAnexo gets its own instance.
    std::unique_ptr<PantallaAnexo> pantalla = fabricas()[sClave]();
    if (!pantalla) {
        pNoDisponible(sClave);
        return {};
    }
    pantalla->sRuc = sRuc;
    // SoloRuc screens receive only sRuc; SinCasillas screens also get the action, history flag and
    // CORREL, and only Completo screens get the two box values.
    if (clave.contexto != Contexto::SoloRuc) {
        pantalla->iAccion = iAccion;
        if (clave.contexto == Contexto::Completo) {
            pantalla->sCasilla481 = sCasilla481;
            pantalla->sCasilla483 = sCasilla483;
        }
        pantalla->bHistorico = bHistorico;
        pantalla->sCorrel = sCorrel;
    }
    for (size_t i = 0; i < clave.miembros.size(); ++i)
        pantalla->setMiembro(clave.miembros[i], aDatos[i]);

    // This blocks until the screen closes; the result is read afterwards, and the unique_ptr
    // releases the screen on return.
    pantalla->ShowModal();

    switch (clave.resultado) {
    // Unless the screen set dTotal, the default 0 comes back as a Double, not Empty.
    case Resultado::Total: return pantalla->dTotal;
    case Resultado::TotalImp: return pantalla->TextoResultado("TxtTotalImp");
    case Resultado::TotalesServicios: {
        const Utilitarios &u = app_state().gUtilitarios;
        // Each text is padded to 30 by RellenaDerecha and the two are concatenated, lblTotBase
        // first.
        return u.RellenaDerecha(pantalla->TextoResultado("lblTotBase"), 30)
               + u.RellenaDerecha(pantalla->TextoResultado("lblTotMtoRet"), 30);
    }
    case Resultado::Vacio: break;
    }
    // Vacio returns an empty std::string rather than the monostate; fTextoResultado gives "" for
    // both.
    return std::string();
}

void pRegistraDeclaracion(AbridorDeclaracion abridor)
{
    // An empty opener leaves the menu callback empty too; a non-empty one routes the menu's action
    // code to pAbreDeclaracion with no values.
    MDIFrm::Abridor menu;
    if (abridor)
        menu = [](int iAccion) { pAbreDeclaracion(iAccion, {}); };
    abridorDeclaracion() = std::move(abridor);
    MDIFrm::setAbridor(MDIFrm::Pantalla::Declaracion, std::move(menu));
}

void pAbreDeclaracion(int iAccion, const std::vector<std::string> &aDatos,
                      const std::string &sNorden)
{
    DatosDeclaracion datos;
    datos.iAccion = iAccion;
    // Only action 1 reads aDatos: elements 0 to 2 always, 3 and 4 only when element 2 reads as
    // true, and sNorden is kept only for a sent return.
    if (iAccion == 1) {
        datos.sRuc = elemento(aDatos, 0);
        datos.sRazon = elemento(aDatos, 1);
        datos.bHistorico = fBooleano(elemento(aDatos, 2));
        if (datos.bHistorico) {
            datos.sCorrel = elemento(aDatos, 3);
            datos.sNumControl = elemento(aDatos, 4);
            datos.sNorden = sNorden;
        }
    }
    // aDatos is read before this check, so a short aDatos raises even when no form is registered.
    if (!abridorDeclaracion()) {
        pNoDisponible("de la declaración");
        return;
    }
    abridorDeclaracion()(datos);
}

void pRegistraTipoImpresion(AbridorTipoImpresion abridor)
{
    MDIFrm::Abridor menu;
    // The menu hands an int, which becomes the flag by comparison with 0.
    if (abridor)
        menu = [](int bHistorico) { pAbreTipoImpresion(bHistorico != 0); };
    abridorTipoImpresion() = std::move(abridor);
    MDIFrm::setAbridor(MDIFrm::Pantalla::TipoImpresion, std::move(menu));
}

void pAbreTipoImpresion(bool bHistorico)
{
    if (!abridorTipoImpresion()) {
        pNoDisponible("de impresión");
        return;
    }
    abridorTipoImpresion()(bHistorico);
}

void pRegistraPreview(FabricaPreview fabrica)
{
    // An empty factory clears the slot, so pAbrePreview then shows the not-available message.
    fabricaPreview() = std::move(fabrica);
}

void pAbrePreview(const std::string &sNombreArchivo, const std::string &sTipo)
{
    std::unique_ptr<PantallaPreview> frmPreview;
    // An empty factory and a factory that returns null both end in the not-available message.
    if (fabricaPreview())
        frmPreview = fabricaPreview()();
    if (!frmPreview) {
        pNoDisponible("del reporte");
        return;
    }
    frmPreview->sRut = sNombreArchivo;
    // Only the exact text "Vprevia" previews; "vprevia" or any other kind goes to pDesencripta,
    // which receives that kind.
    if (sTipo == "Vprevia")
        frmPreview->ShowModal();
    else
        frmPreview->pDesencripta(sNombreArchivo, sTipo);
}

std::string fValorCasillaBD(const std::string &sCasilla, const std::string &sRuc,
                            const std::string &sPeriodo, const std::string &sFormulario,
                            bool bHistorico, const std::string &sCorrel)
{
    // gdbBase is read directly, not through baseDatos, so the database must already be open; error
    // 91 is not raised here.
    dao::Database &db = *app_state().gdbBase;
    std::unique_ptr<dao::Recordset> rs;
    if (!bHistorico) {
        // TIP_DOC_D is fixed at 6 and every other value is bound; the sent-copy branch adds CORREL
        // to pick one copy in HDET.
        rs = db.OpenRecordset("SELECT i_valor FROM DET WHERE DOC_ID_D=? AND TIP_DOC_D=6"
                              " AND PERIODO=? AND FORMULARIO=? AND CASILLA=?",
                              {dao::Value(sRuc), dao::Value(sPeriodo), dao::Value(sFormulario),
                               dao::Value(sCasilla)});
    } else {
        rs = db.OpenRecordset("SELECT i_valor FROM HDET WHERE DOC_ID_D=? AND TIP_DOC_D=6"
                              " AND PERIODO=? AND FORMULARIO=? AND CORREL=? AND CASILLA=?",
                              {dao::Value(sRuc), dao::Value(sPeriodo), dao::Value(sFormulario),
                               dao::Value(sCorrel), dao::Value(sCasilla)});
    }
    // A missing row gives the text "0"; otherwise field 0, the only column selected, is returned
    // as text.
    std::string valor = "0";
    if (!rs->EOF_())
        valor = rs->field(0).toString();
    rs->Close();
    return valor;
}
