// Grabar: the checks, then header, boxes, coded boxes, prior-year losses, payments, the module
// tables and the assistants' detail in one transaction, then the closing messages.
#include "return_form/load_save/frm863_load_save.h"

#include "return_form/load_save/boxes.h"

#include "return_form/box_calc/payment_factors.h"
#include "return_form/consistency/frm863_consist.h"
#include "return_form/consistency/valida_periodo.h"

#include "db/control_number.h"
#include "db/names.h"
#include "db/working_copies.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"

#include <QDate>

namespace loadsave {

namespace {

// Builds the key parameters in the order RUC, period, form; every query that uses it must list its
// placeholders as DOC_ID_D, PERIODO, FORMULARIO in that order.
dao::Params claveDeclaracion(const std::string &ruc, const boxcalc::Frm863Model &form)
{
    return {dao::Value(ruc), dao::Value(form.gsPeriodo), dao::Value(form.gsFormulario)};
}

} // namespace

// The RUC the return is declared under. CmdGrabar_Click uses it for the access check, the loss
// rows and the working copies, while the header and the boxes are keyed by m_form.sRuc.
std::string Frm863LoadSave::rucGrabar() const
{
    return m_form.RucDeclaracion();
}

// ---------------------------------------------------------------------------------------------
// Checks

bool Frm863LoadSave::rechaza(const char *mensaje, int pagina, const char *control, int indice)
{
    // Moves to the page of the failing field, shows the message and focuses the field only if it
    // is enabled. It always returns false, so a check can end with return rechaza(...). Page 5
    // also opens the first tab of SSTab4.
    m_form.setTab(ctl::SSTab1, pagina);
    if (pagina == 5)
        m_form.setTab(ctl::SSTab4, 0);
    msg::show(mensaje, msg::Buttons::Ok, msg::Icon::Critical, boxcalc::kFrm863Caption);
    // Boxes (TxtValor) report being enabled through the model's per-box state; any other control
    // reports it through its own control state.
    const bool esCasilla = std::string_view(control) == ctl::TxtValor;
    const bool habilitado = esCasilla ? m_form.enabled(indice)
                                      : m_form.controlEnabled(control, indice);
    if (habilitado)
        m_form.SetFocus(control, indice);
    return false;
}

bool Frm863LoadSave::rucValido(const std::string &texto) const
{
    // Both must pass: the utility check sees the trimmed text, fValidaDocumento sees it as typed,
    // with document type "06".
    return app_state().gUtilitarios.ValidaRUC(Recorta(texto)) && fValidaDocumento("06", texto);
}

// Runs the checks in a fixed order and stops at the first failure, which moves to that field's
// page. It returns true only when every check passes.
bool Frm863LoadSave::chequeos(const std::string &ruc)
{
    // The taxpayer and duplicate checks apply only when iAccion is 0.
    if (m_form.iAccion == 0) {
        // The first 11 characters of the combo text hold the RUC; if they are blank, no taxpayer
        // was chosen.
        if (Recorta(Izquierda(m_form.controlText(ctl::CmbRuc), 11)).empty())
            return rechaza(kMsgSinContribuyente, 0, ctl::CmbRuc, -1);
        if (m_form.sNueva == "N")
            return rechaza(kMsgDeclaracionExiste, 0, ctl::CmbRuc, -1);
    }

    // A date box the screen never wrote reads as the empty mask.
    const std::string fecha = m_form.controlText(ctl::MkePeriodo);
    // A blank box, or one still showing the empty mask, is accepted. Any other text must be a date
    // and pass the period check.
    if (fecha != ctl::kMascaraVacia && !fecha.empty()
        && (!consistency::EsFecha(fecha) || !consistency::ValidaPeriodo(fecha))) {
        return rechaza(kMsgFechaInvalida, 0, ctl::MkePeriodo, -1);
    }

    const auto texto = [this](int n) { return Recorta(m_form.text(n)); };
    // Returns the message for box n, or nullptr if the box is fine. A filled box must be a valid
    // RUC, and it must not be the declarant's RUC.
    const auto rucDe = [&](int n) -> const char * {
        if (!texto(n).empty() && !rucValido(m_form.text(n)))
            return kMsgRucInvalido;
        if (texto(n) == ruc)
            return kMsgRucIgual;
        return nullptr;
    };

    if (const char *m = rucDe(231))
        return rechaza(m, 5, ctl::TxtValor, 231);
    if (const char *m = rucDe(232))
        return rechaza(m, 5, ctl::TxtValor, 232);
    // The two beneficiary RUCs may not repeat each other; two blank boxes are allowed.
    if (!texto(231).empty() && texto(231) == texto(232))
        return rechaza(kMsgRucBeneficiarios, 5, ctl::TxtValor, 231);
    // Boxes 234 and 235 together may not exceed box 230. For example, 600 + 500 = 1100 against
    // 1000 is rejected, and focus goes to 230.
    if (m_form.ValorCasilla(234) + m_form.ValorCasilla(235) > m_form.ValorCasilla(230))
        return rechaza(kMsgCasilla230, 5, ctl::TxtValor, 230);
    if (const char *m = rucDe(208))
        return rechaza(m, 5, ctl::TxtValor, 208);

    // The first two characters of the combo give the legal representative's document type. "06"
    // runs the RUC checks on box 226, and "01" requires box 226 to be exactly 8 characters long.
    // Any other type leaves box 226 unchecked.
    const std::string tipo = Izquierda(m_form.controlText(ctl::cboTipDocRepLegal), 2);
    if (tipo == "06") {
        if (!texto(226).empty() && !rucValido(m_form.text(226)))
            return rechaza(kMsgRucInvalido, 5, ctl::TxtValor, 226);
        if (texto(226) == ruc)
            return rechaza(kMsgRucIgual, 5, ctl::TxtValor, 226);
    } else if (tipo == "01" && Largo(m_form.text(226)) != 8) {
        return rechaza(kMsgDni, 5, ctl::TxtValor, 226);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Header and boxes

bool Frm863LoadSave::completa()
{
    // A completeness callback set on this object takes precedence. Otherwise one Frm863Consist is
    // created on first use and reused.
    if (DeclaracionCompleta)
        return DeclaracionCompleta();
    if (!m_consist)
        m_consist = std::make_unique<consistency::Frm863Consist>(m_form);
    return m_consist->DeclaracionCompleta();
}

// Inserts or edits the CAB row of the return. The key fields are written only when the row is new;
// the processing date is written as dd/MM/yyyy on every save.
void Frm863LoadSave::grabaCabecera(const std::string &ruc)
{
    auto rs = db().OpenRecordset("SELECT * FROM CAB WHERE DOC_ID_D=? AND TIP_DOC_D=6"
                                 " AND PERIODO=? AND FORMULARIO=?",
                                 claveDeclaracion(ruc, m_form), dao::RecordsetType::Dynaset);
    if (rs->EOF_()) {
        rs->AddNew();
        rs->setField("tip_doc_d", dao::Value(6));
        rs->setField("doc_id_d", dao::Value(ruc));
        rs->setField("periodo", dao::Value(m_form.gsPeriodo));
        rs->setField("formulario", dao::Value(m_form.gsFormulario));
    } else {
        rs->Edit();
    }
    rs->setField("fec_pro",
                 dao::Value(
                     QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString()));

    const boxcalc::PaymentData &pago = m_form.FormaDePagoZRV1();
    // Box 180 is formatted without decimals; a blank box gives an empty amount.
    const std::string importe = Recorta(m_form.text(180)).empty()
                                    ? std::string()
                                    : numfmt::Format(std::string_view(m_form.text(180)),
                                                     "###########0");
    // A cheque payment fills the bank, the cheque number and the cheque amount and blanks the cash
    // column. Any other form of payment blanks the cheque columns and puts the amount in cash, or
    // a single space if there is none.
    if (pago.formapago == "C") {
        rs->setField("bcolibrad", dao::Value(pago.banco));
        rs->setField("nrocheque", dao::Value(pago.numcheque));
        rs->setField("cheque", dao::Value(importe));
        rs->setField("efectivo", dao::Value(" "));
    } else {
        rs->setField("bcolibrad", dao::Value(" "));
        rs->setField("nrocheque", dao::Value(" "));
        rs->setField("cheque", dao::Value(" "));
        rs->setField("efectivo", dao::Value(importe.empty() ? std::string(" ") : importe));
    }

    // A complete return sets the form state to 1 and the stored estado to 0; an incomplete one
    // sets 3 and 9. The state is copied to the app state, and mensajesFinales later reads the 3.
    const bool esCompleta = completa();
    m_form.giEstadoDecl = esCompleta ? 1 : 3;
    app_state().giEstadoDecl = m_form.giEstadoDecl;
    rs->setField("estado", dao::Value(esCompleta ? 0 : 9));
    rs->setField("rectifica", dao::Value(fValorOpcion(ctl::OptRectifica)));
    // The control number is the last field set before Update, after every other field of the row.
    rs->setField("cnumero", dao::Value(db::fNumeroControl(*rs, 5)));
    rs->Update();
    rs->Close();
}

// GrabarCasilla skips blank values and never deletes, so without this delete a box emptied on
// screen would keep its old row.
void Frm863LoadSave::borraCasillas(const std::string &ruc)
{
    // Every box row: the form's boxes are written next, the assistants' from their working
    // copy.
    db().Execute("DELETE FROM DET WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=?"
                 " AND FORMULARIO=?",
                 claveDeclaracion(ruc, m_form));
}

void Frm863LoadSave::grabaCasillas(const std::string &ruc)
{
    // Option "No" of the patrimonial question leaves out its boxes.
    const bool sinPatrimonio = m_form.optionSelected(ctl::OptPatrimonial, 0);
    // When the patrimonial answer is "No" (option 0), boxes 840 to 853 are skipped; after
    // borraCasillas they are left with no row.
    for (int n : boxcalc::Frm863Model::aCasillas()) {
        if (sinPatrimonio && n >= 840 && n <= 853)
            continue;
        GrabarCasilla(std::to_string(n), Recorta(m_form.text(n)), ruc, m_form.gsPeriodo);
    }
}

void Frm863LoadSave::grabaCodificadas(const std::string &ruc, bool sinAmazonia)
{
    // When the Amazonia tab is hidden, every value marked amazonia becomes empty, and
    // GrabarCasilla then writes no row for it.
    const auto amazonia = [&](bool deAmazonia, const std::string &valor) {
        return sinAmazonia && deAmazonia ? std::string() : valor;
    };
    const std::string rectifica = fValorOpcion(ctl::OptRectifica);
    const std::string fecha = m_form.controlText(ctl::MkePeriodo);
    // Turns dd/mm/yyyy into yyyymmdd. For example, "15/03/2004" becomes "2004" + "03" + "15" =
    // "20040315"; MuestraCasilla reverses this on load.
    const std::string fechaAlmacenada = Recorta(Derecha(fecha, 4)) + Medio(fecha, 4, 2)
                                        + Recorta(Izquierda(fecha, 2));
    const boxcalc::PaymentData &pago = m_form.FormaDePagoZRV1();

    // The name field of a new return shows the name after blanks of the taxpayer list's
    // entry; box 801 holds the name itself, however the return was opened.
    const std::string razon = Izquierda(Recorta(m_form.controlText(ctl::TxtRazon)), 15);
    // Fixed identity rows: 005 and 871 both hold the rectification option, and 200 holds the
    // stored date.
    std::vector<std::pair<std::string, std::string>> codificadas = {
        {"002", m_form.sRuc}, {"801", razon},           {"005", rectifica},
        {"871", rectifica},   {"200", fechaAlmacenada},
    };
    // Each answer row uses its box number padded to three digits as the box key.
    for (const auto &r : kRespuestasCodificadas) {
        codificadas.emplace_back(numfmt::ZeroPad(r.casilla, 3),
                                 amazonia(r.amazonia, fValorOpcion(r.opcion)));
    }
    for (const auto &c : kCamposCodificados) {
        const std::string &t = m_form.controlText(c.campo);
        codificadas.emplace_back(numfmt::ZeroPad(c.casilla, 3),
                                 amazonia(c.amazonia,
                                          c.largo > 0 ? Izquierda(t, c.largo) : Recorta(t)));
    }
    // Box 012 is always listed but is skipped when blank. Box 015, the bank, is added only for a
    // cheque payment.
    codificadas.emplace_back("599", pago.formapago);
    codificadas.emplace_back("012", pago.numcheque);
    if (pago.formapago == "C")
        codificadas.emplace_back("015", pago.banco);
    codificadas.emplace_back("721", "1.1");
    // A minus sign in box 140 is also saved as box 142, which MuestraCasilla uses to give 140 back
    // its sign.
    if (m_form.text(140).find('-') != std::string::npos)
        codificadas.emplace_back("142", m_form.text(140));

    // Rows are written in list order. GrabarCasilla edits an existing row of the same box, so a
    // repeated box number keeps the last value.
    for (const auto &[casilla, valor] : codificadas)
        GrabarCasilla(casilla, valor, ruc, m_form.gsPeriodo);
}

// After the commit, clears from the screen the Amazonia options, fields and ubigeo that were
// stored as empty.
void Frm863LoadSave::limpiaAmazonia()
{
    for (const auto &r : kRespuestasCodificadas) {
        if (r.amazonia)
            m_form.clearOption(r.opcion);
    }
    for (const auto &c : kCamposCodificados) {
        if (c.amazonia)
            m_form.setControlText(c.campo, -1, "");
    }
    app_state().gsUbigeo.clear();
}

// ---------------------------------------------------------------------------------------------
// Prior-year losses, payments and module tables

void Frm863LoadSave::borraPerdidas(const std::string &ruc)
{
    // The working copy is stored with the others, so none is stored.
    db().Execute("DELETE FROM " + std::string(db::table::TMPF863PTCEA)
                     + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?",
                 claveDeclaracion(ruc, m_form));
}

// Sets the payment factor of each month from January of the period year to March of the next year.
// For period 2003, m = 1 gives "200301", m = 13 gives "200401" and m = 15 gives "200403".
void Frm863LoadSave::grabaPagos()
{
    dao::Database &base = db();
    // Boxes 481 and 483 decide whether the factors are inflation-adjusted. CmdGrabar_Click has
    // already required a December index in that case.
    const bool ajustado = boxcalc::AjusteInflacion(m_form.text(481), m_form.text(483));
    const int anio = static_cast<int>(numfmt::Val(m_form.gsPeriodo));
    const std::string actualiza = "UPDATE " + std::string(db::table::TMPACTA) + " SET ";
    for (int m = 1; m <= 15; ++m) {
        const std::string perPag = std::to_string(m > 12 ? anio + 1 : anio)
                                   + numfmt::ZeroPad(m > 12 ? m - 12 : m, 2);
        const double factor = boxcalc::FactorPago(base, ajustado, m_form.gsFactorDic,
                                                  m_form.gsPeriodo, perPag);
        base.Execute(actualiza + "factor=? WHERE PER_PAG=?",
                     {dao::Value(factor), dao::Value(perPag)});
    }
    // The imports leave the factor unset; a month after the fifteen (April 2004 of the
    // additional advance payments) is not adjusted, like the other months of 2004.
    base.Execute(actualiza + "factor=1 WHERE factor IS NULL");
}

// ---------------------------------------------------------------------------------------------
// Grabar

void Frm863LoadSave::mensajesFinales(std::exception_ptr despues)
{
    // Compares box 180 with box 146. More paid shows the excess message, unless 180 is 0 and 146
    // is negative (for example 0 against -50 shows nothing). Less paid shows the payment-order
    // message, and equal amounts show neither.
    const double p = m_form.ValorCasilla(180);
    const double s = m_form.ValorCasilla(146);
    if (p > s && !(p == 0 && s < 0)) {
        msg::show(kMsgPagoExceso, msg::Buttons::Ok, msg::Icon::Information,
                  boxcalc::kFrm863Caption);
    } else if (p < s) {
        msg::show(kMsgOrdenPago, msg::Buttons::Ok, msg::Icon::Information,
                  boxcalc::kFrm863Caption);
    }

    // Marks the screen as saved before any message, so a later failure does not leave it flagged
    // as changed.
    m_form.AlgunCambio = false;
    const bool conInconsistencias = m_form.giEstadoDecl == 3;
    std::string texto;
    // Message 152 is for an incomplete return and 151 for a complete one. If the lookup fails, a
    // built-in text is shown instead. Its error is kept only when no earlier failure is already
    // waiting to be reported.
    try {
        texto = fMensajeError(conInconsistencias ? 152 : 151);
    } catch (const std::exception &) {
        if (!despues)
            despues = std::current_exception();
        texto = conInconsistencias ? kMsgGrabadaConInconsistencias : kMsgGrabada;
    }
    msg::show(texto, msg::Buttons::Ok,
              conInconsistencias ? msg::Icon::Exclamation : msg::Icon::Information,
              boxcalc::kFrm863Caption);
    // Whatever was stored, the form and app states return to 1 once the message has been shown.
    m_form.giEstadoDecl = 1;
    app_state().giEstadoDecl = 1;
    if (!despues)
        return;
    // The kept failure is reported only after the clerk has been told the return was stored.
    try {
        std::rethrow_exception(despues);
    } catch (const std::exception &e) {
        reportaError(e);
    }
}

// A sent (historical) return only gets its order number registered. Otherwise the flow is: checks,
// access, the December index, one transaction of all writes, the post-commit screen updates, and
// then the messages. The second member of the result is true only for a registered order number.
ResultadoGrabar Frm863LoadSave::CmdGrabar_Click()
{
    const std::string ruc = rucGrabar();
    try {
        if (m_form.bHistorico)
            return registraNumeroOrden(ruc);

        if (!chequeos(ruc))
            return {FinGrabar::Rechazado, false};
        const std::string sRuc = Recorta(m_form.sRuc);
        // Access is required for the declared RUC, and also for sRuc when it differs.
        if (!fAccesoContribuyente(ruc) || (sRuc != ruc && !fAccesoContribuyente(sRuc))) {
            msg::show(kMsgSinAcceso, msg::Buttons::Ok, msg::Icon::Critical,
                      boxcalc::kFrm863Caption);
            return {FinGrabar::SinAcceso, false};
        }
        // Adjusted factors need the December index, so its absence is rejected before anything is
        // written.
        if (boxcalc::AjusteInflacion(m_form.text(481), m_form.text(483))
            && numfmt::Val(Recorta(m_form.gsFactorDic)) == 0) {
            msg::show(kMsgSinIndiceDiciembre, msg::Buttons::Ok, msg::Icon::Critical,
                      boxcalc::kFrm863Caption);
            return {FinGrabar::Rechazado, false};
        }
    } catch (const std::exception &e) {
        reportaError(e);
        return {FinGrabar::Fallo, false};
    }

    // What the screen shows at this moment decides; the screen itself changes only once
    // the rows are stored.
    const bool sinAmazonia = !m_form.tabVisible(ctl::SSTab2, 2);
    const bool sinPerdidas = !m_form.tabVisible(ctl::SSTab4, 2);
    // grabaCabecera changes giEstadoDecl, so a failed transaction puts the earlier state back in
    // the form and the app.
    const int estadoAntes = m_form.giEstadoDecl;
    try {
        // Every write below belongs to this transaction. An exception before commit leaves it
        // uncommitted, and the catch reports it as Fallo.
        dao::Transaction t(db());
        // The header and the boxes are keyed by sRuc; the loss rows and the working copies are
        // keyed by ruc.
        grabaCabecera(m_form.sRuc);
        borraCasillas(m_form.sRuc);
        grabaCasillas(m_form.sRuc);
        grabaCodificadas(m_form.sRuc, sinAmazonia);
        if (sinPerdidas)
            borraPerdidas(ruc);
        grabaPagos();
        db::storeWorkingCopies(db(),
                               db::ReturnKey::current(ruc, m_form.gsPeriodo, m_form.gsFormulario));
        t.commit();
    } catch (const std::exception &e) {
        m_form.giEstadoDecl = estadoAntes;
        app_state().giEstadoDecl = estadoAntes;
        // A commit whose outcome is unknown adds its own message to the report; any other failure
        // adds none.
        const bool incierta = dynamic_cast<const dao::CommitUncertain *>(&e) != nullptr;
        reportaError(e, incierta ? kMsgGrabacionIncierta : "");
        return {FinGrabar::Fallo, false};
    }

    // The return is stored: the clerk is told so, and then of any failure after the commit.
    std::exception_ptr despues;
    // The rows are already committed, so a failure here does not change the Grabado result. It is
    // passed on to be reported after the messages.
    try {
        if (sinAmazonia)
            limpiaAmazonia();
        if (sinPerdidas && RefrescaPerdidas)
            RefrescaPerdidas();
    } catch (const std::exception &) {
        despues = std::current_exception();
    }
    mensajesFinales(despues);
    return {FinGrabar::Grabado, false};
}

// ---------------------------------------------------------------------------------------------
// Order number of a sent return

ResultadoGrabar Frm863LoadSave::registraNumeroOrden(const std::string &ruc)
{
    // Checks the two parts of the order number against sNumControl, then checks access. It then
    // sets norden in the HCAB row of this correlative and keeps the HDET box 806 row in line with
    // the second part, all in one transaction.
    AppState &app = app_state();
    const std::string primera = Recorta(m_form.controlText(ctl::TxtNumOrdenE, 0));
    const std::string segunda = Recorta(m_form.controlText(ctl::TxtNumOrdenE, 1));
    if (!app.gUtilitarios.ValidaNumeroOrden(sNumControl, primera, segunda)) {
        msg::show(kMsgOrdenNoCorresponde, msg::Buttons::Ok, msg::Icon::Information,
                  boxcalc::kFrm863Caption);
        return {FinGrabar::OrdenNoCorresponde, false};
    }
    if (!fAccesoContribuyente(ruc)) {
        msg::show(kMsgSinAcceso, msg::Buttons::Ok, msg::Icon::Critical, boxcalc::kFrm863Caption);
        return {FinGrabar::SinAcceso, false};
    }

    const dao::Params clave{dao::Value(ruc), dao::Value(m_form.gsPeriodo),
                            dao::Value(m_form.gsFormulario), dao::Value(m_form.sCorrel)};
    try {
        dao::Database &base = db();
        dao::Transaction t(base);
        auto hcab = base.OpenRecordset("SELECT * FROM HCAB WHERE DOC_ID_D=? AND TIP_DOC_D=6"
                                       " AND PERIODO=? AND FORMULARIO=? AND CORREL=?",
                                       clave, dao::RecordsetType::Dynaset);
        // If there is no sent header, nothing has been written, so returning here leaves the
        // transaction uncommitted.
        if (hcab->EOF_()) {
            hcab->Close();
            msg::show(kMsgEnviadaNoEncontrada, msg::Buttons::Ok, msg::Icon::Critical,
                      boxcalc::kFrm863Caption);
            return {FinGrabar::Fallo, false}; // the transaction rolls back unused
        }
        // The first part becomes the order number; a value of 0 is stored as null.
        const auto norden = static_cast<std::int64_t>(numfmt::Val(primera));
        hcab->Edit();
        hcab->setField("norden", norden == 0 ? dao::Value() : dao::Value(norden));
        hcab->Update();
        hcab->Close();

        auto hdet = base.OpenRecordset("SELECT * FROM HDET WHERE DOC_ID_D=? AND TIP_DOC_D=6"
                                       " AND PERIODO=? AND FORMULARIO=? AND CORREL=?"
                                       " AND CASILLA='806'",
                                       clave, dao::RecordsetType::Dynaset);
        // If the row is missing and the second part is given, a row is inserted. If the row exists
        // and the part is empty, the row is deleted; if both are present, the value is updated. If
        // both are missing, nothing happens.
        if (hdet->EOF_()) {
            if (!segunda.empty()) {
                hdet->AddNew();
                hdet->setField("tip_doc_d", dao::Value(6));
                hdet->setField("doc_id_d", dao::Value(ruc));
                hdet->setField("periodo", dao::Value(m_form.gsPeriodo));
                hdet->setField("formulario", dao::Value(m_form.gsFormulario));
                hdet->setField("correl", dao::Value(m_form.sCorrel));
                hdet->setField("casilla", dao::Value("806"));
                hdet->setField("i_valor", dao::Value(segunda));
                hdet->setField("idcasilla", dao::Value("01"));
                hdet->setField("estado", dao::Value(0));
                // The control number (variant 7) is the last field set before Update.
                hdet->setField("cnumero", dao::Value(db::fNumeroControl(*hdet, 7)));
                hdet->Update();
            }
        } else if (segunda.empty()) {
            hdet->Delete();
        } else {
            hdet->Edit();
            hdet->setField("i_valor", dao::Value(segunda));
            hdet->Update();
        }
        hdet->Close();
        t.commit();
    } catch (const std::exception &e) {
        reportaError(e);
        return {FinGrabar::Fallo, false};
    }

    msg::show(kMsgOrdenRegistrada, msg::Buttons::Ok, msg::Icon::Exclamation, "Mensaje");
    // Clears the ubigeo, and returns true as the second member, which only this path does.
    app.gsUbigeo.clear();
    return {FinGrabar::OrdenRegistrada, true};
}

} // namespace loadsave
