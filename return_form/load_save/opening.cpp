// Opening the return form: Load and Activate, the taxpayer and zone lists and the
// identification set-up.
#include "return_form/load_save/frm863_load_save.h"

#include "return_form/load_save/boxes.h"

#include "return_form/consistency/frm863_consist.h"

#include "db/names.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"
#include "platform/log/log.h"

#include <map>
#include <stdexcept>

namespace loadsave {

namespace {

// The boxes a sent return leaves open: the assistants and detail lists still show there.
bool abiertaEnEnviada(int n)
{
    for (int b : {103, 105, 126, 128, 301, 304, 335, 337}) {
        if (b == n)
            return true;
    }
    return false;
}

// Frames of the identification and complementary pages that a sent return disables, by
// their captions.
const char *const kMarcosSoloLectura[] = {
    "Rectificatoria",
    "Datos del Contador",
    "Datos del Representante Legal",
    "Condición de domicilio",
    "Exoneración",
    "Convenio de Estabilidad",
    "Promoción del Sector Agrario",
    "Acogimiento a la Ley de la Amazonía",
    "Contribuyentes ubicados en la Amazonía",
    "Registros Públicos",
    "Inversión en la Amazonía",
    "Domicilio Fiscal",
    "Monto de Ingresos Anuales no considerados",
};

// The annex-list buttons and how many each array has.
const std::pair<const char *, int> kBotonesAnexos[] = {
    {"cmdPerdida", 3},      {"cmdNoDomic", 3}, {"cmdVehiculos", 3},
    {"cmdDistribucion", 4}, {"cmdInvExt", 3},  {"cmdFideicomiso", 3},
};

} // namespace

void reportaError(const std::exception &e, const std::string &nota)
{
    int numero = dao::errGeneric;
    std::string descripcion = e.what();
    if (const auto *d = dynamic_cast<const dao::DaoError *>(&e)) {
        numero = d->number();
        descripcion = d->description();
    }
    rlog::databaseError("load and save", numero, descripcion);
    msg::show("Error Número : " + std::to_string(numero) + "\n" + descripcion
                  + (nota.empty() ? std::string() : "\n\n" + nota),
              msg::Buttons::Ok, msg::Icon::Critical, kTituloErrorSql);
}

Frm863LoadSave::Frm863LoadSave(boxcalc::Frm863Model &form) : m_form(form) {}

Frm863LoadSave::~Frm863LoadSave() = default;

dao::Database &Frm863LoadSave::db() const
{
    if (!app_state().gdbBase)
        throw dao::DaoError(91, "Variable de objeto o bloque With no establecido");
    return *app_state().gdbBase;
}

std::string *Frm863LoadSave::flag(int casilla)
{
    switch (casilla) {
    case 802: return &m_form.sAgraria;
    case 803: return &m_form.sExonerado;
    case 804: return &m_form.sConvEstab;
    case 805: return &sRectifica;
    case 807: return &m_form.sDomiciliado;
    case 808: return &sIngAnual;
    case 809: return &sUbicAmazonia;
    case 810: return &sLeyAmazonia;
    case 811: return &sZona;
    case 860: return &sDomFiscal;
    default: return nullptr;
    }
}

bool Frm863LoadSave::fAccesoContribuyente(const std::string &ruc) const
{
    if (fTipoUsuario() == "0")
        return true;
    auto rs = db().OpenRecordset(
        "SELECT Doc_id_d FROM CONT WHERE Tip_doc_d=6 AND Doc_id_d=? AND Usuario=?",
        {dao::Value(Recorta(ruc)), dao::Value(app_state().gsUsuario)});
    return !rs->EOF_();
}

std::string Frm863LoadSave::fValorOpcion(const char *opcion) const
{
    if (m_form.optionSelected(opcion, 1))
        return "1";
    if (m_form.optionSelected(opcion, 0))
        return "0";
    return {};
}

void Frm863LoadSave::seleccionaOpcion(const char *opcion, int index)
{
    m_form.selectOption(opcion, index);
    for (const auto &r : kRespuestasCodificadas) {
        if (std::string_view(r.opcion) == opcion) {
            *flag(r.casilla) = index == 0 ? "0" : "1";
            break;
        }
    }
    if (Click)
        Click(opcion, index);
}

void Frm863LoadSave::seleccionaCombo(const char *combo, const std::vector<std::string> &items,
                                     int index)
{
    m_form.setControlNumber(combo, -1, index);
    m_form.setControlText(combo, -1,
                          index >= 0 ? items[static_cast<std::size_t>(index)] : std::string());
    if (index < 0)
        return;
    if (std::string_view(combo) == ctl::CmbZona) {
        // The zone's code is the item's last two characters.
        m_form.setText(209, Derecha(items[static_cast<std::size_t>(index)], 2));
        m_form.AlgunCambio = true;
    }
    if (Click)
        Click(combo, index);
}

// ---------------------------------------------------------------------------------------------
// Lists

void Frm863LoadSave::pCargaComboRuc()
{
    CmbRucItems.clear();
    const SqlStatement consulta = fSqlContribuyentes(m_form.gsFormulario);
    auto rs = db().OpenRecordset(consulta.sql, consulta.params);
    // The number and the name are the second and the fourth column of CONT.
    for (; !rs->EOF_(); rs->MoveNext()) {
        CmbRucItems.push_back(Recorta(Izquierda(rs->field(1).toString(), 11)) + std::string(7, ' ')
                              + rs->field(3).toString());
    }
}

void Frm863LoadSave::pCargaComboZona()
{
    CmbZonaItems.clear();
    auto rs = db().OpenRecordset("SELECT argumento, funcion FROM PARAM WHERE numero=?",
                                 {dao::Value(db::param::departamentos)});
    for (; !rs->EOF_(); rs->MoveNext()) {
        CmbZonaItems.push_back(Izquierda(rs->field(1).toString(), 15) + std::string(100, ' ')
                               + rs->field(0).toString());
    }
    m_form.setControlNumber(ctl::CmbZona, -1, -1);
}

// ---------------------------------------------------------------------------------------------
// Identification set-up

void Frm863LoadSave::amazoniaNo()
{
    // Both Amazon-region questions start at "No", their handling run even when the buttons
    // were selected already.
    m_form.selectOption(ctl::OptLeyAmazonia, 0);
    m_form.selectOption(ctl::OptUbicAmazonia, 0);
    seleccionaOpcion(ctl::OptLeyAmazonia, 0);
    seleccionaOpcion(ctl::OptUbicAmazonia, 0);
}

void Frm863LoadSave::vaciaIdentificacion()
{
    // An answer given for the taxpayer chosen before is taken back with its rules, which
    // close and empty the fields it opened.
    for (const auto &[opcion, indice] : boxcalc::kRespuestasIniciales) {
        if (!m_form.optionSelected(opcion, indice))
            seleccionaOpcion(opcion, indice);
    }
    amazoniaNo();
    // The "No" rules grey these captions; a form just opened shows them enabled beside their
    // closed fields.
    m_form.setControlEnabled(ctl::Label1, 5, true);
    m_form.setControlEnabled(ctl::Label1, 28, true);
    sZona.clear();
    sDomFiscal.clear();
    for (const auto &c : kCamposCodificados)
        m_form.setControlText(c.campo, -1, "");
    m_form.setControlText(ctl::MkePeriodo, -1, ctl::kMascaraVacia);
    app_state().gsUbigeo.clear();
    seleccionaCombo(ctl::CmbZona, CmbZonaItems, -1);
    seleccionaCombo(ctl::cboTipDocRepLegal, cboTipDocRepLegalItems, -1);
    m_form.setFormaPago("X");
    m_form.setBanco("");
    m_form.setNumCheque("");
    if (VistaInicial)
        VistaInicial();
}

void Frm863LoadSave::pCargaIdent(int iAccion)
{
    if (iAccion == 0) {
        pCargaComboRuc();
        if (BarraEstado)
            BarraEstado("", "", m_form.gsPeriodo, m_form.gsFormulario);
        m_form.setControlVisible(ctl::TxtNumRuc, -1, false);
        m_form.setControlEnabled(ctl::TxtNumRuc, -1, false);
        m_form.setControlVisible(ctl::CmbRuc, -1, true);
        m_form.setControlEnabled(ctl::CmbRuc, -1, true);
        m_form.setControlNumber(ctl::CmbRuc, -1, -1);
        m_form.setControlEnabled(ctl::TxtRazon, -1, false);
        m_form.setControlEnabled(ctl::TxtTelefono, -1, true);
        m_form.setControlEnabled(ctl::Label1, 15, false);
        m_form.setControlEnabled(ctl::TxtNumOrdenF2119, -1, false);
        m_form.setControlEnabled(ctl::Label1, 9, false);
        m_form.setControlEnabled(ctl::MkePeriodo, -1, false);
        amazoniaNo();
        return;
    }
    if (iAccion != 1)
        return;

    if (BarraEstado)
        BarraEstado(m_form.sRuc, sRazon, m_form.gsPeriodo, m_form.gsFormulario);
    m_form.setControlVisible(ctl::CmbRuc, -1, false);
    m_form.setControlEnabled(ctl::CmbRuc, -1, false);
    m_form.setControlEnabled(ctl::TxtNumRuc, -1, false);
    m_form.setControlEnabled(ctl::TxtRazon, -1, false);
    m_form.setControlEnabled(ctl::TxtTelefono, -1, true);

    // The boxes are loaded here whether or not the name changes the field's text.
    m_form.setControlText(ctl::TxtNumRuc, -1, m_form.sRuc);
    m_form.setControlText(ctl::TxtRazon, -1, sRazon);
    TxtRazon_Change();

    const std::string zona = Recorta(m_form.text(209));
    for (std::size_t i = 0; i < CmbZonaItems.size(); ++i) {
        if (Derecha(CmbZonaItems[i], 2) == zona) {
            seleccionaCombo(ctl::CmbZona, CmbZonaItems, static_cast<int>(i));
            break;
        }
    }
    const std::string tipoDoc = Recorta(m_form.text(225));
    for (std::size_t i = 0; i < cboTipDocRepLegalItems.size(); ++i) {
        if (Izquierda(cboTipDocRepLegalItems[i], 2) == tipoDoc) {
            seleccionaCombo(ctl::cboTipDocRepLegal, cboTipDocRepLegalItems, static_cast<int>(i));
            break;
        }
    }

    for (const auto &r : kRespuestasCodificadas) {
        const std::string valor = Recorta(*flag(r.casilla));
        if (valor != "0" && valor != "1")
            continue;
        seleccionaOpcion(r.opcion, valor == "0" ? 0 : 1);
        if (std::string_view(r.opcion) == ctl::OptZona)
            m_form.setControlEnabled(ctl::CmdZona1, -1, true);
        if (std::string_view(r.opcion) == ctl::OptRectifica && valor == "0"
            && !m_form.optionSelected(ctl::OptAgraria, 0)
            && !m_form.optionSelected(ctl::OptAgraria, 1)) {
            m_form.setControlEnabled(ctl::Label1, 9, false);
            m_form.setControlEnabled(ctl::MkePeriodo, -1, false);
        }
    }

    m_form.Calcular113();
    // The stored tax and balance win over what the answers recomputed, shown as their rows
    // showed them.
    m_form.setText(113, TextoCasilla(113, m_form.sCasilla113));
    m_form.setText(140, TextoCasilla(140, m_form.sCasilla140));
}

// ---------------------------------------------------------------------------------------------
// Handlers that load a taxpayer's boxes

void Frm863LoadSave::vaciaCasillas()
{
    for (int n : boxcalc::Frm863Model::aCasillas())
        m_form.setText(n, "");
    // A box that totals its detail was computed again from the emptied detail as the boxes
    // before it were emptied: the form as it opens leaves it blank, and stores no row for it.
    for (int n : boxcalc::kCasillasDeDetalle) {
        if (m_form.ValorCasilla(n) == 0)
            m_form.blankBox(n);
    }
    // Emptied in order, the debt boxes are recomputed from emptied boxes before the total is
    // emptied in its turn: it is recomputed last, so that the empty return shows, stores and
    // reopens one debt.
    m_form.Calcular505_138y139ConEstado();
}

void Frm863LoadSave::TxtRazon_Change()
{
    // A taxpayer chosen for a new return has no stored boxes (a choice of one that has is
    // refused), while the RUC held still is the one chosen before: a load would bring that
    // one's saved return. Each new taxpayer starts empty instead, working copies and answers
    // too, so nothing typed for one taxpayer is shown or stored for another; while the typing
    // belongs to none (before the first accepted choice) only the boxes start empty.
    if (m_form.iAccion == 0 && !m_form.bHistorico) {
        pCargaTemporales(std::string());
        if (!m_form.sRucDueno.empty())
            vaciaIdentificacion();
    } else if (CargaCasillas()) {
        return;
    }
    vaciaCasillas();
}

void Frm863LoadSave::CmbRuc_Click(int index)
{
    if (index < 0 || index >= static_cast<int>(CmbRucItems.size()))
        return;
    const std::string &item = CmbRucItems[static_cast<std::size_t>(index)];
    const std::string ruc = Recorta(Izquierda(item, 11));
    // The item's name starts after the 11 digits and 7 blanks: the window from position 16
    // shows it after three of those blanks, which the save trims from box 801.
    const std::string razon = Medio(item, 16, 50);
    const auto muestra = [&] {
        m_form.setControlNumber(ctl::CmbRuc, -1, index);
        m_form.setControlText(ctl::CmbRuc, -1, item);
        m_form.setControlText(ctl::TxtRazon, -1, razon);
    };
    // The taxpayer decides, not the name that two of them may share: the one the typing
    // belongs to, chosen again, keeps everything typed for it, also after a refused choice.
    if (!m_form.sRucDueno.empty() && ruc == m_form.sRucDueno) {
        muestra();
        if (m_form.iAccion != 0)
            return;
        m_form.sNueva = "S";
        m_form.sRuc = ruc;
        sRazon = Recorta(razon);
        // The rate goes by the RUC the list shows: an answer given while another taxpayer
        // was shown computed the tax at that one's rate.
        m_form.Calcular113();
        m_form.SetFocus(ctl::TxtTelefono);
        if (BarraEstado)
            BarraEstado(ruc, sRazon, m_form.gsPeriodo, m_form.gsFormulario);
        return;
    }
    if (m_form.iAccion != 0) {
        muestra();
        TxtRazon_Change();
        m_form.sRucDueno = ruc;
        return;
    }

    auto rs = db().OpenRecordset("SELECT doc_id_d FROM CAB WHERE doc_id_d=? AND tip_doc_d=6"
                                 " AND periodo=? AND formulario=?",
                                 {dao::Value(ruc), dao::Value(m_form.gsPeriodo),
                                  dao::Value(m_form.gsFormulario)});
    const bool existe = !rs->EOF_();
    rs->Close();
    muestra();
    if (existe) {
        // Refused: the return being typed stays as it is and keeps its taxpayer, while
        // Grabar and Validar refuse the one shown.
        m_form.setTab(ctl::SSTab1, 0);
        m_form.sNueva = "N";
        msg::show(kMsgDeclaracionExiste, msg::Buttons::Ok, msg::Icon::Critical,
                  boxcalc::kFrm863Caption);
        m_form.SetFocus(ctl::CmbRuc);
        m_form.sRuc.clear();
        sRazon.clear();
        if (BarraEstado)
            BarraEstado("", "", m_form.gsPeriodo, m_form.gsFormulario);
        return;
    }
    TxtRazon_Change();
    m_form.sRucDueno = ruc;
    m_form.sNueva = "S";
    m_form.sRuc = ruc;
    // The name goes with the RUC: the status bar shows both again each time the saved
    // return comes back to the front.
    sRazon = Recorta(razon);
    m_form.SetFocus(ctl::TxtTelefono);
    if (BarraEstado)
        BarraEstado(ruc, sRazon, m_form.gsPeriodo, m_form.gsFormulario);
    m_form.AlgunCambio = true;
}

// ---------------------------------------------------------------------------------------------
// Load and Activate

void Frm863LoadSave::precioDiciembre()
{
    m_form.bCargando = false;
    m_form.gsFactorDic.clear();
    auto rs = db().OpenRecordset(
        "SELECT argumento, funcion FROM PARAM WHERE numero=? AND ARGUMENTO=?",
        {dao::Value(db::param::indicePrecios), dao::Value(m_form.gsPeriodo + "12")});
    if (!rs->EOF_()) {
        m_form.gsFactorDic = Recorta(rs->field(1).toString());
    } else if (m_form.iAccion == 0) {
        // Without the index no new return can be adjusted: only Salir stays usable.
        m_form.setControlEnabled(ctl::SSTab1, -1, false);
        m_form.setControlEnabled(ctl::SSTab2, -1, false);
        m_form.setControlEnabled(ctl::CmdValidar, -1, false);
        m_form.setControlEnabled(ctl::CmdGrabar, -1, false);
        bCancelarPorDefecto = true;
    }
    rs->Close();
    app_state().gsFactorDic = m_form.gsFactorDic;
}

void Frm863LoadSave::soloLectura()
{
    for (int n : boxcalc::Frm863Model::aCasillas()) {
        if (abiertaEnEnviada(n))
            continue;
        m_form.setLocked(n, true);
        m_form.setBackColor(n, boxcalc::kButtonFace);
    }
    m_form.setControlEnabled(ctl::TxtTelefono, -1, false);
    m_form.setControlEnabled(ctl::OptRectifica, 0, false);
    m_form.setControlEnabled(ctl::OptRectifica, 1, false);
    m_form.setControlEnabled(ctl::frame1, 4, false);
    for (const char *marco : kMarcosSoloLectura)
        m_form.setControlEnabled(marco, -1, false);
    for (const char *c : {ctl::TxtNombreA, ctl::TxtNombreN, ctl::CmbZona, ctl::cboTipDocRepLegal,
                          ctl::txtApellidoRL, ctl::txtNombreRL}) {
        m_form.setControlEnabled(c, -1, false);
    }
    for (const auto &[boton, cuantos] : kBotonesAnexos) {
        for (int i = 0; i < cuantos; ++i)
            m_form.setControlEnabled(boton, i, false);
    }
    m_form.setControlEnabled(ctl::CmdValidar, -1, false);
}

bool Frm863LoadSave::Form_Load()
{
    AppState &app = app_state();
    try {
        if (!m_form.database())
            m_form.setDatabase(app.gdbBase.get());
        m_form.setUtilitarios(&app.gUtilitarios);

        if (m_form.iAccion == 1 && !fAccesoContribuyente(m_form.sRuc)) {
            msg::show(kMsgSinAcceso, msg::Buttons::Ok, msg::Icon::Critical,
                      boxcalc::kFrm863Caption);
            return false;
        }
        if (const std::string falta = fTablaDeTrabajoFaltante(); !falta.empty()) {
            std::string texto = kMsgFaltaTablaDeTrabajo;
            texto.replace(texto.find("%1"), 2, falta);
            msg::show(texto, msg::Buttons::Ok, msg::Icon::Critical, boxcalc::kFrm863Caption);
            return false;
        }

        m_form.gsTasa.clear();
        app.gsTasa.clear();
        app.gsAcepta.clear();
        m_form.giEstadoDecl = 0;
        app.giEstadoDecl = 0;
        m_form.setTab(ctl::SSTab1, 0);
        iTabActual = 0;
        m_form.bCargando = true;

        pCargaComboZona();
        cboTipDocRepLegalItems.clear();
        if (CargaComboTipoDocRepLegal)
            cboTipDocRepLegalItems = CargaComboTipoDocRepLegal();
        m_form.setControlNumber(ctl::cboTipDocRepLegal, -1, -1);
        m_form.setFormaPago("X");
        if (m_form.controlText(ctl::MkePeriodo).empty())
            m_form.setControlText(ctl::MkePeriodo, -1, ctl::kMascaraVacia);
        m_form.setTabVisible(ctl::SSTab4, 2, false);
        if (!m_form.bHistorico)
            m_form.setControlVisible(ctl::fraNOrden, -1, false);

        // The boxes that total their detail read the working copies as the stored boxes load.
        pCargaTemporales(m_form.iAccion == 0 ? std::string()
                                             : Recorta(Izquierda(m_form.sRuc, 11)));

        pCargaIdent(m_form.iAccion);

        if (m_form.bHistorico) {
            const std::string norden = Recorta(sNorden);
            m_form.setControlText(ctl::TxtNumOrdenE, 0, sNorden == "0" ? "" : norden);
        }

        precioDiciembre();
        if (m_form.bHistorico)
            soloLectura();

        const std::string ruc = m_form.RucDeclaracion();

        EnlacesGrillas.clear();
        const std::pair<const char *, const char *> grillas[] = {
            {"dtaInversionesExtranjero", "grdInversionesExtranjero"},
            {"dtaInversionesFideicomiso", "grdInversionesFideicomiso"},
            {"dtaVehiculos", "grdVehiculos"},
        };
        const std::string_view tablas[] = {db::table::TMPF863INVEXT, db::table::TMPF863FIDEICO,
                                           db::table::TMPF863VEHIC};
        for (int i = 0; i < 3; ++i) {
            EnlaceGrilla e{grillas[i].first,
                           grillas[i].second,
                           "SELECT * FROM " + std::string(tablas[i])
                               + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=?"
                                 " AND FORMULARIO=?",
                           {dao::Value(ruc), dao::Value(m_form.gsPeriodo),
                            dao::Value(m_form.gsFormulario)}};
            EnlacesGrillas.push_back(e);
            if (EnlazaGrilla)
                EnlazaGrilla(e);
        }

        pCargaListasGrillas();

        m_form.Calcular128_131(128);
        m_form.Calcular126_131(126);
        m_form.AlgunCambio = false;
        if (!m_form.bHistorico && m_form.iAccion == 1)
            cuadraDetalle();
    } catch (const std::exception &e) {
        m_form.bCargando = false;
        reportaError(e);
        return false;
    }
    return true;
}

void Frm863LoadSave::cuadraDetalle()
{
    std::map<int, std::string> guardados;
    auto rs = db().OpenRecordset("SELECT casilla, i_valor FROM DET WHERE doc_id_d=?"
                                 " AND tip_doc_d=6 AND periodo=? AND formulario=?"
                                 " AND casilla IN ('103', '105', '317', '328', '417', '428',"
                                 " '126', '128')",
                                 {dao::Value(Recorta(m_form.sRuc)), dao::Value(m_form.gsPeriodo),
                                  dao::Value(m_form.gsFormulario)});
    for (; !rs->EOF_(); rs->MoveNext()) {
        guardados[static_cast<int>(numfmt::Val(rs->field(0).toString()))] = Recorta(
            rs->field(1).toString());
    }
    rs->Close();
    // The payment totals were computed from their monthly rows before: they differ when
    // those rows no longer give the stored amounts.
    bool pagosDistintos = false;
    for (int n : {126, 128}) {
        const std::string &guardado = guardados[n];
        if (TextoCasilla(n, guardado.empty() ? "0" : guardado)
            != TextoCasilla(n, numfmt::NumberText(m_form.ValorCasilla(n))))
            pagosDistintos = true;
    }
    std::vector<int> distintas;
    for (int n : boxcalc::kCasillasDeDetalle) {
        const std::string &guardado = guardados[n];
        const double detalle = m_form.TotalDelDetalle(n);
        if (TextoCasilla(n, guardado.empty() ? "0" : guardado)
            != TextoCasilla(n, numfmt::NumberText(detalle)))
            distintas.push_back(n);
    }
    if (pagosDistintos)
        m_form.AlgunCambio = true;
    if (distintas.empty())
        return;
    // Each change totals the box from its detail and computes what depends on it. The screen
    // then no longer shows what is stored: leaving asks to save it.
    for (int n : distintas)
        m_form.TxtValor_Change(n);
    // The stored tax was put back over the recomputed one; with another taxable income it is
    // computed again.
    if (distintas.front() == 103 || distintas.front() == 105)
        m_form.TxtValor_Change(110);
    m_form.AlgunCambio = true;
}

void Frm863LoadSave::Form_Activate()
{
    AppState &app = app_state();
    if (!m_form.AlgunCambio) {
        if (iTabActual == 0 && m_form.bHistorico && m_form.controlEnabled(ctl::TxtNumOrdenE, 0)) {
            m_form.SetFocus(ctl::TxtNumOrdenE, 0);
        }
        if (BarraEstado)
            BarraEstado(m_form.sRuc, sRazon, m_form.gsPeriodo, m_form.gsFormulario);
    }
    if (m_form.iAccion == 0) {
        if (m_form.controlEnabled(ctl::CmbRuc))
            m_form.SetFocus(ctl::CmbRuc);
    } else if (m_form.iAccion == 1) {
        if (m_form.controlEnabled(ctl::TxtTelefono))
            m_form.SetFocus(ctl::TxtTelefono);
    }
    m_form.setControlText(ctl::TxtUbigeo, -1, app.gsUbigeo);
    app.gsUbigeo = Recorta(app.gsUbigeo);
    m_form.setTabVisible(ctl::SSTab1, 6, false);
}

} // namespace loadsave
