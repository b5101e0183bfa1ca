// The identification page: the taxpayer of a new return, the representative's document
// type, the registration zone, the fiscal domicile's location, the agrarian date, the key
// rules of its fields, and the yes/no answers that open and close what belongs to them.

#include "return_form/pages/frm863.h"
#include "platform/format/text.h"

#include "platform/controls/combo.h"
#include "platform/controls/label.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "return_form/consistency/valida_periodo.h"
#include "shell/app_state.h"
#include "shell/frmubigeo.h"
#include "shell/shared_helpers.h"
#include "shell/mensajes.h"

namespace ctl = boxcalc::ctl;

namespace {

// Checks only the ASCII letters and digits, so accented letters and 'ñ' fail here and are
// swallowed by the key filters below unless an earlier filter has already turned them into
// something else.
bool letraODigito(int k)
{
    return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || (k >= '0' && k <= '9');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Small services over the model

bool Frm863::opcion(const std::string &nombre, int indice) const
{
    // Reads the selection from the model, not from the widget, so it reflects whatever OptClick
    // last recorded through selectOption.
    return m_model.optionSelected(nombre, indice);
}

// Enabling goes through the model by control name and index; callers pass -1 for controls that are
// not part of an array.
void Frm863::habilita(const std::string &nombre, int indice, bool enabled)
{
    m_model.setControlEnabled(nombre, indice, enabled);
}

// Each yes/no answer is a two-member option array, so both index 0 and index 1 are switched
// together.
void Frm863::habilitaPar(const std::string &nombre, bool enabled)
{
    habilita(nombre, 0, enabled);
    habilita(nombre, 1, enabled);
}

// Writes by control name, whereas ponTexto addresses a numbered box; the index is always -1 here.
void Frm863::ponControl(const std::string &nombre, const std::string &t)
{
    m_model.setControlText(nombre, -1, t);
}

// Selection goes through the widget rather than m_model.selectOption, so the control's own click
// handling takes part; a name that Opt does not resolve is ignored.
void Frm863::seleccionaOpcion(const std::string &nombre, int indice)
{
    // As in code on the platform: Click runs even when the option was selected already.
    if (controls::OptionArray *arr = Opt(nombre))
        arr->item(indice)->setValue(true);
}

// ---------------------------------------------------------------------------------------------
// Taxpayer, document type, zone, location, date, name

void Frm863::CmbRuc_Click()
{
    // Narrowed to the RUC: 1410 twips rather than 1370, the least that shows its 11 digits
    // beside the arrow in this system's font (the screen test holds it to that).
    controls::resizeTwips(CmbRuc, kAnchoCmbRucElegido, controls::heightTwips(CmbRuc));
    pAnchoListaCombo(this, CmbRuc, 65);
    try {
        // The load/save layer receives the chosen list index; a DAO failure is shown with its
        // number and description and ends the click, while any other exception type passes on to
        // the caller.
        m_ls->CmbRuc_Click(CmbRuc->ListIndex());
    } catch (const dao::DaoError &e) {
        msg::show("Error Número : " + std::to_string(e.number()) + "\n" + e.description(),
                  msg::Buttons::Ok, msg::Icon::Critical, mensajes::kErrorSentenciaSql);
    }
}

void Frm863::cboTipDocRepLegal_Click()
{
    // The first two characters of the entry are the document-type code; for example, an entry
    // starting "01" yields code "01".
    const QString entrada = cboTipDocRepLegal->Text();
    const QString codigo = entrada.left(2);
    // lblocul holds the code from the previous pick, so box 226 is blanked only when the code
    // really changes and the form is not loading a stored return.
    if (codigo != lblocul->text() && !m_model.bCargando)
        ponTexto(226, "");
    lblocul->setText(codigo);
    ponTexto(225, codigo.toStdString());
    // The maximum length of box 226 comes from the two characters at zero-based position 67 of the
    // entry; for example, if they read "08", box 226 accepts at most 8 characters.
    m_model.setMaxLength(226, static_cast<int>(numfmt::Val(entrada.mid(67, 2).toStdString())));
    marca();
}

void Frm863::CmbZona_Click()
{
    // Only the last two characters of the zone entry go to box 209.
    ponTexto(209, CmbZona->Text().right(2).toStdString());
    marca();
}

void Frm863::CmdZona1_Click()
{
    // gsModoUbigeo carries the chosen zone to the picker: "1" for the first option, "2" for the
    // second, and empty when neither is selected.
    AppState &app = app_state();
    if (opcion(ctl::OptZona, 0))
        app.gsModoUbigeo = "1";
    else if (opcion(ctl::OptZona, 1))
        app.gsModoUbigeo = "2";
    else
        app.gsModoUbigeo.clear();
    // A hook installed through abreFrmUbigeo takes the place of the modal picker; either way,
    // gsUbigeo is read only after the choice is complete.
    if (abreFrmUbigeo()) {
        abreFrmUbigeo()();
    } else {
        frmUbigeo picker(this);
        picker.setWindowTitle(QStringLiteral("Ubigeo Zona ")
                              + QString::fromStdString(app.gsModoUbigeo));
        picker.exec();
    }
    // The activation that follows the picker shows the code; it is shown at once as well.
    ponControl("TxtUbigeo", app.gsUbigeo);
}

void Frm863::TxtUbigeo_Change()
{
    // Every edit of the field, including those made through ponControl, overwrites gsUbigeo with
    // the trimmed text; abreRegimen therefore saves and restores the value around blanking the
    // field.
    app_state().gsUbigeo = text::trim(TxtUbigeo->Text().toStdString());
}

void Frm863::MkePeriodo_Change()
{
    const std::string fecha = MkePeriodo->Text().toStdString();
    // An underscore means the mask is still incomplete, so the change is only marked and no date
    // check is made.
    if (fecha.find('_') != std::string::npos) {
        marca();
        return;
    }
    // With the agrarian answer set to yes (index 1), the date must also pass ValidaPeriodo;
    // otherwise EsFecha alone decides.
    const bool valida = opcion(ctl::OptAgraria, 1)
                            ? consistency::EsFecha(fecha) && consistency::ValidaPeriodo(fecha)
                            : consistency::EsFecha(fecha);
    if (valida) {
        marca();
        return;
    }
    // On a bad date, the form returns to the first page and puts the focus back on the date, so
    // the user cannot move on with it.
    m_model.setTab(ctl::SSTab1, 0);
    msg::show("La Fecha no es Válida.", msg::Buttons::Ok, msg::Icon::Critical,
              boxcalc::kFrm863Caption);
    m_model.SetFocus("MkePeriodo");
}

void Frm863::TxtRazon_Change()
{
    try {
        m_ls->TxtRazon_Change();
    } catch (const std::exception &e) {
        loadsave::reportaError(e);
    }
}

// KeyAscii is passed by reference, and setting it to 0 swallows the key. Enter acts as Tab except
// in the two form-number fields, and it then still runs through the filters below; for example, in
// TxtActFijAmazonia, 13 is neither a digit nor 8, so it becomes 0.
void Frm863::teclaIdentificacion(QWidget *w, int &KeyAscii)
{
    const Utilitarios &u = app_state().gUtilitarios;
    const bool sinTab = w == TxtNumOrdenF2119 || w == TxtNumOrdenF2305;
    if (KeyAscii == 13 && !sinTab)
        controls::pEnterTab(QStringLiteral("TAB"));

    if (w == TxtTelefono || w == TxtNumOrdenE[0] || w == TxtNumOrdenE[1] || sinTab) {
        KeyAscii = u.FiltraNumero(KeyAscii, 0, 0, 0);
    } else if (w == TxtActFijAmazonia) {
        // Accepts only digits and backspace (8).
        if (!(KeyAscii >= '0' && KeyAscii <= '9') && KeyAscii != 8)
            KeyAscii = 0;
    } else if (w == TxtBaseLegal) {
        // The key is uppercased first, then only letters, digits, backspace and '-' survive.
        KeyAscii = static_cast<int>(text::upperLetter(static_cast<char32_t>(KeyAscii)));
        if (!letraODigito(KeyAscii) && KeyAscii != 8 && KeyAscii != '-')
            KeyAscii = 0;
    } else if (w == TxtOfReg || w == TxtFicha || w == TxtFolio || w == TxtAsiento) {
        KeyAscii = u.FiltraNombre(KeyAscii);
        if (!letraODigito(KeyAscii) && KeyAscii != 8 && KeyAscii != '-')
            KeyAscii = 0;
    } else if (w == TxtNombreA || w == TxtNombreN || w == txtApellidoRL || w == txtNombreRL) {
        // Name fields allow a space where the registry fields allow '-'.
        KeyAscii = u.FiltraNombre(KeyAscii);
        if (!letraODigito(KeyAscii) && KeyAscii != 8 && KeyAscii != ' ')
            KeyAscii = 0;
    }
    // Keys in the legal-basis field and the two TxtNumOrdenE fields do not mark the return as
    // changed.
    if (w != TxtBaseLegal && w != TxtNumOrdenE[0] && w != TxtNumOrdenE[1])
        marca();
}

// ---------------------------------------------------------------------------------------------
// Answers

void Frm863::reglaPestanaAmazonia()
{
    // Each condition needs one option selected and the other not, so an unanswered pair fails.
    // Domiciled counts on index 1 (yes), while the other three count on index 0 (no). This method
    // only ever shows sub-page 2; hiding it is left to the callers.
    const bool domiciliado = opcion(ctl::OptDomiciliado, 1) && !opcion(ctl::OptDomiciliado, 0);
    const bool noExo = opcion(ctl::OptTipoCont, 0) && !opcion(ctl::OptTipoCont, 1);
    const bool noConv = opcion(ctl::OptConvEstab, 0) && !opcion(ctl::OptConvEstab, 1);
    const bool noAgr = opcion(ctl::OptAgraria, 0) && !opcion(ctl::OptAgraria, 1);
    if (domiciliado && noExo && noConv && noAgr)
        m_model.setTabVisible(ctl::SSTab2, 2, true);
}

void Frm863::abreRegimen()
{
    for (const char *f :
         {"Régimen de Amazonía", "Domicilio Fiscal", "Registros Públicos", "Activos Fijos"})
        habilita(f, -1, true);
    habilita("Label1", 13, true);
    // The fiscal-domicile answer is cleared and re-enabled, while the zone pair and its button
    // stay disabled until OptClick handles a domicile answer.
    m_model.clearOption(ctl::OptDomFiscal);
    habilitaPar(ctl::OptDomFiscal, true);
    m_model.clearOption(ctl::OptZona);
    habilitaPar(ctl::OptZona, false);
    habilita("CmdZona1", -1, false);
    // While a stored return loads, TxtUbigeo is left as it was read.
    if (!m_model.bCargando) {
        // The field goes blank; the code chosen in the picker stays for the next zone.
        const std::string ubigeo = app_state().gsUbigeo;
        ponControl("TxtUbigeo", "");
        app_state().gsUbigeo = ubigeo;
    }
    for (int l : {14, 18, 19, 20, 22, 23, 24})
        habilita("Label1", l, true);
    for (const char *t : {"TxtOfReg", "TxtFicha", "TxtFolio", "TxtAsiento", "TxtActFijAmazonia"})
        habilita(t, -1, true);
}

void Frm863::cierraRegimen()
{
    // gsUbigeo is emptied before the field is blanked, so the change handler writes back an empty
    // code as well.
    app_state().gsUbigeo.clear();
    ponControl("TxtUbigeo", "");
    m_model.clearOption(ctl::OptDomFiscal);
    m_model.clearOption(ctl::OptZona);
    regimenCerrado();
    for (const char *t : {"TxtOfReg", "TxtFicha", "TxtFolio", "TxtAsiento", "TxtActFijAmazonia"})
        ponControl(t, "");
}

// Only disables, in the same groups abreRegimen enables; it clears no answers or text.
void Frm863::regimenCerrado()
{
    for (const char *f :
         {"Régimen de Amazonía", "Domicilio Fiscal", "Registros Públicos", "Activos Fijos"})
        habilita(f, -1, false);
    habilita("Label1", 13, false);
    habilitaPar(ctl::OptDomFiscal, false);
    habilitaPar(ctl::OptZona, false);
    habilita("CmdZona1", -1, false);
    for (int l : {14, 18, 19, 20, 22, 23, 24})
        habilita("Label1", l, false);
    for (const char *t : {"TxtOfReg", "TxtFicha", "TxtFolio", "TxtAsiento", "TxtActFijAmazonia"})
        habilita(t, -1, false);
}

void Frm863::OptClick(const std::string &nombre, int Index)
{
    // The model records the selection first, so every opcion() call below already sees the new
    // answer; index 1 is yes and maps to flag "1". Each branch returns, and a name that matches no
    // branch gets only this step.
    m_model.selectOption(nombre, Index);
    const bool si = Index == 1;
    const std::string bandera = si ? "1" : "0";
    AppState &app = app_state();

    if (nombre == ctl::OptRectifica) {
        m_ls->sRectifica = bandera;
        // The reminder to fill in every box appears only when the user answers yes, never while a
        // stored return is loading.
        if (si && !m_model.bCargando) {
            msg::show("Recuerde que debe consignar información en todas las casillas inclusive "
                      "aquellas que no está rectificando.",
                      msg::Buttons::Ok, msg::Icon::Exclamation, boxcalc::kFrm863Caption);
        }
        marca();
        return;
    }
    if (nombre == ctl::OptAgraria) {
        m_model.sAgraria = bandera;
        habilita("Label1", 9, si);
        habilita("MkePeriodo", -1, si);
        // A yes opens the date and hides the Amazonia sub-page; a no resets the date to the empty
        // mask and lets reglaPestanaAmazonia show the sub-page again if all four answers allow it.
        if (si) {
            m_model.setTabVisible(ctl::SSTab2, 2, false);
        } else {
            ponControl("MkePeriodo", std::string(consistency::kFechaVacia));
        }
        marca();
        if (!si)
            reglaPestanaAmazonia();
        m_model.Calcular113();
        return;
    }
    if (nombre == ctl::OptDomiciliado) {
        m_model.sDomiciliado = bandera;
        const std::vector<int> etiquetas = {4, 6, 7};
        // A no disables the three dependent groups, selects "no" on each through its widget, and
        // only then disables and clears the pairs, so their handlers run while they are still
        // selectable.
        if (!si) {
            m_model.setTabVisible(ctl::SSTab2, 2, false);
            for (const char *f :
                 {"Exoneración", "Convenio de Estabilidad", "Promoción del Sector Agrario"})
                habilita(f, -1, false);
            for (const char *o : {ctl::OptTipoCont, ctl::OptConvEstab, ctl::OptAgraria})
                seleccionaOpcion(o, 0);
            for (const char *o : {ctl::OptTipoCont, ctl::OptConvEstab, ctl::OptAgraria})
                habilitaPar(o, false);
            for (int l : etiquetas)
                habilita("Label1", l, false);
            habilita("Label10", -1, false);
            for (int i = 0; i < 3; ++i)
                habilita("lblCE", i, false);
            for (const char *o : {ctl::OptTipoCont, ctl::OptConvEstab, ctl::OptAgraria})
                m_model.clearOption(o);
        } else {
            // A yes sets the rate to "100" before the three answers are reopened.
            m_model.gsTasa = "100";
            for (const char *f :
                 {"Exoneración", "Convenio de Estabilidad", "Promoción del Sector Agrario"})
                habilita(f, -1, true);
            for (int l : etiquetas)
                habilita("Label1", l, true);
            habilita("Label10", -1, true);
            for (int i = 0; i < 3; ++i)
                habilita("lblCE", i, true);
            for (const char *o : {ctl::OptTipoCont, ctl::OptConvEstab, ctl::OptAgraria})
                habilitaPar(o, true);
            reglaPestanaAmazonia();
        }
        m_model.Calcular113();
        return;
    }
    if (nombre == ctl::OptTipoCont) {
        m_model.sExonerado = bandera;
        habilita("Label1", 28, si);
        habilita("Label1", 15, si);
        habilita("TxtBaseLegal", -1, si);
        habilita("TxtNumOrdenF2119", -1, si);
        if (si) {
            m_model.setTabVisible(ctl::SSTab2, 2, false);
        } else {
            ponControl("TxtBaseLegal", "");
            ponControl("TxtNumOrdenF2119", "");
            // The check tests both the stored flag and the live option, because either may be the
            // first to hold the stability-agreement answer.
            if ((m_model.sConvEstab == "1" || opcion(ctl::OptConvEstab, 1)) && !m_model.bCargando)
                ponTexto(113, "");
            reglaPestanaAmazonia();
        }
        m_model.Calcular113();
        marca();
        return;
    }
    if (nombre == ctl::OptConvEstab) {
        m_model.sConvEstab = bandera;
        habilita("TxtNumOrdenF2305", -1, si);
        habilita("Label1", 5, si);
        if (si) {
            m_model.gsTasa = "100";
            m_model.setTabVisible(ctl::SSTab2, 2, false);
            m_model.Calcular505_138y139ConEstado();
            // Between this branch and the TipoCont one, box 113 is blanked whenever the stability
            // agreement is yes and the taxpayer is not exonerated, except during loading.
            const bool exonerado = m_model.sExonerado == "1" || opcion(ctl::OptTipoCont, 1);
            if (!exonerado && !m_model.bCargando)
                ponTexto(113, "");
        } else {
            ponControl("TxtNumOrdenF2305", "");
            reglaPestanaAmazonia();
            m_model.Calcular505_138y139ConEstado();
        }
        marca();
        m_model.Calcular113();
        return;
    }
    if (nombre == ctl::OptLeyAmazonia) {
        m_ls->sLeyAmazonia = bandera;
        // The law answer and the location answer exclude each other: a yes on one clears and
        // disables the other before opening the regime fields.
        habilita("Frame21", -1, !si);
        habilita("Label1", 17, !si);
        if (si) {
            m_model.clearOption(ctl::OptUbicAmazonia);
            habilitaPar(ctl::OptUbicAmazonia, false);
            abreRegimen();
        } else {
            habilitaPar(ctl::OptUbicAmazonia, true);
            cierraRegimen();
        }
        marca();
        m_model.Calcular113();
        return;
    }
    if (nombre == ctl::OptUbicAmazonia) {
        m_ls->sUbicAmazonia = bandera;
        if (si) {
            m_model.clearOption(ctl::OptLeyAmazonia);
            habilitaPar(ctl::OptLeyAmazonia, false);
            habilita("Label1", 12, false);
            habilita("Frame19", -1, false);
            abreRegimen();
        } else {
            habilitaPar(ctl::OptLeyAmazonia, true);
            habilita("Label1", 12, true);
            habilita("Frame19", -1, true);
        }
        marca();
        m_model.Calcular113();
        return;
    }
    if (nombre == ctl::OptDomFiscal) {
        m_ls->sDomFiscal = bandera;
        // A no drops the location code; in both cases, the zone is cleared and its button stays
        // disabled until OptZona enables it.
        if (!si) {
            app.gsUbigeo.clear();
            ponControl("TxtUbigeo", "");
        }
        habilita("Registros Públicos", -1, si);
        habilita("Activos Fijos", -1, si);
        habilita("Label1", 13, si);
        m_model.clearOption(ctl::OptZona);
        habilitaPar(ctl::OptZona, si);
        habilita("CmdZona1", -1, false);
        for (int l : {14, 18, 19, 20, 22, 23, 24})
            habilita("Label1", l, si);
        for (const char *t :
             {"TxtOfReg", "TxtFicha", "TxtFolio", "TxtAsiento", "TxtActFijAmazonia"}) {
            habilita(t, -1, si);
            if (!si)
                ponControl(t, "");
        }
        marca();
        m_model.Calcular113();
        return;
    }
    if (nombre == ctl::OptZona) {
        // Switching between the two zones drops the code picked for the old zone; for example,
        // sZona "0" followed by index 1 clears it. Choosing the same zone again, or choosing one
        // while sZona is still empty, keeps it.
        if ((si && m_ls->sZona == "0") || (!si && m_ls->sZona == "1"))
            app.gsUbigeo.clear();
        m_ls->sZona = bandera;
        ponControl("TxtUbigeo", app.gsUbigeo);
        habilita("CmdZona1", -1, true);
        m_model.Calcular113();
        return;
    }
    if (nombre == ctl::OptIngAnual) {
        m_ls->sIngAnual = bandera;
        if (si) {
            // Box 215 opens on yes; on no it is blanked before being closed. This branch neither
            // marks the return nor recalculates box 113.
            m_model.openBox(215);
        } else {
            ponTexto(215, "");
            m_model.closeBox(215);
        }
    }
}
