/*
 * Edits one row of foreign investments: the constructor builds the frames and attaches key and
 * focus handlers, and Form_Load fills the three parameter combos. When iAccion is 1, Form_Load
 * then reads the stored row by sEmpresa, sPais, sVinculo and sOperacion, which setMiembro sets
 * before loading. Valida, fExiste and pGrabar all go through fDatos, which copies the controls
 * into a DatosInversion for the rule functions. bCargando is raised while the lists are loaded or
 * cleared, and pLimpiar reloads the lists and empties every text box.
 */
#include "annex_entry/frminverextranjero.h"

#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace anexo {

void CargaComboPais(controls::Combo *cboCombo, std::string_view sNumParm, const std::string &slike,
                    int iLenFuncion, int iDesde, bool pbElementoBlanco)
{
    pCargaComboParam(cboCombo, sNumParm, slike, iLenFuncion, iDesde, pbElementoBlanco, 2);
    // Walks from the end so that RemoveItem does not shift entries still to be checked; a forward
    // loop would skip the entry after each removal.
    for (int i = cboCombo->ListCount() - 1; i >= 0; --i) {
        // Only the first four characters, the code part of the entry, are compared.
        if (cboCombo->List(i).left(4) == QLatin1String("9589"))
            cboCombo->RemoveItem(i);
    }
}

frmInverExtranjero::frmInverExtranjero(QWidget *parent) : AnexoForm(parent)
{
    setWindowTitle(QStringLiteral("Inversiones en el Extranjero"));
    // The four frames and the balance row stack in one vertical layout inside datos.
    controls::Frame *datos = fFrame(QStringLiteral("Datos de la Inversión"));
    auto *v = new QVBoxLayout(datos);

    controls::Frame *fraEmp = fFrame(
        QStringLiteral("Razón Social, Entidad o Nombre de la Empresa en el Exterior"), datos);
    TxtBeneficiario = fTexto(QStringLiteral("TxtBeneficiario"), 40, fraEmp);
    fRejilla(fraEmp)->addWidget(TxtBeneficiario, 0, 0);
    v->addWidget(fraEmp);

    controls::Frame *fraPais = fFrame(QStringLiteral("País"), datos);
    QGridLayout *gp = fRejilla(fraPais);
    cboPais = fLista(QStringLiteral("cboPais"), fraPais);
    lblPais = new controls::Label(fraPais);
    lblPais->setFrameShape(QFrame::Box);
    gp->addWidget(cboPais, 0, 0);
    gp->addWidget(lblPais, 0, 1);
    v->addWidget(fraPais);

    controls::Frame *fraVinc = fFrame(QStringLiteral("Vinculación con la empresa en el exterior"),
                                      datos);
    QGridLayout *gv = fRejilla(fraVinc);
    cboVinculacion = fLista(QStringLiteral("cboVinculacion"), fraVinc);
    txtDescVinc = fDescripcion(QStringLiteral("txtDescVinc"), fraVinc);
    txtPorcentaje = fTexto(QStringLiteral("txtPorcentaje"), 6, fraVinc);
    gv->addWidget(new controls::Label(QStringLiteral("Código :"), fraVinc), 0, 0);
    gv->addWidget(cboVinculacion, 0, 1);
    gv->addWidget(new controls::Label(QStringLiteral("Descripción :"), fraVinc), 1, 0);
    gv->addWidget(txtDescVinc, 1, 1);
    gv->addWidget(new controls::Label(QStringLiteral("% de participación : "), fraVinc), 2, 0);
    gv->addWidget(txtPorcentaje, 2, 1);
    v->addWidget(fraVinc);

    controls::Frame *fraOper = fFrame(QStringLiteral("Tipo de operación realizada"), datos);
    QGridLayout *go = fRejilla(fraOper);
    cboTipoOper = fLista(QStringLiteral("cboTipoOper"), fraOper);
    txtDesTipoOper = fDescripcion(QStringLiteral("txtDesTipoOper"), fraOper);
    go->addWidget(new controls::Label(QStringLiteral("Código :"), fraOper), 0, 0);
    go->addWidget(cboTipoOper, 0, 1);
    go->addWidget(new controls::Label(QStringLiteral("Descripción :"), fraOper), 1, 0);
    go->addWidget(txtDesTipoOper, 1, 1);
    v->addWidget(fraOper);

    auto *gs = new QGridLayout;
    txtSaldo = fTexto(QStringLiteral("txtSaldo"), 12, datos);
    gs->addWidget(new controls::Label(QStringLiteral("Saldo al 31/12/2003 :"), datos), 0, 0);
    gs->addWidget(txtSaldo, 0, 1);
    v->addLayout(gs);
    cuerpo()->addWidget(datos);
    pCreaBotones(cuerpo(), QStringLiteral("&Aceptar"));

    TxtBeneficiario->setFiltered(true);
    // Enter moves to the next control and is swallowed. Other keys pass through FiltraNombre
    // first, and anything outside blank, Backspace (8), ASCII letters and digits is then discarded
    // by setting it to 0.
    connect(TxtBeneficiario, &controls::TextBox::KeyPress, this, [](int &KeyAscii) {
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
            return;
        }
        KeyAscii = app_state().gUtilitarios.FiltraNombre(KeyAscii);
        const bool bPasa = KeyAscii == ' ' || KeyAscii == 8 || (KeyAscii >= 'A' && KeyAscii <= 'Z')
                           || (KeyAscii >= 'a' && KeyAscii <= 'z')
                           || (KeyAscii >= '0' && KeyAscii <= '9');
        if (!bPasa)
            KeyAscii = 0;
    });
    connect(TxtBeneficiario, &controls::TextBox::LostFocus, this,
            [this] { TxtBeneficiario->setText(TxtBeneficiario->Text().trimmed()); });
    pReglaPortapapeles(TxtBeneficiario);

    // Enter tabs on, but the key is not cleared here.
    connect(cboPais, &controls::Combo::KeyPress, this, [](int &KeyAscii) {
        if (KeyAscii == 13)
            pEnterTab("TAB");
    });
    connect(cboPais, &controls::Combo::Click, this,
            [this] { lblPais->setCaption(cboPais->Text().mid(4).trimmed()); });
    connect(cboVinculacion, &controls::Combo::Click, this, [this] {
        // The description is 69 characters from offset 17, and the character at offset 122 decides
        // whether a percentage applies. If it is not "1", the percentage is cleared and blocked,
        // so no stale value is kept for a link that takes none.
        const QString entrada = cboVinculacion->Text();
        txtDescVinc->setText(entrada.mid(17, 69));
        if (entrada.mid(122, 1) == QLatin1String("1")) {
            txtPorcentaje->setEnabled(true);
            txtPorcentaje->setBackColor(controls::sysWindowBackground);
        } else {
            txtPorcentaje->setText(QString());
            pBloquea(txtPorcentaje);
        }
    });
    connect(cboTipoOper, &controls::Combo::Click, this,
            [this] { txtDesTipoOper->setText(cboTipoOper->Text().mid(17, 30)); });

    pCajaPorcentaje(this, txtPorcentaje);
    pCajaImporte(this, txtSaldo);
    pReglaPortapapeles(txtSaldo);
    connect(txtSaldo, &controls::TextBox::GotFocus, this, [this] {
        // Twelve digits at most, so that the balance with its separators fits its column.
        txtSaldo->setMaxLength(12);
        txtSaldo->setText(qs(numfmt::Format(ss(txtSaldo->Text()), "############")));
    });
    // Length 15 fits the grouped form of twelve digits: 999999999999 becomes "999,999,999,999",
    // twelve digits and three commas.
    connect(txtSaldo, &controls::TextBox::LostFocus, this, [this] {
        txtSaldo->setMaxLength(15);
        txtSaldo->setText(qs(numfmt::Format(ss(txtSaldo->Text()), "###,###,###,##0")));
    });
}

void frmInverExtranjero::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    // Names other than these four are ignored.
    if (sNombre == "sEmpresa")
        sEmpresa = sValor;
    else if (sNombre == "sPais")
        sPais = sValor;
    else if (sNombre == "sVinculo")
        sVinculo = sValor;
    else if (sNombre == "sOperacion")
        sOperacion = sValor;
}

void frmInverExtranjero::pCargaListas()
{
    // The country entries carry 50 characters of Funcion, and the drop-down is widened to 60.
    CargaComboPais(cboPais, db::param::paises, "*", 50, 1, false);
    pAnchoListaCombo(this, cboPais, 60);
    // The code and the description; the codes after it are hidden tails.
    pCargaComboParam(cboVinculacion, db::param::vinculos, "*", 115, 1, false, 1);
    // 122 = 17 + 105, so the flag that the Click handler reads at offset 122 lies just past this
    // length.
    cboVinculacion->setShownLength(17 + 105);
    pAnchoListaCombo(this, cboVinculacion, 70);
    pCargaComboParam(cboTipoOper, db::param::operaciones, "*", 75, 1, false, 1,
                     CondicionFuncion{71, "1"});
    cboTipoOper->setShownLength(17 + 69);
    pAnchoListaCombo(this, cboTipoOper, 45);
    // These widths must stay in step with the offsets and lengths used by the two Click handlers.
    pAnchoDescripcion(txtDescVinc, cboVinculacion, 17, 69);
    pAnchoDescripcion(txtDesTipoOper, cboTipoOper, 17, 30);
}

void frmInverExtranjero::Form_Load()
{
    controls::setMousePointer(controls::MousePointer::Hourglass);
    bModificado = false;
    // bCargando stays raised until the lists and any stored row are loaded.
    bCargando = true;
    controls::setMousePointer(controls::MousePointer::Default);
    pCargaListas();
    // The lists are loaded first, so that pSeleccionaCombo can find the stored codes.
    if (iAccion == 1)
        CargarInversion();
    bCargando = false;
}

void frmInverExtranjero::Form_Activate()
{
    controls::setHelpContextID(this, 1055);
}

DatosInversion frmInverExtranjero::fDatos() const
{
    DatosInversion d;
    // The combo texts are whole entries, code and tails included; the rule functions split them.
    d.sEmpresa = ss(TxtBeneficiario->Text());
    d.sEntradaPais = ss(cboPais->Text());
    d.sEntradaVinc = ss(cboVinculacion->Text());
    d.sEntradaOper = ss(cboTipoOper->Text());
    // The enabled state tells the rules whether the chosen link takes a percentage at all.
    d.bPorcentajeHabilitado = txtPorcentaje->isEnabled();
    d.sPorcentaje = ss(txtPorcentaje->Text());
    d.sSaldo = ss(txtSaldo->Text());
    return d;
}

bool frmInverExtranjero::Valida()
{
    // fMuestra shows the outcome of the rules and returns whether they passed.
    return fMuestra(fValidaInversion(fDatos()));
}

bool frmInverExtranjero::fExiste()
{
    return ExisteInversion(sRuc, fDatos());
}

void frmInverExtranjero::pGrabar()
{
    GrabarInversion(sRuc, fDatos());
}

void frmInverExtranjero::pLimpiar()
{
    // The lists are reloaded rather than only deselected, and the caption is cleared by hand.
    bCargando = true;
    pCargaListas();
    lblPais->setCaption(QString());
    for (controls::TextBox *b :
         {TxtBeneficiario, txtDescVinc, txtDesTipoOper, txtPorcentaje, txtSaldo})
        b->setText(QString());
    bModificado = false;
    bCargando = false;
}

void frmInverExtranjero::CargarInversion()
{
    auto rs = fLeeFila(db::table::TMPF863INVEXT, sRuc,
                       {{"des_emp_ext", TipoClave::Texto, sEmpresa},
                        {"cod_pais", TipoClave::Texto, sPais},
                        {"cod_vinc", TipoClave::Texto, sVinculo},
                        {"tipo_oper", TipoClave::Texto, sOperacion}});
    // If no row matches, the controls keep their empty state, but the key controls below are still
    // blocked.
    if (!rs->EOF_()) {
        TxtBeneficiario->setText(qs(rs->field("des_emp_ext").toString()));
        // The codes are compared by their length: 4 for the country, 2 for the link and the
        // operation.
        pSeleccionaCombo(cboPais, qs(rs->field("cod_pais").toString()), 4);
        pSeleccionaCombo(cboVinculacion, qs(rs->field("cod_vinc").toString()), 2);
        pSeleccionaCombo(cboTipoOper, qs(rs->field("tipo_oper").toString()), 2);
        txtPorcentaje->setText(qs(rs->field("mto_porc").toString()));
        txtSaldo->setText(qs(rs->field("mto_saldo").toString()));
    }
    // The four key fields are blocked so the key of the row being modified cannot change, while
    // the percentage and the balance stay editable.
    for (QWidget *w :
         std::initializer_list<QWidget *>{TxtBeneficiario, cboPais, cboVinculacion, cboTipoOper})
        pBloquea(w);
}

} // namespace anexo
