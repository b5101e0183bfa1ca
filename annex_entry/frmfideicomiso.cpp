#include "annex_entry/frmfideicomiso.h"

#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace anexo {

namespace {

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
    controls::Frame *fraFide = fFrame(QStringLiteral("Fideicomitente"));
    auto *vFide = new QVBoxLayout(fraFide);
    fide = new BloqueDocumento(this, vFide, configBloque(QStringLiteral("Fide")));
    cuerpo()->addWidget(fraFide);

    controls::Frame *fraFidu = fFrame(QStringLiteral("Empresa Fiduciaria"));
    QGridLayout *g = fRejilla(fraFidu);
    cboTipoFid = fLista(QStringLiteral("cboTipoFid"), fraFidu);
    txtDescTipoEmpFidu = fDescripcion(QStringLiteral("txtDescTipoEmpFidu"), fraFidu);
    txtRazonFidu = fTexto(QStringLiteral("txtRazonFidu"), 40, fraFidu);
    g->addWidget(new controls::Label(QStringLiteral("Cod.Tipo :  "), fraFidu), 0, 0);
    g->addWidget(cboTipoFid, 0, 1);
    g->addWidget(new controls::Label(QStringLiteral("Descripción :  "), fraFidu), 1, 0);
    g->addWidget(txtDescTipoEmpFidu, 1, 1);
    g->addWidget(new controls::Label(QStringLiteral("Razón Social  Fiduciario :"), fraFidu), 2, 0);
    g->addWidget(txtRazonFidu, 2, 1);
    cuerpo()->addWidget(fraFidu);

    controls::Frame *fraBen = fFrame(QStringLiteral("Beneficiario"));
    auto *vBen = new QVBoxLayout(fraBen);
    ben = new BloqueDocumento(this, vBen, configBloque(QStringLiteral("Ben")));
    cuerpo()->addWidget(fraBen);

    controls::Frame *fraPat = fFrame(QStringLiteral("Patrimonio Fideicometido"));
    QGridLayout *gp = fRejilla(fraPat);
    cboPatrimonio = fLista(QStringLiteral("cboPatrimonio"), fraPat);
    txtDescTipoPat = fDescripcion(QStringLiteral("txtDescTipoPat"), fraPat);
    gp->addWidget(cboPatrimonio, 0, 0);
    gp->addWidget(txtDescTipoPat, 0, 1);
    cuerpo()->addWidget(fraPat);

    controls::Frame *fraSaldo = fFrame(QStringLiteral("Saldo al 31/12/2003"));
    txtSaldo = fTexto(QStringLiteral("txtSaldo"), 12, fraSaldo);
    fRejilla(fraSaldo)->addWidget(txtSaldo, 0, 0);
    cuerpo()->addWidget(fraSaldo);
    pCreaBotones(cuerpo(), QStringLiteral("&Grabar"));

    fide->optDesc(0)->setChecked(true);
    fide->fraDescripcion(0)->show();
    fide->fraDescripcion(1)->hide();

    auto descripcion = [this](controls::Combo *combo, controls::TextBox *desc, int ancho) {
        pAnchoListaCombo(this, combo, ancho);
        desc->setText(combo->Text().mid(17, 60));
    };
    connect(cboTipoFid, &controls::Combo::Click, this,
            [this, descripcion] { descripcion(cboTipoFid, txtDescTipoEmpFidu, 65); });
    connect(cboPatrimonio, &controls::Combo::Click, this,
            [this, descripcion] { descripcion(cboPatrimonio, txtDescTipoPat, 80); });

    txtRazonFidu->setFiltered(true);
    connect(txtRazonFidu, &controls::TextBox::KeyPress, this, [this](int &KeyAscii) {
        pModifica();
        pFiltraNombre(KeyAscii);
    });
    connect(txtRazonFidu, &controls::TextBox::LostFocus, this,
            [this] { txtRazonFidu->setText(txtRazonFidu->Text().trimmed()); });
    pReglaPortapapeles(txtRazonFidu);
    pCajaImporte(this, txtSaldo);
    txtSaldo->setAlignment(Qt::AlignLeft);
    pReglaPortapapeles(txtSaldo);
}

void frmFideicomiso::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    struct Miembro {
        const char *nombre;
        std::string frmFideicomiso::*campo;
    };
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
    pCargaComboTipoDoc(fide->cboDocumento, 82, false);
    pAnchoListaCombo(this, fide->cboDocumento, 40);
    pCargaComboParam(cboTipoFid, "927", "*", 45, 1, false, 1);
    pAnchoListaCombo(this, cboTipoFid, 65);
    pCargaComboTipoDocSin99(ben->cboDocumento, 88);
    pAnchoListaCombo(this, ben->cboDocumento, 40);
    pCargaComboParam(cboPatrimonio, "926", "*", 69, 1, false, 1, CondicionFuncion{71, "1"});
    pAnchoListaCombo(this, cboPatrimonio, 80);
}

void frmFideicomiso::Form_Load()
{
    bModificado = false;
    bCargando = true;
    controls::setMousePointer(controls::MousePointer::Hourglass);
    pCargaListas();
    controls::setMousePointer(controls::MousePointer::Default);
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
    auto rs = fLeeFila("TMPF863FIDEICO", sRuc,
                       fClavesFideicomiso(sTipoDocFide, sNroDocFide, sTipoEmpFidu, sRazonFidu,
                                          sTipoDocBen, sNroDocBen, sCodPatFide));
    if (!rs->EOF_()) {
        auto codigo = [](const std::string &s) {
            return qs(numfmt::Format(numfmt::Val(s), "00"));
        };
        pSeleccionaCombo(fide->cboDocumento, codigo(sTipoDocFide), 2);
        fide->TxtNumDoc->setText(qs(sNroDocFide));
        fide->pMuestraPersona(*rs, "_fide");
        pSeleccionaCombo(cboTipoFid, codigo(sTipoEmpFidu), 2);
        txtRazonFidu->setText(qs(rs->field("des_razon_fidu").toString()));
        pSeleccionaCombo(ben->cboDocumento, codigo(sTipoDocBen), 2);
        ben->TxtNumDoc->setText(qs(sNroDocBen));
        ben->pMuestraPersona(*rs, "_ben");
        pSeleccionaCombo(cboPatrimonio, codigo(sCodPatFide), 2);
        txtSaldo->setText(qs(rs->field("mto_saldo").toString()));
    }
    for (QWidget *w :
         std::initializer_list<QWidget *>{fide->cboDocumento, ben->cboDocumento, fide->TxtNumDoc,
                                          ben->TxtNumDoc, cboTipoFid, txtRazonFidu, cboPatrimonio})
        pBloquea(w);
}

} // namespace anexo
