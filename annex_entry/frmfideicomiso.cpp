/*
 * Enters or modifies one trust investment: two document blocks for the settlor and the
 * beneficiary, the trust company's type and name, the patrimony type and the balance. The
 * constructor places every control in twips. Form_Load fills the combos through pCargaListas and,
 * when iAccion is 1, loads the stored row keyed by the seven string members set through
 * setMiembro. fDatos gathers the screen into a DatosFideicomiso used by Valida, fExiste and
 * pGrabar, and pLimpiar reloads the lists and empties the boxes. Here new mode is iAccion 0 and
 * modify is 1.
 */
#include "annex_entry/frmfideicomiso.h"

#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

namespace anexo {

namespace {

// Both document blocks use these same settings and differ only in the suffix, Fide or Ben.
// opcionPara returns 0 for any code.
BloqueDocumento::Config configBloque(const QString &sufijo)
{
    BloqueDocumento::Config c;
    c.sufijo = sufijo;
    c.codigosAmbos = {QStringLiteral("06")};
    c.opcionPara = [](const QString &) { return 0; };
    c.bRazonPorTecla = true;
    c.bNombresPorCambio = false;
    c.bRecortaNombres = true;
    c.bRecortaRazon = true;
    return c;
}

} // namespace

frmFideicomiso::frmFideicomiso(QWidget *parent) : AnexoForm(parent)
{
    setWindowTitle(QStringLiteral("Inversión en Fideicomiso"));
    using controls::placeTwips;
    // The settlor and the beneficiary side by side, so that the screen fits a 1024 x 768
    // display.
    pTamanoTwips(12450, 6360);
    // Each document frame is its block's size plus margins: 240 twips wider and 420 taller.
    const int ancho = BloqueDocumento::kAnchoTwips + 240;
    const int alto = BloqueDocumento::kAltoTwips + 420;
    controls::Frame *fraFide = fFrame(QStringLiteral("Fideicomitente"));
    placeTwips(fraFide, 120, 60, ancho, alto);
    fide = new BloqueDocumento(this, configBloque(QStringLiteral("Fide")), fraFide);
    fide->pUbica(120, 300);
    controls::Frame *fraBen = fFrame(QStringLiteral("Beneficiario"));
    // The beneficiary's frame starts at 240 + ancho, 120 twips after the settlor's frame ends at
    // 120 + ancho.
    placeTwips(fraBen, 240 + ancho, 60, ancho, alto);
    ben = new BloqueDocumento(this, configBloque(QStringLiteral("Ben")), fraBen);
    ben->pUbica(120, 300);

    // abajo is the top of the lower row of frames, 60 twips below the document frames.
    const int abajo = 60 + alto + 60;
    controls::Frame *fraFidu = fFrame(QStringLiteral("Empresa Fiduciaria"));
    placeTwips(fraFidu, 120, abajo, ancho, 1740);
    cboTipoFid = fLista(QStringLiteral("cboTipoFid"), fraFidu);
    txtDescTipoEmpFidu = fDescripcion(QStringLiteral("txtDescTipoEmpFidu"), fraFidu);
    txtRazonFidu = fTexto(QStringLiteral("txtRazonFidu"), 40, fraFidu);
    placeTwips(new controls::Label(QStringLiteral("Cod.Tipo :  "), fraFidu), 120, 300, 1260, 255);
    placeTwips(cboTipoFid, 1440, 240, ancho - 1560, 315);
    placeTwips(new controls::Label(QStringLiteral("Descripción :  "), fraFidu), 120, 645, 1260,
               255);
    placeTwips(txtDescTipoEmpFidu, 1440, 585, ancho - 1560, 315);
    // A name of 40 capitals needs the whole width: the box stands under its label.
    placeTwips(new controls::Label(QStringLiteral("Razón Social  Fiduciario :"), fraFidu), 120,
               990, 2100, 255);
    // The name box spans the frame's width less 120 twips on each side.
    placeTwips(txtRazonFidu, 120, 1275, ancho - 240, 315);

    controls::Frame *fraPat = fFrame(QStringLiteral("Patrimonio Fideicometido"));
    placeTwips(fraPat, 240 + ancho, abajo, ancho, 660);
    cboPatrimonio = fLista(QStringLiteral("cboPatrimonio"), fraPat);
    txtDescTipoPat = fDescripcion(QStringLiteral("txtDescTipoPat"), fraPat);
    placeTwips(cboPatrimonio, 120, 240, 1200, 315);
    placeTwips(txtDescTipoPat, 1440, 240, ancho - 1560, 315);

    controls::Frame *fraSaldo = fFrame(QStringLiteral("Saldo al 31/12/2003"));
    // The balance frame sits 720 below the patrimony frame's top: that frame's 660 height plus a
    // 60 gap.
    placeTwips(fraSaldo, 240 + ancho, abajo + 720, ancho, 660);
    txtSaldo = fTexto(QStringLiteral("txtSaldo"), 12, fraSaldo);
    placeTwips(txtSaldo, 120, 240, 2100, 315);
    pCreaBotones(nullptr, QStringLiteral("&Grabar"));
    // Both 1440-wide buttons are right-aligned with the frames: the second ends at 240 + 2 *
    // ancho, the right edge of the beneficiary's column. Their bottom, abajo + 1365 + 375, matches
    // the trust company frame's bottom at abajo + 1740.
    placeTwips(cmdAccion(0), 240 + 2 * ancho - 3000, abajo + 1365, 1440, 375);
    placeTwips(cmdAccion(1), 240 + 2 * ancho - 1440, abajo + 1365, 1440, 375);

    // The settlor block starts with its first description option checked and only its first
    // description frame shown.
    fide->optDesc(0)->setChecked(true);
    fide->fraDescripcion(0)->show();
    fide->fraDescripcion(1)->hide();

    // The description is cut from the chosen entry's text: 60 characters starting at index 17. The
    // list width is reapplied with the same value used in pCargaListas.
    auto descripcion = [this](controls::Combo *combo, controls::TextBox *desc, int ancho) {
        pAnchoListaCombo(this, combo, ancho);
        desc->setText(combo->Text().mid(17, 60));
    };
    connect(cboTipoFid, &controls::Combo::Click, this,
            [this, descripcion] { descripcion(cboTipoFid, txtDescTipoEmpFidu, 65); });
    connect(cboPatrimonio, &controls::Combo::Click, this,
            [this, descripcion] { descripcion(cboPatrimonio, txtDescTipoPat, 80); });

    txtRazonFidu->setFiltered(true);
    // pModifica runs before the filter, so every key typed marks the form as modified, whatever
    // the filter then does with it.
    connect(txtRazonFidu, &controls::TextBox::KeyPress, this, [this](int &KeyAscii) {
        pModifica();
        pFiltraNombre(KeyAscii);
    });
    connect(txtRazonFidu, &controls::TextBox::LostFocus, this,
            [this] { txtRazonFidu->setText(txtRazonFidu->Text().trimmed()); });
    pReglaPortapapeles(txtRazonFidu);
    pCajaImporte(this, txtSaldo);
    // The balance box keeps the amount-box rules but is left-aligned.
    txtSaldo->setAlignment(Qt::AlignLeft);
    pReglaPortapapeles(txtSaldo);
}

void frmFideicomiso::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    struct Miembro {
        const char *nombre;
        std::string frmFideicomiso::*campo;
    };
    // Each key member is reached by name through a member pointer. A name not in the table is
    // ignored, and the scan always runs to the end.
    static const Miembro miembros[] = {{"sTipoDocFide", &frmFideicomiso::sTipoDocFide},
                                       {"sNroDocFide", &frmFideicomiso::sNroDocFide},
                                       {"sTipoEmpFidu", &frmFideicomiso::sTipoEmpFidu},
                                       {"sRazonFidu", &frmFideicomiso::sRazonFidu},
                                       {"sTipoDocBen", &frmFideicomiso::sTipoDocBen},
                                       {"sNroDocBen", &frmFideicomiso::sNroDocBen},
                                       {"sCodPatFide", &frmFideicomiso::sCodPatFide}};
    for (const Miembro &m : miembros) {
        if (sNombre == m.nombre)
            this->*m.campo = sValor;
    }
}

void frmFideicomiso::pCargaListas()
{
    // The settlor's and the beneficiary's type lists come from different loaders,
    // pCargaComboTipoDoc and pCargaComboTipoDocSin99, with lengths 82 and 88.
    pCargaComboTipoDoc(fide->cboDocumento, 82, false);
    pAnchoListaCombo(this, fide->cboDocumento, 40);
    pCargaComboParam(cboTipoFid, db::param::empresasFiduciarias, "*", 45, 1, false, 1);
    pAnchoListaCombo(this, cboTipoFid, 65);
    pCargaComboTipoDocSin99(ben->cboDocumento, 88);
    pAnchoListaCombo(this, ben->cboDocumento, 40);
    // The patrimony list is further restricted by CondicionFuncion{71, "1"}.
    pCargaComboParam(cboPatrimonio, db::param::bienesFideicomiso, "*", 69, 1, false, 1,
                     CondicionFuncion{71, "1"});
    pAnchoListaCombo(this, cboPatrimonio, 80);
}

void frmFideicomiso::Form_Load()
{
    bModificado = false;
    bCargando = true;
    controls::setMousePointer(controls::MousePointer::Hourglass);
    pCargaListas();
    controls::setMousePointer(controls::MousePointer::Default);
    // Modify mode is iAccion 1 here, matching fModoNuevo, which treats 0 as new.
    if (iAccion == 1)
        CargarFideicomiso();
    bCargando = false;
}

void frmFideicomiso::Form_Activate()
{
    controls::setHelpContextID(this, 1056);
}

DatosFideicomiso frmFideicomiso::fDatos() const
{
    DatosFideicomiso d;
    d.sEntradaFide = fide->fEntrada();
    d.sNumDocFide = ss(fide->TxtNumDoc->Text());
    d.fide = fide->fPersona();
    d.sEntradaFidu = ss(cboTipoFid->Text());
    d.sRazonFidu = ss(txtRazonFidu->Text());
    d.sEntradaBen = ben->fEntrada();
    d.sNumDocBen = ss(ben->TxtNumDoc->Text());
    d.ben = ben->fPersona();
    d.sEntradaPat = ss(cboPatrimonio->Text());
    d.sSaldo = ss(txtSaldo->Text());
    return d;
}

bool frmFideicomiso::Valida()
{
    return fMuestra(fValidaFideicomiso(fDatos()));
}

bool frmFideicomiso::fExiste()
{
    return ExisteFideicomiso(sRuc, fDatos());
}

void frmFideicomiso::pGrabar()
{
    GrabarFideicomiso(sRuc, fDatos());
}

void frmFideicomiso::pLimpiar()
{
    bCargando = true;
    // bCargando stays up for the whole reset, including the reload of the lists.
    pCargaListas();
    fide->pLimpiaCajas();
    ben->pLimpiaCajas();
    for (controls::TextBox *b : {txtDescTipoEmpFidu, txtDescTipoPat, txtRazonFidu, txtSaldo})
        b->setText(QString());
    bModificado = false;
    bCargando = false;
}

void frmFideicomiso::CargarFideicomiso()
{
    // The key comes from the seven members set by the caller, not from the screen.
    auto rs = fLeeFila(db::table::TMPF863FIDEICO, sRuc,
                       fClavesFideicomiso(sTipoDocFide, sNroDocFide, sTipoEmpFidu, sRazonFidu,
                                          sTipoDocBen, sNroDocBen, sCodPatFide));
    if (!rs->EOF_()) {
        // codigo turns a stored number into the two-digit code passed to pSeleccionaCombo with
        // length 2. For example, "6" gives Val 6, which is formatted as "06".
        auto codigo = [](const std::string &s) {
            return qs(numfmt::Format(numfmt::Val(s), "00"));
        };
        pSeleccionaCombo(fide->cboDocumento, codigo(sTipoDocFide), 2);
        fide->TxtNumDoc->setText(qs(sNroDocFide));
        // Each side's personal data is read from the row's fields carrying the suffix _fide or
        // _ben.
        fide->pMuestraPersona(*rs, "_fide");
        pSeleccionaCombo(cboTipoFid, codigo(sTipoEmpFidu), 2);
        txtRazonFidu->setText(qs(rs->field("des_razon_fidu").toString()));
        pSeleccionaCombo(ben->cboDocumento, codigo(sTipoDocBen), 2);
        ben->TxtNumDoc->setText(qs(sNroDocBen));
        ben->pMuestraPersona(*rs, "_ben");
        pSeleccionaCombo(cboPatrimonio, codigo(sCodPatFide), 2);
        txtSaldo->setText(qs(rs->field("mto_saldo").toString()));
    }
    // The seven key controls are locked whether or not the row was found, so the key of the row
    // being modified cannot change; only the balance stays editable.
    for (QWidget *w :
         std::initializer_list<QWidget *>{fide->cboDocumento, ben->cboDocumento, fide->TxtNumDoc,
                                          ben->TxtNumDoc, cboTipoFid, txtRazonFidu, cboPatrimonio})
        pBloquea(w);
}

} // namespace anexo
