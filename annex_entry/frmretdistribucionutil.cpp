/*
 * Builds the 4.1 % dividend retention screen and stores it in TMPF863REDUIT through the
 * retencion_reglas functions. A shared BloqueDocumento holds the beneficiary's document and name;
 * the screen adds the agreement date, taxable base, computed retention and payment date. Form_Load
 * fills the document types, reads the retention rate into cTasaRetencion and, for iAccion 2, loads
 * the row named by sTipoDoc, sNumDoc, sFecDist and sFecPago. It then locks those key fields. Each
 * change of the base recomputes the retention from that rate. fDatos gathers the screen into one
 * DatosRetencion that Valida, fExiste and pGrabar all use, and pLimpiar empties it.
 */
#include "annex_entry/frmretdistribucionutil.h"

#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

namespace anexo {

frmRetDistribucionUtil::frmRetDistribucionUtil(QWidget *parent) : AnexoForm(parent)
{
    setWindowTitle(QStringLiteral("Detalle de Retención 4.1% - Distribución de Utilidades"));
    using controls::placeTwips;
    pTamanoTwips(6090, 6345);
    BloqueDocumento::Config config;
    config.codigosAmbos = {QStringLiteral("00"), QStringLiteral("06")};
    config.opcionPara = [](const QString &) { return 0; };
    documento = new BloqueDocumento(this, config);
    documento->pUbica(120, 60);

    controls::Frame *fra = fFrame(QStringLiteral("Dividendo"));
    placeTwips(fra, 120, 3570, BloqueDocumento::kAnchoTwips, 1785);
    mkeFecDistrib = fMascara(QStringLiteral("mkeFecDistrib"), QStringLiteral("##/##/####"), fra);
    txtBaseImponible = fTexto(QStringLiteral("txtBaseImponible"), 15, fra);
    txtBaseImponible->setAlignment(Qt::AlignRight);
    txtBaseImponible->setFiltered(true);
    mkeRetencion = fDescripcion(QStringLiteral("mkeRetencion"), fra);
    mkeRetencion->setAlignment(Qt::AlignRight);
    mkeFecPago = fMascara(QStringLiteral("mkeFecPago"), QStringLiteral("##/##/####"), fra);
    const char *etiquetas[] = {"Fecha de Acuerdo :", "Base Imponible :", "Retención :",
                               "Fecha de Pago :"};
    QWidget *cajas[] = {mkeFecDistrib, txtBaseImponible, mkeRetencion, mkeFecPago};
    const int anchos[] = {1200, 2100, 2100, 1200};
    // Four rows, 345 twips apart. Each box starts 60 twips above its label, so a 315-high box and
    // a 255-high label share their bottom edge: in row 0 both end at 555.
    for (int i = 0; i < 4; ++i) {
        placeTwips(new controls::Label(QString::fromUtf8(etiquetas[i]), fra), 120, 300 + 345 * i,
                   1740, 255);
        placeTwips(cajas[i], 1920, 240 + 345 * i, anchos[i], 315);
    }
    // The buttons get no layout and are placed by hand; cmdAccion(0) is the save button.
    pCreaBotones(nullptr, QStringLiteral("&Grabar"));
    placeTwips(cmdAccion(0), 2880, 5475, 1440, 375);
    placeTwips(cmdAccion(1), 4440, 5475, 1440, 375);

    // Each date box rechecks itself on every change. The flag picks the agreement-date rules for
    // the first box and the payment-date rules for the second.
    connect(mkeFecDistrib, &controls::TextBox::Change, this,
            [this] { pFecha_Change(mkeFecDistrib, true); });
    connect(mkeFecPago, &controls::TextBox::Change, this,
            [this] { pFecha_Change(mkeFecPago, false); });
    pEnterComoTab(mkeFecDistrib);
    pEnterComoTab(mkeFecPago);

    connect(txtBaseImponible, &controls::TextBox::KeyPress, this, [this](int &KeyAscii) {
        pModifica();
        // pModifica runs before the Enter test, so every key, Enter included, marks the form
        // modified. Enter moves on and is swallowed; other keys pass through FiltraNumero, which
        // may replace them.
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
            return;
        }
        KeyAscii = app_state().gUtilitarios.FiltraNumero(KeyAscii, 0, 0, 0);
    });
    pReglaPortapapeles(txtBaseImponible, false);
    connect(txtBaseImponible, &controls::TextBox::GotFocus, this, [this] {
        // While focused the box takes 12 ungrouped digits. On leaving, its limit grows to 15 to
        // hold the three separators that "###,###,###,###" adds, e.g. 1234567 becomes "1,234,567".
        txtBaseImponible->setMaxLength(12);
        txtBaseImponible->setText(
            qs(numfmt::Format(ss(txtBaseImponible->Text()), "############")));
    });
    connect(txtBaseImponible, &controls::TextBox::LostFocus, this, [this] {
        txtBaseImponible->setMaxLength(15);
        txtBaseImponible->setText(
            qs(numfmt::Format(ss(txtBaseImponible->Text()), "###,###,###,###")));
    });
    connect(txtBaseImponible, &controls::TextBox::Change, this, [this] {
        // The retention follows every change of the base text, including the regrouping on focus
        // changes, using the rate last read into cTasaRetencion.
        mkeRetencion->setText(qs(fRetencion(ss(txtBaseImponible->Text()), cTasaRetencion)));
    });
}

void frmRetDistribucionUtil::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    // Unknown names are ignored. This lets the opener set the modify-mode keys by name.
    if (sNombre == "sTipoDoc")
        sTipoDoc = sValor;
    else if (sNombre == "sNumDoc")
        sNumDoc = sValor;
    else if (sNombre == "sFecDist")
        sFecDist = sValor;
    else if (sNombre == "sFecPago")
        sFecPago = sValor;
}

void frmRetDistribucionUtil::CargaComboTipoDocThis()
{
    // Used by Form_Load and pLimpiar, so a cleared screen also gets its document list refilled.
    pCargaComboTipoDocSin99(documento->cboDocumento, 88);
    pAnchoListaCombo(this, documento->cboDocumento, 40);
}

void frmRetDistribucionUtil::Form_Load()
{
    controls::setMousePointer(controls::MousePointer::Hourglass);
    bModificado = false;
    bCargando = true;
    CargaComboTipoDocThis();
    controls::setMousePointer(controls::MousePointer::Default);
    // The rate is read before CargarRetencion, so a retention derived from the loaded base uses
    // the real rate, not the initial 0.
    cTasaRetencion = fTasaRetencion();
    if (iAccion == 2)
        CargarRetencion();
    bCargando = false;
}

void frmRetDistribucionUtil::Form_Activate()
{
    controls::setHelpContextID(this, 1041);
}

void frmRetDistribucionUtil::pFecha_Change(controls::MaskEdBox *box, bool bAcuerdo)
{
    const std::string texto = ss(box->Text());
    // A non-empty text is the failing check's message; it is shown and focus returns to the box.
    // Only a date that passes marks the form modified.
    const std::string falla = bAcuerdo ? fFallaFechaAcuerdo(texto) : fFallaFechaPago(texto);
    if (!falla.empty()) {
        pMensajeCritico(falla);
        box->setFocus(Qt::OtherFocusReason);
        return;
    }
    pModifica();
}

DatosRetencion frmRetDistribucionUtil::fDatos() const
{
    DatosRetencion d;
    d.sEntrada = documento->fEntrada();
    d.sNumDoc = ss(documento->TxtNumDoc->Text());
    d.persona = documento->fPersona();
    d.sFecDist = ss(mkeFecDistrib->Text());
    d.sFecPago = ss(mkeFecPago->Text());
    d.sBase = ss(txtBaseImponible->Text());
    d.sRetencion = ss(mkeRetencion->Text());
    return d;
}

bool frmRetDistribucionUtil::Valida()
{
    return fMuestra(fValidaRetencion(fDatos()));
}

bool frmRetDistribucionUtil::fExiste()
{
    return ExisteRetencion(sRuc, fDatos());
}

void frmRetDistribucionUtil::pGrabar()
{
    GrabarRetencion(sRuc, fDatos());
}

void frmRetDistribucionUtil::pLimpiar()
{
    // bModificado is reset after all the boxes are emptied, so changes raised by the clearing
    // itself do not count as edits.
    bCargando = true;
    CargaComboTipoDocThis();
    documento->txtDescDoc->setText(QString());
    documento->TxtNumDoc->setText(QString());
    documento->optDesc(1)->setValue(true);
    documento->TxtRazon->setText(QString());
    documento->TxtApePat->setText(QString());
    documento->txtApeMat->setText(QString());
    documento->txtNombre1->setText(QString());
    mkeFecDistrib->setText(QString());
    mkeFecPago->setText(QString());
    mkeRetencion->setText(QString());
    txtBaseImponible->setText(QString());
    bCargando = false;
    bModificado = false;
}

void frmRetDistribucionUtil::CargarRetencion()
{
    // These are the same four values the opener passed. tipo_doc is compared as a number and both
    // dates as dates.
    const Claves claves{{"tipo_doc", TipoClave::Numero, sTipoDoc},
                        {"nro_doc", TipoClave::Texto, sNumDoc},
                        {"fec_dist_div", TipoClave::Fecha, sFecDist},
                        {"fec_pago", TipoClave::Fecha, sFecPago}};
    auto rs = fLeeFila(db::table::TMPF863REDUIT, sRuc, claves);
    if (!rs->EOF_()) {
        // The stored type is written with two digits to match the list entries, e.g. sTipoDoc "6"
        // becomes "06".
        pSeleccionaCombo(documento->cboDocumento, qs(numfmt::Format(numfmt::Val(sTipoDoc), "00")),
                         2);
        documento->TxtNumDoc->setText(qs(sNumDoc));
        // The name fields come from the same row.
        documento->pMuestraPersona(*rs, {});
        mkeFecDistrib->setText(qs(fFormatoFecha(rs->field("fec_dist_div").toString())));
        txtBaseImponible->setText(qs(rs->field("mto_imp_base").toString()));
        mkeFecPago->setText(qs(fFormatoFecha(rs->field("fec_pago").toString())));
    }
    // The key fields are locked even when no row was found, so a modify session can never change a
    // row's identity.
    for (QWidget *w :
         std::initializer_list<QWidget *>{documento->TxtNumDoc, documento->cboDocumento,
                                          mkeFecDistrib, mkeFecPago})
        pBloquea(w);
}

} // namespace anexo
