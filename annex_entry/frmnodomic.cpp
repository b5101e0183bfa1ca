/*
 * Edits one non-domiciled beneficiary: document, name, country, address and three amounts. The
 * amount subject to retention is never typed. A key in that box opens frmAsistGastosSujRet for the
 * document, and its result string fills both that amount and the retained amount. Before the first
 * opening, the services stored for the document and their totals are taken as a snapshot
 * (m_documentoFijado, m_serviciosIniciales, m_totalesIniciales), and leaving without saving
 * restores it through fDeshaceServicios. In modify mode Form_Activate fills the controls from the
 * gsAnexo values of app_state, and cmdAccion_Click saves on index 0 or closes with a prompt when
 * bModificado is set.
 */
#include "annex_entry/frmnodomic.h"

#include "annex_entry/frminverextranjero.h"
#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

namespace anexo {

namespace {

// Keeps blanks (unless refused), letters, digits and Backspace after FiltraNombre.
void pFiltroNombre(controls::TextBox *box, bool bSinBlanco)
{
    box->setFiltered(true);
    // Enter moves on and is swallowed; every refused key is cleared to 0.
    QObject::connect(box, &controls::TextBox::KeyPress, box, [bSinBlanco](int &KeyAscii) {
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
            return;
        }
        KeyAscii = app_state().gUtilitarios.FiltraNombre(KeyAscii);
        const bool bPasa = (KeyAscii == ' ' && !bSinBlanco) || KeyAscii == 8
                           || (KeyAscii >= 'A' && KeyAscii <= 'Z')
                           || (KeyAscii >= 'a' && KeyAscii <= 'z')
                           || (KeyAscii >= '0' && KeyAscii <= '9');
        if (!bPasa)
            KeyAscii = 0;
    });
    pReglaPortapapeles(box);
}

} // namespace

frmNoDomic::frmNoDomic(QWidget *parent) : AnexoForm(parent)
{
    setWindowTitle(QStringLiteral("Gastos Realizados con no domiciliados deducibles de la "
                                  "Renta Bruta"));
    controls::setHelpContextID(this, 1036);
    using controls::placeTwips;
    pTamanoTwips(7290, 6420);
    controls::Frame *datos = fFrame(QStringLiteral("Datos del no domiciliado"));
    placeTwips(datos, 120, 60, 6960, 3330);
    controls::Frame *fraId = fFrame(QStringLiteral("Identificación"), datos);
    placeTwips(fraId, 120, 300, 6720, 1005);
    txtTipoDoc = fTexto(QStringLiteral("txtTipoDoc"), 15, fraId);
    txtNumDoc = fTexto(QStringLiteral("txtNumDoc"), 15, fraId);
    placeTwips(new controls::Label(QStringLiteral("Tipo de Documento  :"), fraId), 120, 300, 1905,
               255);
    placeTwips(txtTipoDoc, 2100, 240, 2400, 315);
    placeTwips(new controls::Label(QStringLiteral("Número de Documento :"), fraId), 120, 645, 1905,
               255);
    placeTwips(txtNumDoc, 2100, 585, 2400, 315);
    controls::Frame *fraBen = fFrame(QStringLiteral("Beneficiario"), datos);
    placeTwips(fraBen, 120, 1365, 6720, 660);
    TxtBeneficiario = fTexto(QStringLiteral("TxtBeneficiario"), 25, fraBen);
    placeTwips(TxtBeneficiario, 120, 240, 6480, 315);
    controls::Frame *fraDom = fFrame(QStringLiteral("Domicilio"), datos);
    placeTwips(fraDom, 120, 2085, 6720, 1125);
    cboPais = fLista(QStringLiteral("cboPais"), fraDom);
    lblPais = new controls::Label(fraDom);
    lblPais->setFrameShape(QFrame::Box);
    txtDireccion = fTexto(QStringLiteral("txtDireccion"), 30, fraDom);
    placeTwips(new controls::Label(QStringLiteral("País :"), fraDom), 120, 300, 855, 255);
    placeTwips(cboPais, 1035, 240, 1155, 315);
    placeTwips(lblPais, 2265, 240, 4335, 315);
    placeTwips(new controls::Label(QStringLiteral("Dirección :"), fraDom), 120, 705, 855, 255);
    placeTwips(txtDireccion, 1035, 645, 5565, 315);

    controls::Frame *fraMontos = fFrame(
        QStringLiteral("Gastos y/o costo anual (sólo mayores a S/.9,300)"));
    placeTwips(fraMontos, 120, 3450, 6960, 1005);
    txtSinRetencion = fTexto(QStringLiteral("txtSinRetencion"), 12, fraMontos);
    txtConRetencion = fTexto(QStringLiteral("txtConRetencion"), 12, fraMontos);
    // Locked because its value comes only from the assistant through txtConRetencion_KeyPress.
    txtConRetencion->setLocked(true);
    txtConRetencion->setBackColor(0x00FFFF00);
    placeTwips(new controls::Label(QStringLiteral("No Sujeto a Retención :"), fraMontos), 120, 300,
               2205, 255);
    placeTwips(txtSinRetencion, 2400, 240, 2100, 315);
    placeTwips(new controls::Label(QStringLiteral("Sujeto a Retención :"), fraMontos), 120, 645,
               2205, 255);
    placeTwips(txtConRetencion, 2400, 585, 2100, 315);
    controls::Frame *fraRet = fFrame(QStringLiteral("Monto Retenido"));
    placeTwips(fraRet, 120, 4515, 6960, 660);
    txtMontoRetenido = fTexto(QStringLiteral("txtMontoRetenido"), 12, fraRet);
    txtMontoRetenido->setLocked(true);
    txtMontoRetenido->setBackColor(controls::sysButtonFace);
    placeTwips(txtMontoRetenido, 2400, 240, 2100, 315);
    pCreaBotones(nullptr, QStringLiteral("&Aceptar"));
    // Index 0 is Aceptar; cmdAccion_Click treats any other index as leaving.
    placeTwips(cmdAccion(0), 4080, 5370, 1440, 375);
    placeTwips(cmdAccion(1), 5640, 5370, 1440, 375);

    pFiltroNombre(txtTipoDoc, false);
    pFiltroNombre(txtDireccion, false);
    pFiltroNombre(TxtBeneficiario, false);
    // Only the document number refuses blanks.
    pFiltroNombre(txtNumDoc, true);
    // Typing marks the form modified only in these three boxes; the two locked amounts mark it on
    // Change, when the assistant's result is written into them.
    for (controls::TextBox *b : {txtTipoDoc, txtDireccion, txtNumDoc})
        connect(b, &controls::TextBox::KeyPress, this, [this](int &) { bModificado = true; });

    connect(cboPais, &controls::Combo::Click, this,
            [this] { lblPais->setCaption(cboPais->Text().mid(4).trimmed()); });
    connect(cboPais, &controls::Combo::KeyPress, this, [](int &KeyAscii) {
        if (KeyAscii == 13)
            pEnterTab("TAB");
    });

    pCajaImporte(this, txtSinRetencion);
    pCajaImporte(this, txtMontoRetenido, false);
    pReglaPortapapeles(txtSinRetencion);
    pReglaPortapapeles(txtMontoRetenido);
    pReglaPortapapeles(txtConRetencion);
    // The filter hands every key to txtConRetencion_KeyPress, which always clears it, so no typed
    // character enters the box.
    txtConRetencion->setFiltered(true);
    txtConRetencion->setAlignment(Qt::AlignRight);
    connect(txtConRetencion, &controls::TextBox::KeyPress, this,
            [this](int &KeyAscii) { txtConRetencion_KeyPress(KeyAscii); });
    for (controls::TextBox *b : {txtConRetencion, txtMontoRetenido})
        connect(b, &controls::TextBox::Change, this, [this] { bModificado = true; });
    pFormatos(txtSinRetencion, "############");
    pFormatos(txtConRetencion, "###########0");
    pFormatos(txtMontoRetenido, "##########0");
}

void frmNoDomic::pFormatos(controls::TextBox *box, const char *sEntrada)
{
    // The pattern is copied into a std::string captured by value, so the handler owns its copy.
    const std::string entrada = sEntrada;
    connect(box, &controls::TextBox::GotFocus, this,
            [box, entrada] { box->setText(qs(numfmt::Format(ss(box->Text()), entrada))); });
    // On focus only the edit pattern is applied; leaving sets length 15 and the grouped pattern.
    connect(box, &controls::TextBox::LostFocus, this, [box] {
        box->setMaxLength(15);
        box->setText(qs(numfmt::Format(ss(box->Text()), "###,###,###,##0")));
    });
}

void frmNoDomic::Form_Load()
{
    pAnchoListaCombo(this, cboPais, 40);
    CargaComboPais(cboPais, db::param::paises, "*", 40, 1, false);
    // In modify mode the document is the row's key and is not editable.
    if (iAccion == 1) {
        txtTipoDoc->setEnabled(false);
        txtNumDoc->setEnabled(false);
    }
}

void frmNoDomic::Form_Activate()
{
    // Also called again after the assistant returns, so in modify mode every control is refilled
    // from app_state before the caller writes the two new amounts.
    const AppState &g = app_state();
    if (iAccion == 1) {
        TxtBeneficiario->setFocus(Qt::OtherFocusReason);
        txtTipoDoc->setText(qs(g.gsAnexoTipoDoc));
        txtNumDoc->setText(qs(g.gsAnexoNumDoc));
        TxtBeneficiario->setText(qs(g.gsAnexoBeneficiario));
        txtDireccion->setText(qs(g.gsAnexoDireccion));
        txtSinRetencion->setText(qs(g.gsAnexoSinRetencion));
        txtConRetencion->setText(qs(g.gsAnexoConRetencion));
        txtMontoRetenido->setText(qs(g.gsAnexoRetenido));
        const QString pais = qs(g.gsAnexoPais).trimmed();
        // No selection stays if no entry's four-character code matches the stored, trimmed
        // country.
        cboPais->setListIndex(-1);
        for (int i = 0; i < cboPais->ListCount(); ++i) {
            if (cboPais->List(i).left(4) == pais) {
                cboPais->setListIndex(i);
                break;
            }
        }
        // Blank amounts show as 0.
        for (controls::TextBox *b : {txtSinRetencion, txtConRetencion, txtMontoRetenido}) {
            if (b->Text().isEmpty())
                b->setText(QStringLiteral("0"));
        }
    } else if (txtTipoDoc->isEnabled()) {
        txtTipoDoc->setFocus(Qt::OtherFocusReason);
    }
}

void frmNoDomic::txtConRetencion_KeyPress(int &KeyAscii)
{
    // The key is saved and cleared first, so no path lets it into the box.
    const int tecla = KeyAscii;
    KeyAscii = 0;
    if (txtTipoDoc->Text().isEmpty() || txtNumDoc->Text().isEmpty()) {
        pMensajeCritico("Antes de ingresar el detalle debe registrar el Tipo y Número de "
                        "Documento");
        return;
    }
    // Once the detail is touched, the document is fixed, so the services stay tied to it.
    pBloquea(txtTipoDoc);
    pBloquea(txtNumDoc);
    // The snapshot is taken once per form; if fIntenta fails, the flag stays false and the next
    // key tries again.
    if (!m_documentoFijado) {
        const std::string tipo = ss(txtTipoDoc->Text());
        const std::string numero = ss(txtNumDoc->Text());
        if (!fIntenta([&] {
                m_serviciosIniciales = fGuardaServicios(sRuc, tipo, numero);
                m_totalesIniciales = fTotalesServicios(sRuc, tipo, numero);
            }))
            return;
        m_documentoFijado = true;
    }
    // Only Backspace, Enter and digits open the assistant; other keys just fix the document.
    if (tecla != 8 && tecla != 13 && (tecla < '0' || tecla > '9'))
        return;
    const std::string resultado = fTextoResultado(
        fAbreAnexo(sRuc, iAccion, "frmAsistGastosSujRet", {}, {}, bHistorico, sCorrel,
                   {ss(txtTipoDoc->Text()), ss(txtNumDoc->Text())}));
    // Pending events run before Form_Activate refills the controls.
    controls::DoEvents();
    Form_Activate();
    pEnterTab("TAB");
    // The result holds two 30-character fields, the base and then the retained amount; a blank
    // field becomes 0.
    const std::string base = fTrim(fMid(resultado, 1, 30));
    const std::string retenido = fTrim(fMid(resultado, 31, 30));
    txtConRetencion->setText(qs(base.empty() ? "0" : base));
    txtMontoRetenido->setText(qs(retenido.empty() ? "0" : retenido));
}

DatosNoDomic frmNoDomic::fDatos() const
{
    DatosNoDomic d;
    d.sTipoDoc = ss(txtTipoDoc->Text());
    d.sNumDoc = ss(txtNumDoc->Text());
    d.sBeneficiario = ss(TxtBeneficiario->Text());
    d.sEntradaPais = ss(cboPais->Text());
    d.sDireccion = ss(txtDireccion->Text());
    d.sSinRetencion = ss(txtSinRetencion->Text());
    d.sConRetencion = ss(txtConRetencion->Text());
    d.sMontoRetenido = ss(txtMontoRetenido->Text());
    return d;
}

bool frmNoDomic::Valida()
{
    return fMuestra(fValidaNoDomic(fDatos()));
}

void frmNoDomic::pGrabar()
{
    GrabarNoDomic(sRuc, fDatos());
}

bool frmNoDomic::fDeshaceServicios()
{
    // Without a snapshot there is nothing to restore.
    if (!m_documentoFijado)
        return true;
    // Returns false if the restore fails, and the callers then keep the form open.
    return fIntenta([this] {
        RestauraServicios(sRuc, ss(txtTipoDoc->Text()), ss(txtNumDoc->Text()),
                          m_serviciosIniciales);
    });
}

QString frmNoDomic::fPreguntaSalir() const
{
    return QStringLiteral("¿Los datos han sido modificados, desea guardar los cambios?");
}

void frmNoDomic::cmdAccion_Click(int Index)
{
    const AppState &g = app_state();
    if (Index == 0) {
        // In historic mode Aceptar does nothing.
        if (bHistorico || !Valida())
            return;
        if (iAccion == 1) {
            // The row as the list showed it; one no longer there is not recreated.
            DatosNoDomic d = fDatos();
            // The key is taken from app_state, the values the form was opened with.
            d.sTipoDoc = g.gsAnexoTipoDoc;
            d.sNumDoc = g.gsAnexoNumDoc;
            // If saving throws, the form stays open.
            if (!fIntenta([&] {
                    if (ExisteNoDomic(sRuc, d.sTipoDoc, d.sNumDoc, true))
                        GrabarNoDomic(sRuc, d);
                }))
                return;
            Unload();
            return;
        }
        const DatosNoDomic d = fDatos();
        // A new beneficiary with an existing document is refused and focus goes to the name.
        if (ExisteNoDomic(sRuc, d.sTipoDoc, d.sNumDoc)) {
            pMensajeCritico(fMensajeDuplicado());
            TxtBeneficiario->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (fIntenta([this] { pGrabar(); }))
            Unload();
        return;
    }
    // Nothing to ask: restore the services and close.
    if (!bModificado || bHistorico) {
        if (fDeshaceServicios())
            Unload();
        return;
    }
    const msg::Answer a = msg::show(ss(fPreguntaSalir()), msg::Buttons::YesNoCancel,
                                    msg::Icon::Question, ss(windowTitle()));
    // Cancel keeps the form open, No discards and Yes validates and saves.
    if (a == msg::Answer::Cancel)
        return;
    if (a == msg::Answer::No) {
        // Services whose totals changed are not undone unasked: the clerk saves them with
        // the beneficiary, or puts them back.
        if (iAccion == 1 && m_documentoFijado) {
            TotalesServicios totales;
            if (!fIntenta([&] {
                    totales = fTotalesServicios(sRuc, ss(txtTipoDoc->Text()),
                                                ss(txtNumDoc->Text()));
                }))
                return;
            // Any change against the totals from the snapshot blocks closing without saving.
            if (totales != m_totalesIniciales) {
                msg::show("Se han efectuado cambios en el detalle de No Domiciliados, debe "
                          "grabar los datos",
                          msg::Buttons::Ok, msg::Icon::Exclamation, ss(windowTitle()));
                return;
            }
        }
        if (fDeshaceServicios())
            Unload();
        return;
    }
    if (!Valida())
        return;
    // Leaving must not overwrite a stored beneficiary that Aceptar would have refused.
    if (iAccion != 1) {
        const DatosNoDomic d = fDatos();
        if (ExisteNoDomic(sRuc, d.sTipoDoc, d.sNumDoc)) {
            pMensajeCritico(fMensajeDuplicado());
            TxtBeneficiario->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The pointer is reset whether or not the save succeeds; the form closes only on success.
    controls::setMousePointer(controls::MousePointer::Hourglass);
    const bool bGrabado = fIntenta([this] { pGrabar(); });
    controls::setMousePointer(controls::MousePointer::Default);
    if (bGrabado)
        Unload();
}

} // namespace anexo
