/*
 * Checks a return form for consistency in three groups (identification, financial statements and
 * tax, complementary information), either collecting every failing line for the Validar button or
 * answering silently whether the return is complete. Frm863Consist reads boxes and controls
 * through the form model it holds by reference. Corrida decides, per run, whether a failure is
 * recorded in gsMensaje, giInconsistencia and a line list, or stops the run. CmdValidar_Click
 * drives ValidaConsistencia, which writes the collected lines to the inconsistencies file and runs
 * the interactive identity checks, then applies the amount-to-pay notes, the cheque rules and the
 * consistency window. Rejections go through rechaza, which moves tabs, shows the message, focuses
 * the control when it can be reached and records the target in m_destino. Some rules query the
 * application database, keyed by m_ruc, which each run sets from the form before any rule reads
 * it.
 */
#include "return_form/consistency/frm863_consist.h"

#include "db/names.h"
#include "platform/format/text.h"
#include "return_form/consistency/valida_periodo.h"

#include "platform/dao/file_layer.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"
#include "shell/mensajes.h"
#include "platform/log/log.h"
#include "db/sql_text.h"

#include <cmath>

namespace consistency {

namespace {

using boxcalc::ctl::CmdCancelar;
using boxcalc::ctl::CmdZona1;
using boxcalc::ctl::Frame19;
using boxcalc::ctl::Frame21;
using boxcalc::ctl::MkePeriodo;
using boxcalc::ctl::OptAgraria;
using boxcalc::ctl::OptConvEstab;
using boxcalc::ctl::OptDomFiscal;
using boxcalc::ctl::OptDomiciliado;
using boxcalc::ctl::OptLeyAmazonia;
using boxcalc::ctl::OptRectifica;
using boxcalc::ctl::OptTipoCont;
using boxcalc::ctl::OptUbicAmazonia;
using boxcalc::ctl::OptZona;
using boxcalc::ctl::SSTab1;
using boxcalc::ctl::SSTab2;
using boxcalc::ctl::SSTab4;
using boxcalc::ctl::TxtActFijAmazonia;
using boxcalc::ctl::TxtAsiento;
using boxcalc::ctl::TxtBaseLegal;
using boxcalc::ctl::TxtFicha;
using boxcalc::ctl::TxtFolio;
using boxcalc::ctl::TxtNumOrdenF2119;
using boxcalc::ctl::TxtNumOrdenF2305;
using boxcalc::ctl::TxtOfReg;
using boxcalc::ctl::TxtTelefono;
using boxcalc::ctl::TxtUbigeo;
using boxcalc::ctl::TxtValor;

// Prefixes for the message lines: each names the page and section where the failing data lies, and
// the rule's own text is appended to it.
const char *const kIdGen = "Identificación-Datos Generales : ";
const char *const kIdExo = "Identificación-Exoneración, Convenios, Otros : ";
const char *const kIdAmz = "Identificación-Régimen de la Amazonía y Frontera : ";
const char *const kEfPasivo = "Estados Financieros-Pasivo y Patrimonio : ";
const char *const kInfCom = "Información Complementaria : ";
const char *const kInfAmz = "Información Complementaria-Inversión en la Amazonía : ";

// Expands inclusive ranges in the order given, adding the offset to each number. For example,
// {{300, 302}, {310, 311}} with offset 100 gives 400, 401, 402, 410, 411. An inverted range such
// as {5, 3} adds nothing.
std::vector<int> rango(std::initializer_list<std::pair<int, int>> tramos, int desplazamiento = 0)
{
    std::vector<int> v;
    for (const auto &[desde, hasta] : tramos) {
        for (int n = desde; n <= hasta; ++n)
            v.push_back(n + desplazamiento);
    }
    return v;
}

// The box lists are function-local statics, built once on first use and shared by both runs. Each
// adjusted list is its historic list shifted by 100, so 300 pairs with 400 and 341 pairs with 441.
const std::vector<int> &activoHistorico()
{
    static const std::vector<int> v = rango({{300, 308}, {310, 311}, {313, 317}, {325, 329}});
    return v;
}
const std::vector<int> &activoAjustado()
{
    static const std::vector<int> v = rango({{300, 308}, {310, 311}, {313, 317}, {325, 329}}, 100);
    return v;
}
const std::vector<int> &pasivoHistorico()
{
    static const std::vector<int> v = rango({{331, 333}, {335, 341}});
    return v;
}
const std::vector<int> &pasivoAjustado()
{
    static const std::vector<int> v = rango({{331, 333}, {335, 341}}, 100);
    return v;
}
const std::vector<int> &patrimonioHistorico()
{
    static const std::vector<int> v = rango({{344, 350}, {352, 355}});
    return v;
}
const std::vector<int> &patrimonioAjustado()
{
    static const std::vector<int> v = rango({{344, 350}, {352, 355}}, 100);
    return v;
}
const std::vector<int> &estadoResultados()
{
    // The profit-and-loss boxes; the rules only ask whether all of them are empty.
    static const std::vector<int> v = {461, 462, 464, 468, 469, 472, 473, 475,
                                       476, 477, 478, 480, 481, 483, 486, 490};
    return v;
}

// Every historic balance-sheet line with its adjusted twin, 352 to 355 aside; 326 after 328.
const int kPares[][2] = {
    {300, 400}, {301, 401}, {302, 402}, {303, 403}, {304, 404}, {305, 405}, {306, 406}, {307, 407},
    {308, 408}, {310, 410}, {311, 411}, {313, 413}, {314, 414}, {315, 415}, {316, 416}, {317, 417},
    {325, 425}, {327, 427}, {328, 428}, {326, 426}, {329, 429}, {331, 431}, {332, 432}, {333, 433},
    {335, 435}, {336, 436}, {337, 437}, {338, 438}, {339, 439}, {340, 440}, {341, 441}, {344, 444},
    {345, 445}, {346, 446}, {347, 447}, {348, 448}, {349, 449}, {350, 450},
};

// Each row is {first, second, third}: when the first box holds text, exactly one of the other two
// must hold text. For example, with row {352, 452, 453}: if 352 is filled and both 452 and 453 are
// filled, the row fails; if neither is filled, it fails with the other message; if 352 is empty,
// the row passes whatever the others hold.
const int kAlternas[][3] = {
    {352, 452, 453}, {353, 453, 452}, {354, 454, 455}, {355, 455, 454},
    {452, 352, 353}, {453, 353, 352}, {454, 354, 355}, {455, 355, 354},
};

// Controls of the identification page and the tab of SSTab2 that holds them.
int tabIdentificacion(const std::string &control)
{
    // Only the identification controls are listed here; any other name yields -1, which enfocable
    // takes to mean the control needs no particular SSTab2 tab.
    static const std::pair<const char *, int> kTabs[] = {
        {TxtTelefono, 0},
        {boxcalc::ctl::CmbRuc, 0},
        {boxcalc::ctl::TxtNumRuc, 0},
        {MkePeriodo, 1},
        {TxtBaseLegal, 1},
        {TxtNumOrdenF2119, 1},
        {TxtNumOrdenF2305, 1},
        {TxtUbigeo, 2},
        {CmdZona1, 2},
        {TxtOfReg, 2},
        {TxtFicha, 2},
        {TxtFolio, 2},
        {TxtAsiento, 2},
        {TxtActFijAmazonia, 2},
    };
    for (const auto &[nombre, tab] : kTabs) {
        if (control == nombre)
            return tab;
    }
    return -1;
}

// A database failure of a check: logged, then shown under the SQL error title.
void muestraErrorSql(const dao::DaoError &e)
{
    rlog::databaseError("consistency", e.number(), e.description());
    msg::show("Error Número : " + std::to_string(e.number()) + "\n" + e.description(),
              msg::Buttons::Ok, msg::Icon::Critical, mensajes::kErrorSentenciaSql);
}

} // namespace

// One run of the rules: the Validar run collects every failing line and goes on, the silent
// check stops at the first.
struct Frm863Consist::Corrida {
    // The checker whose gsMensaje and giInconsistencia a Validar run updates.
    Frm863Consist &self;
    // When set, the first failure ends the run and nothing is recorded.
    bool silenciosa = false;
    std::vector<std::string> lineas;

    // True when the run must stop here.
    bool falla(std::string linea)
    {
        // In the silent run the rules return false on the first failure, because they combine the
        // check and the call as `cond && r.falla(...)`.
        if (silenciosa)
            return true;
        // The Validar run records the line, keeps the last one in gsMensaje and returns false, so
        // the rule goes on to its next check.
        self.gsMensaje = linea;
        lineas.push_back(std::move(linea));
        self.giInconsistencia = 1;
        return false;
    }
};

// Only a reference to the model is kept, so the form must outlive this checker.
Frm863Consist::Frm863Consist(boxcalc::Frm863Model &form) : m_form(form) {}

// ---------------------------------------------------------------------------------------
// Reading the form

std::string Frm863Consist::texto(int casilla) const
{
    return m_form.text(casilla);
}

bool Frm863Consist::vacio(int casilla) const
{
    // Trimmed test: a box holding only spaces counts as empty here, but not in vacioCrudo.
    return text::trim(m_form.text(casilla)).empty();
}

// Raw test: any character, even a space, makes the box count as filled. The pair and alternate
// rules and some activo checks use this one.
bool Frm863Consist::vacioCrudo(int casilla) const
{
    return m_form.text(casilla).empty();
}

double Frm863Consist::monto(int casilla) const
{
    return numfmt::BoxAmount(m_form.text(casilla));
}

bool Frm863Consist::opcion(const char *nombre, int indice) const
{
    return m_form.optionSelected(nombre, indice);
}

// Neither option 0 nor option 1 of the group is selected.
bool Frm863Consist::sinRespuesta(const char *nombre) const
{
    return !m_form.optionSelected(nombre, 0) && !m_form.optionSelected(nombre, 1);
}

std::string Frm863Consist::control(const char *nombre) const
{
    return m_form.controlText(nombre);
}

// A date box the screen never wrote shows its empty mask.
std::string Frm863Consist::mkePeriodo() const
{
    const std::string &t = m_form.controlText(MkePeriodo);
    // An empty control text is replaced by kFechaVacia, so callers can compare against the mask
    // alone.
    return t.empty() ? std::string(kFechaVacia) : t;
}

bool Frm863Consist::ValidaPeriodo() const
{
    return consistency::ValidaPeriodo(mkePeriodo());
}

// True only when every listed box is empty; an empty list gives true. recortado picks the trimmed
// test (vacio) or the raw one (vacioCrudo).
bool Frm863Consist::vacios(const std::vector<int> &casillas, bool recortado) const
{
    for (int n : casillas) {
        if (!(recortado ? vacio(n) : vacioCrudo(n)))
            return false;
    }
    return true;
}

bool Frm863Consist::regimenEspecial() const
{
    // Any one of the four answers puts the return under the special regime that forbids data in
    // boxes 348 and 448.
    return opcion(OptTipoCont, 1) || opcion(OptConvEstab, 1) || opcion(OptAgraria, 1)
           || opcion(OptDomiciliado, 0);
}

bool Frm863Consist::fechaAgrariaInvalida() const
{
    // Invalid when the date is still the empty mask, is not a date, or fails the period rule.
    const std::string t = mkePeriodo();
    return t == kFechaVacia || !EsFecha(t) || !consistency::ValidaPeriodo(t);
}

// ---------------------------------------------------------------------------------------
// Identification rules, the same in the Validar run and the silent check

bool Frm863Consist::identificacion(Corrida &r)
{
    // Phone rules, by length: 1 to 5 characters fails; 8 characters not starting with '9' fails; a
    // number starting with '9' shorter than 7 fails. For example, "12345" fails the first rule,
    // "81234567" the second, and "912345" (6 characters) the third.
    const std::string tel = control(TxtTelefono);
    const int lt = static_cast<int>(text::length(tel));
    if (lt >= 1 && lt <= 5
        && r.falla(std::string(kIdGen)
                   + "Ingrese su número de teléfono o un número de referencia"))
        return false;
    if (lt == 8 && tel[0] != '9'
        && r.falla(std::string(kIdGen)
                   + "El número ingresado debe ser de 7 digitos, o un celular de 8 o 7 "
                     "digitos"))
        return false;
    if (!tel.empty() && tel[0] == '9' && lt < 7
        && r.falla(std::string(kIdGen) + "El celular debe ser de 8 o 7 digitos"))
        return false;

    // The question counts as unanswered only while option 1 of the group is enabled; a disabled
    // group is not asked.
    if (sinRespuesta(OptAgraria) && m_form.controlEnabled(OptAgraria, 1)
        && r.falla(std::string(kIdExo) + "Indique si esta acogido o no a la ley de prom. agraria"))
        return false;
    if (opcion(OptAgraria, 1) && mkePeriodo() == kFechaVacia
        && r.falla(std::string(kIdExo)
                   + "Registre la fecha de presentación del formulario de acogimiento al "
                     "Sector Agrario"))
        return false;

    if (sinRespuesta(OptTipoCont) && m_form.controlEnabled(OptTipoCont, 1)
        && r.falla(std::string(kIdExo)
                   + "Indique si esta exonerado totalmente del impuesto a la renta."))
        return false;
    if (opcion(OptTipoCont, 1) && text::trim(control(TxtBaseLegal)).empty()
        && r.falla(std::string(kIdExo) + "Registre la base legal."))
        return false;
    const std::string f2119 = control(TxtNumOrdenF2119);
    // The order number must be exactly 8 characters when its box is enabled. The next check then
    // rejects an 8-character number whose value is 0, such as "00000000", whether or not the box
    // is enabled.
    if (opcion(OptTipoCont, 1) && m_form.controlEnabled(TxtNumOrdenF2119)
        && (text::trim(f2119).empty() || text::length(f2119) != 8)
        && r.falla(std::string(kIdExo)
                   + "Registre correctamente el número de orden del formulario de Exoneración "
                     "al Imp. a la Renta."))
        return false;
    if (opcion(OptTipoCont, 1) && text::length(f2119) == 8 && numfmt::Val(f2119) == 0
        && r.falla(std::string(kIdExo)
                   + "El número de orden del formulario de Exoneración al Imp. a la Renta no "
                     "puede ser 0."))
        return false;

    if (sinRespuesta(OptConvEstab) && m_form.controlEnabled(OptConvEstab, 1)
        && r.falla(std::string(kIdExo) + "Especifique si tiene convenio de estabilidad."))
        return false;
    const std::string f2305 = control(TxtNumOrdenF2305);
    if (opcion(OptConvEstab, 1) && (text::trim(f2305).empty() || text::length(f2305) != 8)
        && r.falla(std::string(kIdExo)
                   + "Registre correctamente el número de orden del formulario del Convenio de "
                     "Estabilidad."))
        return false;
    if (sinRespuesta(OptDomiciliado)
        && r.falla(std::string(kIdExo) + "Indique la condición de domicilio."))
        return false;

    // The zone and ubigeo rule does not depend on the Amazonía tab being visible, unlike the
    // checks after it.
    if ((opcion(OptZona, 0) || opcion(OptZona, 1)) && text::trim(control(TxtUbigeo)).empty()
        && r.falla(std::string(kIdAmz) + "Registre el Ubigeo"))
        return false;

    // The Amazonía checks below apply only while tab 2 of SSTab2 is visible.
    const bool tab2 = m_form.tabVisible(SSTab2, 2);
    if (tab2 && m_form.controlEnabled(Frame21) && sinRespuesta(OptUbicAmazonia)
        && r.falla(std::string(kIdAmz) + "Señale si esta ubicado en la amazonía"))
        return false;
    // The line names the location although the law question is the unanswered one.
    if (tab2 && sinRespuesta(OptLeyAmazonia) && opcion(OptUbicAmazonia, 0)
        && r.falla(std::string(kIdAmz) + "Señale si esta ubicado en la amazonia"))
        return false;
    // Either a yes on the law or a yes on the location brings in the fiscal-domicile and registry
    // questions.
    const bool amazonia = opcion(OptLeyAmazonia, 1) || opcion(OptUbicAmazonia, 1);
    if (tab2 && amazonia && sinRespuesta(OptDomFiscal)
        && r.falla(std::string(kIdAmz)
                   + "Indique si su domicilio fiscal se encuentra ubicado en la Amazonia y "
                     "coincide con el lugar donde tiene su administración y contabilidad."))
        return false;
    // The registry fields are required whenever option 0 of the fiscal-domicile group is not
    // selected, which includes the unanswered case. In the Validar run that case has already been
    // recorded just above.
    if (tab2 && amazonia && !opcion(OptDomFiscal, 0)) {
        // Each field with its message; every empty one adds a line in the Validar run, and the
        // silent run stops at the first.
        static const std::pair<const char *, const char *> kRegistro[] = {
            {TxtOfReg, "Ingrese la oficina registral de registros publicos"},
            {TxtFicha, "Ingrese el tomo o ficha de registros publicos"},
            {TxtFolio, "Ingrese el folio de registros publicos"},
            {TxtAsiento, "Ingrese el asiento de registros publicos"},
            {TxtActFijAmazonia, "Ingrese el monto de activos fijos ubicados en la amazonía"},
        };
        for (const auto &[campo, linea] : kRegistro) {
            if (text::trim(control(campo)).empty() && r.falla(std::string(kIdAmz) + linea))
                return false;
        }
    }
    // Reached in the silent run only when every rule passed; the Validar run always ends here.
    return true;
}

// ---------------------------------------------------------------------------------------
// Financial-statement and tax rules

bool Frm863Consist::falla150(std::string *linea) const
{
    // Boxes 106, 108 and 150 are each formatted through a digit mask and read back before being
    // compared.
    const double a = numfmt::Val(numfmt::Format(texto(106), "##########"));
    const double b = numfmt::Val(numfmt::Format(texto(108), "##########"));
    // The limit is 20% of |106| - |108|, never below 0. For example, with 106 = 1000 and 108 = 400
    // the limit is 120, so 150 = 150 fails with "monto = 120". If 108 is larger than 106, the
    // limit is 0 and any nonzero 150 fails.
    const double diferencia = numfmt::RoundDecimal(std::fabs(a) - std::fabs(b), 4);
    double tope = numfmt::RoundDecimal(diferencia * 0.2, 4);
    if (tope < 0)
        tope = 0;
    const double c150 = numfmt::Val(numfmt::Format(texto(150), "##########"));
    if (!(std::fabs(c150) > tope))
        return false;
    // linea may be null; the silent run only needs the verdict.
    if (linea) {
        *linea = "Impuesto a la Renta : El valor de la casilla 150 no podra ser mayor al 20% "
                 "de la casilla 106 - casilla 108 : monto = "
                 + numfmt::NumberText(tope);
    }
    return true;
}

bool Frm863Consist::ValidaParCasillas(int primera, int segunda, bool conMensaje)
{
    // Passes when both boxes are empty or both hold text, by the raw test. On failure
    // giInconsistencia is set even when conMensaje is false, so a silent run can leave it at 1.
    if (vacioCrudo(primera) == vacioCrudo(segunda))
        return true;
    if (conMensaje) {
        gsMensaje = "Estados Financieros : Ingrese valor en las casillas "
                    + std::to_string(primera) + " y " + std::to_string(segunda);
    }
    giInconsistencia = 1;
    return false;
}

bool Frm863Consist::ValidaCasillasAlternas(int primera, int segunda, bool conMensaje, int tercera)
{
    // An empty first box imposes nothing.
    if (vacioCrudo(primera))
        return true;
    const bool llenaSegunda = !vacioCrudo(segunda);
    const bool llenaTercera = !vacioCrudo(tercera);
    // Exactly one of the two filled passes; both filled or neither fails, each with its own
    // message.
    if (llenaSegunda != llenaTercera)
        return true;
    if (conMensaje) {
        if (llenaSegunda) {
            gsMensaje = "Solo debe Ingresar valor en una de las dos casillas ("
                        + std::to_string(tercera) + " o " + std::to_string(segunda) + ")";
        } else {
            gsMensaje = std::string(kEfPasivo) + "Ingrese valor en las casillas "
                        + std::to_string(primera) + " y (" + std::to_string(tercera) + " o "
                        + std::to_string(segunda) + ")";
        }
    }
    giInconsistencia = 1;
    return false;
}

bool Frm863Consist::estadosFinancierosValidar(Corrida &r)
{
    // In this run every check is evaluated and falla's return value is ignored, so all failing
    // lines of the group are collected.
    std::string linea;
    if (falla150(&linea))
        r.falla(linea);
    if ((!vacio(354) || !vacio(355)) && vacios(estadoResultados(), true)) {
        r.falla(std::string(kEfPasivo)
                + "Si existe la casilla 354 ó 355 debe existir información en el Estado de "
                  "Ganancias y Perdidas");
    }
    // The activo check uses the raw test, unlike pasivo and patrimonio, which are trimmed.
    if (vacios(activoAjustado(), false))
        r.falla("Estados Financieros-Activo : Ingrese información en el Activo");
    if (vacios(pasivoAjustado(), true) || vacios(patrimonioAjustado(), true))
        r.falla(std::string(kEfPasivo) + "Ingrese información en el Pasivo y/o Patrimonio");
    // Totals are compared as exact doubles parsed from the boxes: historic 330 against 358,
    // adjusted 430 against 458.
    if (monto(330) != monto(358)) {
        r.falla(std::string(kEfPasivo)
                + "El Total Activo debe ser igual a Total Pasivo + Patrimonio  (Histórico)");
    }
    if (monto(430) != monto(458)) {
        r.falla(std::string(kEfPasivo)
                + "El Total Activo debe ser igual a Total Pasivo + Patrimonio  (Ajustado)");
    }
    const bool especial = regimenEspecial();
    // Under the special regime, box 348 (and 448 below) may only be empty or exactly "0".
    if (especial && texto(348) != "0" && !texto(348).empty())
        r.falla(std::string(kEfPasivo) + "No debe existir información en la Casilla 348");
    if (especial && texto(448) != "0" && !texto(448).empty())
        r.falla(std::string(kEfPasivo) + "No debe existir información en la Casilla 448");
    // gsMensaje was just set by ValidaParCasillas and is handed to falla as the line.
    for (const auto &par : kPares) {
        if (!ValidaParCasillas(par[0], par[1], true))
            r.falla(gsMensaje);
    }
    for (const auto &fila : kAlternas) {
        if (!ValidaCasillasAlternas(fila[0], fila[1], true, fila[2]))
            r.falla(gsMensaje);
    }
    if (vacios(estadoResultados(), true))
        r.falla("Debe ingresar algun valor en Estado de Ganancias y Pérdidas");
    // Box 113 is required only while it is not locked.
    if (vacio(113) && !m_form.locked(113))
        r.falla("Impuesto a la Renta : Debe ingresar valor en la casilla 113");
    // Only the pay modes "C" and "E" count as an answer.
    const std::string &formapago = m_form.FormaDePagoZRV1().formapago;
    if (formapago != "C" && formapago != "E")
        r.falla("Determinación de la Deuda : Indique la forma de pago.");
    if (vacio(180))
        r.falla("Determinación de la Deuda : Ingrese el importe a pagar (casilla 180)");
    return true;
}

// The silent check's own order, with the two rules of the complementary group that it
// applies inside this one.
bool Frm863Consist::estadosFinancierosCompleta(Corrida &r)
{
    // Each check returns false on the first failure without calling r.falla. This run also checks
    // the historic columns, which the Validar run skips.
    if (falla150(nullptr))
        return false;
    if (vacios(activoHistorico(), false) || vacios(activoAjustado(), false))
        return false;
    if (vacios(pasivoHistorico(), true) || vacios(patrimonioHistorico(), true)
        || vacios(pasivoAjustado(), true) || vacios(patrimonioAjustado(), true))
        return false;
    if (monto(330) != monto(358) || monto(430) != monto(458))
        return false;
    for (const auto &par : kPares) {
        if (!ValidaParCasillas(par[0], par[1], false))
            return false;
    }
    for (const auto &fila : kAlternas) {
        if (!ValidaCasillasAlternas(fila[0], fila[1], false, fila[2]))
            return false;
    }
    if (vacios(estadoResultados(), true))
        return false;
    const bool especial = regimenEspecial();
    if (especial && texto(348) != "0" && !texto(348).empty())
        return false;
    if (especial && texto(448) != "0" && !texto(448).empty())
        return false;
    if (vacio(113))
        return false;
    const boxcalc::PaymentData &pago = m_form.FormaDePagoZRV1();
    if (pago.formapago != "C" && pago.formapago != "E")
        return false;
    if ((!vacio(354) || !vacio(355)) && vacios(estadoResultados(), true))
        return false;
    if (!vacioCrudo(478) && vacioCrudo(477))
        return false;
    if (std::fabs(monto(138)) > 0 && vacio(137))
        return false;
    if (vacio(180))
        return false;
    // Paying with "C" also needs a bank other than "XX" and a cheque number other than "0" or
    // empty.
    if (pago.formapago == "C"
        && (pago.banco == "XX" || pago.banco.empty() || pago.numcheque == "0"
            || pago.numcheque.empty()))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Complementary-information rules

void Frm863Consist::pObtieneUIT()
{
    // Starts at "0". It becomes empty when no row is read (no database, a failed query or an empty
    // result), and otherwise holds the formatted value of the last row.
    sUIT = "0";
    dao::Database *db = app_state().gdbBase.get();
    std::string ultimo;
    bool hayFilas = false;
    try {
        if (db) {
            // Rows whose first four ARGUMENTO characters are not after gsPeriodo, in ascending
            // order. For example, with rows 2003, 2004 and 2006 and period 2005, the loop keeps
            // 2004's value.
            auto rs = db->OpenRecordset(
                "SELECT MID(ARGUMENTO,1,4) AS PER, trim(FUNCION) AS UIT FROM PARAM "
                "WHERE numero=? AND MID(ARGUMENTO,1,4) <= ? ORDER BY MID(ARGUMENTO,1,4)",
                {dao::Value(db::param::uit), dao::Value(m_form.gsPeriodo)});
            while (!rs->EOF_()) {
                hayFilas = true;
                ultimo = rs->field("UIT").toString();
                rs->MoveNext();
            }
            rs->Close();
        }
    } catch (const dao::DaoError &e) {
        muestraErrorSql(e);
        // A failure mid-loop discards any value already read.
        hayFilas = false;
    }
    if (!hayFilas) {
        sUIT.clear();
        return;
    }
    sUIT = numfmt::NumberText(numfmt::Val(text::trim(ultimo)));
}

int Frm863Consist::VehiculosPermitidos()
{
    // Each call queries the UIT again. The cascade lowers the count as the income drops below each
    // multiple of the UIT. For example, with a UIT of 1 and box 876 = 20000: above 32300 fails, so
    // 4; not above 24200, so 3; 20000 is above 16100 and 3200, so the result is 3.
    int permitidos = 1;
    pObtieneUIT();
    const double u = numfmt::Val(sUIT);
    // Box 876 is re-read, trimmed, formatted through the mask and parsed at each comparison.
    auto ingresos = [this] {
        return numfmt::Val(numfmt::Format(text::trim(texto(876)), "###############"));
    };
    if (ingresos() > 32300 * u)
        permitidos = 5;
    if (!(ingresos() > 32300 * u))
        permitidos = 4;
    if (!(ingresos() > 24200 * u))
        permitidos = 3;
    if (!(ingresos() > 16100 * u))
        permitidos = 2;
    if (!(ingresos() > 3200 * u))
        permitidos = 1;
    return permitidos;
}

int Frm863Consist::filasVehiculos() const
{
    dao::Database *db = app_state().gdbBase.get();
    if (!db)
        return 0;
    try {
        // Built once and reused; it counts the vehicle rows of this return, keyed by m_ruc as
        // stored, period and form.
        static const std::string kVehiculos
            = db::sqlText("SELECT COUNT(*) AS N FROM ", db::table::TMPF863VEHIC,
                          " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?");
        auto rs = db->OpenRecordset(kVehiculos, {dao::Value(m_ruc), dao::Value(m_form.gsPeriodo),
                                                 dao::Value(m_form.gsFormulario)});
        // An empty result, no database or a failed query all count as zero rows.
        const int n = rs->EOF_() ? 0 : static_cast<int>(rs->field(0).toInt());
        rs->Close();
        return n;
    } catch (const dao::DaoError &e) {
        muestraErrorSql(e);
        return 0;
    }
}

// True when the losses page is shown and the return has no prior-year loss row. A failed
// query counts as no rows, so the return is never taken as complete on a read error.
bool Frm863Consist::sinPerdidas()
{
    if (!m_form.tabVisible(SSTab4, 2))
        return false;
    static const std::string sql = db::sqlText(
        "SELECT Tip_doc_d, Doc_id_d, Periodo, Formulario, Anho, Importe FROM ",
        db::table::TMPF863PTCEA,
        " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=? ORDER BY ANHO");
    const dao::Params params = {dao::Value(text::trim(m_ruc)), dao::Value(m_form.gsPeriodo),
                                dao::Value(m_form.gsFormulario)};
    // The optional hook receives exactly the text and values the query is about to run with.
    if (enlazaPerdidas)
        enlazaPerdidas(sql, params);
    dao::Database *db = app_state().gdbBase.get();
    // With no database the page counts as having no rows, so the rule fails.
    if (!db)
        return true;
    try {
        auto rs = db->OpenRecordset(sql, params);
        const bool vacia = rs->EOF_();
        rs->Close();
        return vacia;
    } catch (const dao::DaoError &e) {
        muestraErrorSql(e);
        return true;
    }
}

bool Frm863Consist::complementariaValidar(Corrida &r)
{
    // 231 and 234, and 232 and 235, go in pairs: one filled without the other adds a line naming
    // the missing side.
    if (vacio(231) && !vacio(234)) {
        r.falla(std::string(kInfAmz)
                + "Ingrese el número de RUC de Principales Beneficiarios (casilla 231)");
    }
    if ((!vacio(231) && vacio(234)) || (!vacio(232) && vacio(235)))
        r.falla(std::string(kInfAmz) + "Ingrese el Monto Invertido");
    if (vacio(232) && !vacio(235))
        r.falla(std::string(kInfAmz) + "Ingrese el número de RUC (casilla 232)");
    if (vacio(225) || vacio(226))
        r.falla(std::string(kInfCom) + "Ingrese los datos del Representante Legal");
    if (std::fabs(monto(138)) > 0 && vacio(137)) {
        r.falla("Determinación de la Deuda : Tiene saldo a favor, indique la opción en la "
                "casilla 137");
    }
    // The accountant's data is required once any of it appears: box 209 with a value other than
    // "26", box 208, or both 211 and 212. Then 209 must be filled and at least one of 211 or 212.
    const bool contador = (!vacio(209) && text::trim(texto(209)) != "26") || !vacio(208)
                          || (!vacio(211) && !vacio(212));
    if (contador) {
        if (vacio(209)) {
            r.falla(std::string(kInfCom)
                    + "Debe ingresar el código de la zona de colegiatura del contador");
        }
        if (vacio(211) && vacio(212)) {
            r.falla(std::string(kInfCom)
                    + "Debe Ingresar el Nro. C.P.C. o el Nro. C.M.A. del contador");
        }
    }
    if (!vacioCrudo(478) && vacioCrudo(477)) {
        r.falla("Estados Financieros-Estado de Ganancias y Pérdidas : Si ingresa información "
                "en las casilla 478 debe ingresar también la casilla 477.");
    }
    if (sinPerdidas()) {
        r.falla(std::string(kInfCom)
                + "Debe ingresar información de pérdida tributaria compensable de ejercicios "
                  "anteriores");
    }
    if (vacio(876))
        r.falla(std::string(kInfCom) + "Debe ingresar los Ingresos Netos Anuales.");
    // filasVehiculos queries the database on each call, here and in the 877 checks below.
    const int permitidos = VehiculosPermitidos();
    if (filasVehiculos() > permitidos) {
        r.falla(std::string(kInfCom) + "Debe ingresar como máximo el detalle de  "
                + std::to_string(permitidos)
                + " vehículos A2,A3 y A4 asignados a actividades de dirección, "
                  "representación y administración ");
    }
    // A box left shows its separators: "1,000" vehicles are a thousand, not one.
    if (vacio(877)) {
        r.falla(std::string(kInfCom)
                + "Debe ingresar el total de vehículos asignados a actividades de dirección, "
                  "representación y administración.");
    } else if (monto(877) < filasVehiculos()) {
        r.falla(std::string(kInfCom)
                + "El total de vehículos asignados a actividades de dirección, representación "
                  "y administración no debe ser menor al total de registros ingresados.");
    }
    return true;
}

// r is not used; each rule returns false at its first failure.
bool Frm863Consist::complementariaCompleta(Corrida &r)
{
    if (vacio(231) && !vacio(234))
        return false;
    if (!vacio(231) && vacio(234))
        return false;
    if (!vacio(232) && vacio(235))
        return false;
    if (vacio(232) && !vacio(235))
        return false;
    if (vacio(225) || vacio(226))
        return false;
    // The agrarian date rule applies only here, not in the Validar run; the 137 and 478 rules sit
    // in estadosFinancierosCompleta instead.
    if (opcion(OptAgraria, 1) && fechaAgrariaInvalida())
        return false;
    if (sinPerdidas())
        return false;
    if (vacio(876))
        return false;
    if (filasVehiculos() > VehiculosPermitidos())
        return false;
    if (vacio(877))
        return false;
    if (monto(877) < filasVehiculos())
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// The runs

std::vector<std::string> Frm863Consist::ReglasValidar()
{
    // Set before any rule runs, because the vehicle and loss queries read m_ruc.
    m_ruc = m_form.RucDeclaracion();
    Corrida r{*this, false, {}};
    // The groups' return values are ignored; each one adds its lines to r.
    identificacion(r);
    estadosFinancierosValidar(r);
    complementariaValidar(r);
    return std::move(r.lineas);
}

bool Frm863Consist::DeclaracionCompleta()
{
    // giInconsistencia is not restored, so a failing pair or alternate rule in the silent run can
    // leave it at 1.
    const std::string mensaje = gsMensaje; // the silent check leaves it as it was
    m_ruc = m_form.RucDeclaracion();
    Corrida r{*this, true, {}};
    // Short-circuit: a later group runs only when the earlier ones passed.
    const bool completa = identificacion(r) && estadosFinancierosCompleta(r)
                          && complementariaCompleta(r);
    gsMensaje = mensaje;
    return completa;
}

bool Frm863Consist::ValidaConsistencia()
{
    // ChequeoFallido stays as the outcome when a later identity check rejects.
    giInconsistencia = 0;
    m_finConsistencia = FinValidar::ChequeoFallido;
    m_ruc = m_form.RucDeclaracion();
    AppState &app = app_state();
    app.gsArchivo = app.gsSysPath + kArchivoInconsistencias;

    std::vector<std::string> lineas;
    // No taxpayer: a new return (iAccion 0) whose first 11 characters of CmbRuc are blank. In that
    // case no rule runs and an empty list is written, which replaces any earlier list.
    const bool sinContribuyente
        = m_form.iAccion == 0
          && text::trim(text::left(m_form.controlText(boxcalc::ctl::CmbRuc), 11)).empty();
    if (!sinContribuyente)
        lineas = ReglasValidar();

    // Whole or nothing: a reader never finds half a list.
    std::string contenido;
    // Lines are joined with CRLF, one per line, including a final one.
    for (const std::string &l : lineas)
        contenido += l + "\r\n";
    const files::WriteResult grabado = files::writeTextAtomic(app.gsArchivo, contenido);

    // The taxpayer rejection is shown before any write message, and its outcome is kept even if
    // the write fails.
    if (sinContribuyente) {
        m_finConsistencia = FinValidar::SinContribuyente;
        Destino d;
        d.pagina = 0;
        d.control = boxcalc::ctl::CmbRuc;
        rechaza(kMsgSinContribuyente, d);
    }
    // written false means the file was not replaced; this is the only write failure that stops the
    // check.
    if (!grabado.written) {
        if (!sinContribuyente)
            m_finConsistencia = FinValidar::ArchivoNoGrabado;
        msg::show("No se pudo grabar el archivo de inconsistencias " + app.gsArchivo + ".",
                  msg::Buttons::Ok, msg::Icon::Critical, boxcalc::kFrm863Caption);
        return false;
    }
    // The list stands written: the disk's failure to confirm it is told, and the check goes on.
    if (!grabado)
        msg::show(dao::writeProblemText(app.gsArchivo, grabado), msg::Buttons::Ok,
                  msg::Icon::Critical, boxcalc::kFrm863Caption);
    // Otherwise the result is the identity checks'; the inconsistencies found so far do not make
    // it false, they stay in giInconsistencia and the file.
    if (sinContribuyente)
        return false;
    return ChequeosIdentidad();
}

// ---------------------------------------------------------------------------------------
// Messages, pages and focus

bool Frm863Consist::enfocable(const std::string &nombre, int indice) const
{
    // An empty name can never take focus; rechaza relies on this for targets without a control.
    if (nombre.empty())
        return false;
    if (nombre == TxtValor) {
        const boxcalc::BoxState &b = m_form.box(indice);
        if (!b.enabled || !b.visible)
            return false;
        // The boxes these checks name lie on the general tab of the complementary page.
        return m_form.tab(SSTab1) == 5 && m_form.tab(SSTab4) == 0;
    }
    if (!m_form.controlEnabled(nombre, indice) || !m_form.controlVisible(nombre, indice))
        return false;
    const int tab = tabIdentificacion(nombre);
    if (tab < 0)
        return true;
    // A listed identification control needs page 0 of SSTab1, its own SSTab2 tab selected, and
    // that tab visible.
    return m_form.tab(SSTab1) == 0 && m_form.tab(SSTab2) == tab && m_form.tabVisible(SSTab2, tab);
}

bool Frm863Consist::rechaza(const std::string &mensaje, Destino destino)
{
    // Tabs are switched before the message and the focus test, so enfocable sees the page that was
    // just brought up.
    if (destino.pagina >= 0)
        m_form.setTab(SSTab1, destino.pagina);
    if (!destino.subTab.empty())
        m_form.setTab(destino.subTab, destino.subPagina);
    msg::show(mensaje, msg::Buttons::Ok, msg::Icon::Critical, boxcalc::kFrm863Caption);
    destino.enfocado = enfocable(destino.control, destino.indice);
    if (destino.enfocado)
        m_form.SetFocus(destino.control, destino.indice);
    // The target, with whether focus was set, is kept for CmdValidar_Click to hand back.
    m_destino = destino;
    // Always false, so callers can return rechaza(...) directly.
    return false;
}

// ---------------------------------------------------------------------------------------
// Page gate

bool Frm863Consist::ValidaContForm1()
{
    // Every rejection here targets page 0; a subPagina of -1 leaves SSTab2 as it is.
    auto falla = [this](const char *mensaje, int subPagina, const char *foco) {
        Destino d;
        d.pagina = 0;
        if (subPagina >= 0) {
            d.subTab = SSTab2;
            d.subPagina = subPagina;
        }
        d.control = foco;
        return rechaza(mensaje, d);
    };
    const std::string tel = control(TxtTelefono);
    const int lt = static_cast<int>(text::length(tel));

    // Checks run in a fixed order and the first failure stops the gate, so the user sees one
    // message at a time.
    if (m_form.iAccion == 0
        && text::trim(text::left(m_form.controlText(boxcalc::ctl::CmbRuc), 11)).empty())
        return falla(kMsgSinContribuyente, -1, boxcalc::ctl::CmbRuc);
    if (lt >= 1 && lt <= 5) {
        return falla("Ingrese su número de teléfono o un número de referencia.", -1, TxtTelefono);
    }
    if (m_form.iAccion == 0 && m_form.sNueva == "N")
        return falla(kMsgDeclaracionExiste, -1, boxcalc::ctl::CmbRuc);
    if (sinRespuesta(OptAgraria) && m_form.controlEnabled(OptAgraria, 1))
        return falla("Indique si esta acogido o no a la ley de prom. agraria.", -1, CmdCancelar);
    if (opcion(OptAgraria, 1) && fechaAgrariaInvalida())
        return falla("Registre la fecha correctamente.", 1, MkePeriodo);
    if (sinRespuesta(OptRectifica)) {
        return falla("Indique si la presente declaración rectifica o sustituye a otra.", -1,
                     CmdCancelar);
    }
    if (sinRespuesta(OptTipoCont) && m_form.controlEnabled(OptTipoCont, 1)) {
        return falla("Indique si esta exonerado totalmente del impuesto a la renta.", 1,
                     CmdCancelar);
    }
    if (opcion(OptTipoCont, 1) && text::trim(control(TxtBaseLegal)).empty())
        return falla("Ingrese la base legal.", 1, TxtBaseLegal);
    const std::string f2119 = control(TxtNumOrdenF2119);
    if (m_form.controlEnabled(TxtNumOrdenF2119) && opcion(OptTipoCont, 1)
        && (text::trim(f2119).empty() || text::length(f2119) != 8)) {
        return falla("Ingrese correctamente el número de orden del formulario con el que "
                     "comunicó la exoneración.",
                     1, TxtNumOrdenF2119);
    }
    if (sinRespuesta(OptDomiciliado))
        return falla("Indique la condición de domicilio.", 1, CmdCancelar);
    if (sinRespuesta(OptConvEstab) && m_form.controlEnabled(OptConvEstab, 1))
        return falla("Indique si tiene o no convenio de estabilidad.", -1, CmdCancelar);
    const std::string f2305 = control(TxtNumOrdenF2305);
    if (opcion(OptConvEstab, 1) && (text::trim(f2305).empty() || text::length(f2305) != 8)) {
        return falla("Registre correctamente el número de orden del formulario con el que "
                     "comunicó el Convenio de Estabilidad.",
                     -1, TxtNumOrdenF2305);
    }
    // With the Amazonía tab hidden, the rest of the gate is skipped.
    if (!m_form.tabVisible(SSTab2, 2))
        return true;
    if (m_form.controlEnabled(Frame19) && sinRespuesta(OptLeyAmazonia))
        return falla("Señale si tiene acogimiento a la ley de amazonía.", 2, CmdCancelar);
    if (m_form.controlEnabled(Frame21) && sinRespuesta(OptUbicAmazonia))
        return falla("Señale si esta ubicado en la amazonía.", 2, CmdCancelar);
    // Neither yes on the law nor yes on the location ends the gate here.
    if (!opcion(OptLeyAmazonia, 1) && !opcion(OptUbicAmazonia, 1))
        return true;
    // Option 0 of the fiscal-domicile group accepts the page. Only option 1 goes on to the zone
    // and registry fields, and leaving both unselected is rejected.
    if (!opcion(OptDomFiscal, 1)) {
        if (opcion(OptDomFiscal, 0))
            return true;
        return falla("Indique si su domicilio fiscal se encuentra ubicado en la Amazonia y "
                     "coincide con el lugar donde tiene su administración y contabilidad.",
                     2, CmdCancelar);
    }
    if (sinRespuesta(OptZona))
        return falla("Señale la zona a la que corresponde su domicilio.", 2, CmdCancelar);
    if (text::trim(control(TxtUbigeo)).empty())
        return falla("Señale el ubigeo al que corresponde su zona.", 2, CmdZona1);
    if (text::trim(control(TxtOfReg)).empty())
        return falla("Ingrese la oficina registral.", 2, TxtOfReg);
    if (text::trim(control(TxtFicha)).empty())
        return falla("Ingrese el tomo o ficha.", 2, TxtFicha);
    if (text::trim(control(TxtFolio)).empty())
        return falla("Ingrese el folio.", 2, TxtFolio);
    if (text::trim(control(TxtAsiento)).empty())
        return falla("Ingrese el asiento.", 2, TxtAsiento);
    if (text::trim(control(TxtActFijAmazonia)).empty()) {
        return falla("Monto de activos fijos al 31/12/2003 ubicados en la Amazonia.", 2,
                     TxtActFijAmazonia);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Interactive identity checks

bool Frm863Consist::ChequeosIdentidad()
{
    // Every rejection here targets a box on tab 0 of SSTab4, on page 5.
    auto falla = [this](const char *mensaje, int casilla) {
        Destino d;
        d.pagina = 5;
        d.subTab = SSTab4;
        d.subPagina = 0;
        d.control = TxtValor;
        d.indice = casilla;
        return rechaza(mensaje, d);
    };
    // ValidaRUC on the trimmed text and the RUC document rule on the text as it stands.
    auto rucValido = [this](int casilla) {
        // An exception from fValidaDocumento is shown and counts as invalid.
        if (!app_state().gUtilitarios.ValidaRUC(text::trim(texto(casilla))))
            return false;
        try {
            return fValidaDocumento("06", texto(casilla));
        } catch (const dao::DaoError &e) {
            muestraErrorSql(e);
            return false;
        }
    };
    m_ruc = m_form.RucDeclaracion();
    // The checks that compare with the taxpayer's own RUC are skipped when it is blank.
    const std::string ruc = text::trim(m_ruc);

    if (!vacio(231) && !rucValido(231)) {
        return falla("El RUC del principal beneficiario de la reinversión en la Amazonía no es "
                     "Válido.",
                     231);
    }
    if (!ruc.empty() && text::trim(texto(231)) == ruc) {
        return falla("El RUC del principal beneficiario de la reinversión en la Amazonía no "
                     "puede ser igual al RUC del Contribuyente.",
                     231);
    }
    if (!vacio(232) && !rucValido(232)) {
        return falla("El del principal beneficiario de la reinversión en la Amazonía RUC no es "
                     "Válido.",
                     232);
    }
    if (!ruc.empty() && text::trim(texto(232)) == ruc) {
        return falla("El del principal beneficiario de la reinversión en la Amazonía RUC no "
                     "puede ser igual al RUC del Contribuyente.",
                     232);
    }
    if (!vacio(231) && !vacio(232) && text::trim(texto(231)) == text::trim(texto(232)))
        return falla("Los RUC de los principales beneficiarios deben ser distintos.", 231);
    // For example, with 230 = 1000, 234 = 600 and 235 = 500, the sum 1100 exceeds 1000 and the
    // check rejects on 230.
    if (monto(234) + monto(235) > monto(230)) {
        return falla("La casilla 230 (Inversión en la Amazonía)  no puede ser menor que la suma "
                     "de las casillas 234 y 235.",
                     230);
    }
    if (!vacio(208) && !rucValido(208))
        return falla("El RUC del Contador no es Válido.", 208);
    if (!ruc.empty() && text::trim(texto(208)) == ruc)
        return falla("El RUC del Contador no puede ser igual al RUC del Contribuyente.", 208);

    // The first two characters of the representative's document type choose the rules: "06" brings
    // the RUC checks and "01" the eight-character length of box 226, untrimmed.
    const std::string tipo = text::left(m_form.controlText(boxcalc::ctl::cboTipDocRepLegal), 2);
    if (tipo == "06" && !vacio(226) && !rucValido(226))
        return falla("El RUC no es Válido.", 226);
    if (tipo == "06" && !ruc.empty() && text::trim(texto(226)) == ruc)
        return falla("El RUC no puede ser igual al RUC del Contribuyente.", 226);
    if (tipo == "01" && text::length(texto(226)) != 8)
        return falla(mensajes::kDniOchoDigitos, 226);

    const std::string fecha = mkePeriodo();
    bool fechaMala = false;
    // A date left as the empty mask is not checked. With option 1 of the agrarian group the date
    // must parse and pass the period rule; with option 0 only the period rule applies; with
    // neither option the date is not checked.
    if (fecha != kFechaVacia && opcion(OptAgraria, 1)
        && (!EsFecha(fecha) || !consistency::ValidaPeriodo(fecha)))
        fechaMala = true;
    else if (fecha != kFechaVacia && opcion(OptAgraria, 0) && !consistency::ValidaPeriodo(fecha))
        fechaMala = true;
    if (fechaMala) {
        Destino d;
        d.pagina = 0;
        d.control = MkePeriodo;
        return rechaza("La fecha no es Válida.", d);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The Validar button

ResultadoValidar Frm863Consist::CmdValidar_Click()
{
    ResultadoValidar res;
    AppState &app = app_state();
    // gsAcepta is cleared so that only the consistency window, or the fallback below, can set it
    // to "A" during this click.
    app.gsAcepta.clear();
    m_destino = Destino();

    if (!ValidaConsistencia()) {
        res.destino = m_destino;
        res.fin = m_finConsistencia;
        return res;
    }

    // Notes on the amount to pay against the final balance.
    const double a = numfmt::BoxAmount(texto(180));
    const double s = numfmt::BoxAmount(texto(146));
    msg::Answer nota = msg::Answer::Ok;
    // Box 180 (amount to pay) against box 146 (final balance). For example, 180 = 100 and 146 = 80
    // gives the excess note, and 180 = 50 and 146 = 80 gives the payment-order note. With 146 =
    // -50 and 180 = 0 no note is shown, even though 0 > -50.
    if (a > s && !(s < 0 && a == 0)) {
        nota = msg::show("El importe a pagar es mayor que el saldo definitivo a pagar. Se "
                         "generará un pago en exceso.",
                         msg::Buttons::OkCancel, msg::Icon::Information, boxcalc::kFrm863Caption);
    } else if (a < s) {
        nota = msg::show("El importe a pagar es menor que el saldo definitivo a pagar.La Orbana "
                         "emitirá una Orden de Pago.",
                         msg::Buttons::OkCancel, msg::Icon::Information, boxcalc::kFrm863Caption);
    }
    // Cancel on either note sends the user to page 4 and asks the caller to focus box 180.
    if (nota == msg::Answer::Cancel) {
        m_form.setTab(SSTab1, 4);
        res.fin = FinValidar::CanceladoImporte;
        res.destino.pagina = 4;
        res.gotFocusCasilla180 = true;
        return res;
    }

    if (m_form.iAccion == 0 && m_form.sNueva == "N") {
        Destino d;
        d.pagina = 0;
        d.control = boxcalc::ctl::CmbRuc;
        rechaza(kMsgDeclaracionExiste, d);
        res.fin = FinValidar::DeclaracionExiste;
        res.destino = m_destino;
        return res;
    }

    const boxcalc::PaymentData &pago = m_form.FormaDePagoZRV1();
    if (pago.formapago == "C") {
        std::string mensaje;
        const std::string banco = text::trim(pago.banco);
        if (banco.empty() || banco == "XX") {
            // An empty or "XX" bank also makes frame1 index 4 visible before the message.
            m_form.setControlVisible("frame1", 4, true);
            mensaje = "Ingrese el banco.";
        } else if (pago.numcheque == "0" || pago.numcheque.empty()) {
            mensaje = "Debe ingresar el número de cheque.";
        } else if (numfmt::IsNumeric(pago.numcheque) && numfmt::Val(pago.numcheque) == 0) {
            mensaje = "Número de cheque no es válido.";
        }
        if (!mensaje.empty()) {
            Destino d;
            d.pagina = 4;
            rechaza(mensaje, d);
            res.fin = FinValidar::PagoCheque;
            res.destino = m_destino;
            return res;
        }
    }

    if (giInconsistencia == 1) {
        // While the consistency window is shown, the complementary page is swapped for page 0 and
        // then restored.
        const bool enComplementaria = m_form.tab(SSTab1) == 5;
        if (enComplementaria)
            m_form.setTab(SSTab1, 0);
        // With giEstadoDecl 3 the window is skipped and the inconsistencies are taken as accepted.
        if (m_form.giEstadoDecl == 3) {
            app.gsAcepta = "A";
        } else {
            res.mostroConsist = true;
            if (FrmConsist)
                FrmConsist();
            else
                app.gsAcepta = "A";
        }
        if (enComplementaria)
            m_form.setTab(SSTab1, 5);
    }

    // The outcome is ConInconsistencias only when gsAcepta ends as "A"; any other value takes the
    // path of no inconsistencies, with its message.
    res.fin = FinValidar::ConInconsistencias;
    if (app.gsAcepta != "A") {
        res.fin = FinValidar::SinInconsistencias;
        msg::show(kMsgSinInconsistencias, msg::Buttons::Ok, msg::Icon::Exclamation,
                  boxcalc::kFrm863Caption);
        if (m_form.giEstadoDecl == 3)
            res.cerrarFormulario = true;
    }
    // Both outcomes leave giEstadoDecl at 2.
    m_form.giEstadoDecl = 2;
    return res;
}

} // namespace consistency
