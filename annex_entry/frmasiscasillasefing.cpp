/*
 * The entry dialog for one line of a box: the shared document block plus a balance. Valida,
 * fExiste, pGrabar and pLimpiar each read the controls through fDatos and pass them to
 * casillaef_reglas. Form_Load fills the type list, loads the row with key sCasilla, sTipoDoc and
 * sNumDoc when iAccion is 2, and reads the UIT that Valida needs. Type 99, the consolidated line,
 * fixes the number and the company name and locks them.
 */
#include "annex_entry/frmasiscasillasefing.h"

#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

namespace anexo {

frmAsisCasillasEFIng::frmAsisCasillasEFIng(QWidget *parent) : AnexoForm(parent)
{
    BloqueDocumento::Config config;
    config.codigosAmbos = {QStringLiteral("00"), QStringLiteral("06")};
    // Codes "00" and "06" take part in both forms. "06" selects option 0, "Razón Social", and any
    // other code selects option 1, "Nombre ".
    config.opcionPara = [](const QString &codigo) {
        return codigo == QLatin1String("06") ? 0 : 1;
    };
    config.bRazonPorTecla = true;
    config.bNombre1PorTecla = true;
    config.bRecortaNombres = true;
    config.etiquetaCodigo = QStringLiteral("Codigo. :");
    using controls::placeTwips;
    pTamanoTwips(6090, 5265);
    documento = new BloqueDocumento(this, config);
    documento->pUbica(120, 60);
    documento->alElegirTipo = [this](const QString &codigo) { pTipoElegido(codigo); };

    controls::Frame *fra = fFrame(QStringLiteral("Saldo al 31/12/2003"));
    placeTwips(fra, 120, 3570, BloqueDocumento::kAnchoTwips, 660);
    txtSaldo = fTexto(QStringLiteral("txtSaldo"), 12, fra);
    txtSaldo->setAlignment(Qt::AlignRight);
    txtSaldo->setFiltered(true);
    placeTwips(txtSaldo, 120, 240, 2100, 315);
    pCreaBotones(nullptr, QStringLiteral("&Grabar"));
    placeTwips(cmdAccion(0), 2880, 4395, 1440, 375);
    placeTwips(cmdAccion(1), 4440, 4395, 1440, 375);

    connect(txtSaldo, &controls::TextBox::KeyPress, this, [this](int &KeyAscii) {
        pModifica();
        // Enter moves the focus on and is swallowed; any other key goes through FiltraNumero.
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
            return;
        }
        KeyAscii = app_state().gUtilitarios.FiltraNumero(KeyAscii, 0, 0, 0);
    });
    pReglaPortapapeles(txtSaldo);
    connect(txtSaldo, &controls::TextBox::LostFocus, this, [this] {
        // On leaving the box the balance is rewritten with the same pattern the store uses.
        txtSaldo->setText(qs(numfmt::Format(ss(txtSaldo->Text()), "###############")));
    });
}

void frmAsisCasillasEFIng::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    if (sNombre == "sCasilla")
        sCasilla = sValor;
    else if (sNombre == "sTipoDoc")
        sTipoDoc = sValor;
    else if (sNombre == "sNumDoc")
        sNumDoc = sValor;
}

void frmAsisCasillasEFIng::pCargaLista()
{
    pCargaComboTipoDoc(documento->cboDocumento, 88, false);
    pAnchoListaCombo(this, documento->cboDocumento, 40);
}

void frmAsisCasillasEFIng::Form_Load()
{
    controls::setMousePointer(controls::MousePointer::Hourglass);
    setWindowTitle(QStringLiteral("Detalle de Asistente Casilla ") + qs(sCasilla));
    bModificado = false;
    // bCargando stays true while the controls are filled, and is cleared only after the row and
    // the UIT are read.
    bCargando = true;
    txtSaldo->setText(QString());
    pCargaLista();
    controls::setMousePointer(controls::MousePointer::Default);
    // Only edit mode (2) loads a row; the UIT is read in every mode.
    if (iAccion == 2)
        CargarDetalle();
    sUIT = fUITAnual();
    bCargando = false;
}

void frmAsisCasillasEFIng::Form_Activate()
{
    controls::setHelpContextID(this, sCasilla == "301" || sCasilla == "304" ? 1033 : 1035);
}

void frmAsisCasillasEFIng::pTipoElegido(const QString &codigo)
{
    // The consolidated line gets the fixed number and name. Option 0 is enabled just long enough
    // to be set, then both options are greyed.
    if (codigo == QLatin1String("99")) {
        documento->TxtNumDoc->setEnabled(false);
        documento->TxtNumDoc->setText(QString::fromLatin1(kNumeroConsolidado));
        documento->optDesc(0)->setEnabled(true);
        documento->optDesc(0)->setValue(true);
        documento->optDesc(0)->setEnabled(false);
        documento->optDesc(1)->setEnabled(false);
        documento->TxtRazon->setText(QString::fromLatin1(kConsolidado));
        // Choosing "Razón Social" gave the name box the focus: greyed, it would pass it on to the
        // balance, whose typed amount the next key would replace. The list chosen in keeps it.
        if (focusWidget() == documento->TxtRazon)
            documento->cboDocumento->setFocus(Qt::OtherFocusReason);
        documento->TxtRazon->setEnabled(false);
        return;
    }
    // Other types re-enable the number and the name; the options are left as they are.
    documento->TxtNumDoc->setEnabled(true);
    documento->TxtRazon->setEnabled(true);
}

DatosDetalle frmAsisCasillasEFIng::fDatos() const
{
    DatosDetalle d;
    d.sEntrada = documento->fEntrada();
    d.sNumDoc = ss(documento->TxtNumDoc->Text());
    d.persona = documento->fPersona();
    d.sSaldo = ss(txtSaldo->Text());
    return d;
}

bool frmAsisCasillasEFIng::Valida()
{
    return fMuestra(fValidaDetalle(fDatos(), sUIT));
}

bool frmAsisCasillasEFIng::fExiste()
{
    return ExisteDetalle(sRuc, sCasilla, fDatos());
}

void frmAsisCasillasEFIng::pGrabar()
{
    GrabarDetalle(sRuc, sCasilla, fDatos());
}

void frmAsisCasillasEFIng::pLimpiar()
{
    bCargando = true;
    pCargaLista();
    documento->txtDescDoc->setText(QString());
    documento->TxtNumDoc->setText(QString());
    // Clearing returns the person block to option 1, "Nombre ".
    documento->optDesc(1)->setValue(true);
    documento->TxtRazon->setText(QString());
    documento->txtNombre1->setText(QString());
    documento->txtApeMat->setText(QString());
    documento->TxtApePat->setText(QString());
    txtSaldo->setText(QString());
    bCargando = false;
    bModificado = false;
}

void frmAsisCasillasEFIng::CargarDetalle()
{
    // This is the same key as the one casillaef_reglas builds, but with sTipoDoc, the stored
    // number, rather than a list entry.
    const Claves claves{{"casilla", TipoClave::Texto, sCasilla},
                        {"tipo_doc", TipoClave::Numero, sTipoDoc},
                        {"nro_doc", TipoClave::Texto, sNumDoc}};
    auto rs = fLeeFila(db::table::TMPF863CASEF, sRuc, claves);
    if (!rs->EOF_()) {
        // The stored type is shown as a two-digit code, for example 6 becoming "06", and matched
        // on the first 2 characters of the entries.
        pSeleccionaCombo(documento->cboDocumento, qs(numfmt::Format(numfmt::Val(sTipoDoc), "00")),
                         2);
        documento->TxtNumDoc->setText(qs(sNumDoc));
        documento->pMuestraPersona(*rs, {});
        txtSaldo->setText(qs(rs->field("saldo").toString()));
    }
    // In edit mode the type and number form the key, so they are locked; a store then edits that
    // row and does not add a new one.
    pBloquea(documento->TxtNumDoc);
    pBloquea(documento->cboDocumento);
    // A loaded consolidated line keeps its fixed name greyed, as choosing type 99 would.
    if (documento->fCodigo() == "99")
        documento->TxtRazon->setEnabled(false);
}

} // namespace anexo
