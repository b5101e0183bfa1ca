/*
 * Enters or modifies one service expense with a non-domiciled beneficiary: a service is chosen
 * from a combo and its cost entered. The rate, taxable base and tax then follow from the service's
 * parameter entry. A chain of change handlers does the recomputing: a cost or rate change runs
 * pCalculaBase, and a base change recomputes the tax when the service carries a rate. Form_Load
 * fills the combo and, when iAccion is 1, loads the row keyed by RUC, beneficiary document and
 * sCodServ. fDatos feeds Valida, fExiste and pGrabar, which also take the beneficiary's document.
 */
#include "annex_entry/frmgastosnodomdet.h"

#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace anexo {

frmGastosNoDomDet::frmGastosNoDomDet(QWidget *parent) : AnexoForm(parent)
{
    setWindowTitle(
        QStringLiteral("Gastos Realizados con No Domiciliados Deducibles de la Renta Bruta"));
    controls::Frame *fraServ = fFrame(QStringLiteral("Identificación del Servicio Prestado"));
    QGridLayout *g1 = fRejilla(fraServ);
    cboGastos = fLista(QStringLiteral("cboGastos"), fraServ);
    lblGastos = new controls::Label(fraServ);
    lblGastos->setFrameShape(QFrame::Box);
    // Sized from the start for the longest description (70 characters, on two lines), so
    // that choosing a service neither resizes the window nor runs past it.
    lblGastos->setWordWrap(true);
    lblGastos->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lblGastos->setFixedWidth(lblGastos->fontMetrics().averageCharWidth() * 50);
    lblGastos->setFixedHeight(lblGastos->fontMetrics().lineSpacing() * 2
                              + 2 * lblGastos->frameWidth() + 2);
    g1->addWidget(new controls::Label(QStringLiteral("Código :"), fraServ), 0, 0);
    g1->addWidget(cboGastos, 0, 1);
    g1->addWidget(new controls::Label(QStringLiteral("Descripción :"), fraServ), 1, 0);
    g1->addWidget(lblGastos, 1, 1);
    cuerpo()->addWidget(fraServ);

    controls::Frame *fraBase = fFrame(
        QStringLiteral("Determinación de la Base Imponible y Tributo"));
    QGridLayout *g2 = fRejilla(fraBase);
    txtGastoCosto = fTexto(QStringLiteral("txtGastoCosto"), 18, fraBase);
    txtTasa = fTexto(QStringLiteral("txtTasa"), 3, fraBase);
    txtBaseImp = fTexto(QStringLiteral("txtBaseImp"), 18, fraBase);
    txtTributo = fTexto(QStringLiteral("txtTributo"), 15, fraBase);
    // Rate, base and tax start locked. cboGastos_Click unlocks rate and tax only for a service
    // without a fixed percentage.
    for (controls::TextBox *b : {txtTasa, txtBaseImp, txtTributo}) {
        b->setLocked(true);
        pBloquea(b);
    }
    // Amounts stand right-aligned, as on every other screen.
    for (controls::TextBox *b : {txtBaseImp, txtTributo})
        b->setAlignment(Qt::AlignRight);
    g2->addWidget(new controls::Label(QStringLiteral("Gasto / Costo :"), fraBase), 0, 0);
    g2->addWidget(txtGastoCosto, 0, 1);
    g2->addWidget(new controls::Label(QStringLiteral("Porcentaje :"), fraBase), 1, 0);
    g2->addWidget(txtTasa, 1, 1);
    g2->addWidget(new controls::Label(QStringLiteral("%"), fraBase), 1, 2);
    g2->addWidget(new controls::Label(QStringLiteral("Base Imponible :"), fraBase), 2, 0);
    g2->addWidget(txtBaseImp, 2, 1);
    g2->addWidget(new controls::Label(QStringLiteral("Tributo :"), fraBase), 3, 0);
    g2->addWidget(txtTributo, 3, 1);
    cuerpo()->addWidget(fraBase);
    pCreaBotones(cuerpo(), QStringLiteral("&Aceptar"));

    connect(cboGastos, &controls::Combo::Click, this, [this] { cboGastos_Click(); });
    pCajaImporte(this, txtGastoCosto);
    pReglaPortapapeles(txtGastoCosto);
    // While editing, the cost is plain digits, up to 12. On leaving it is shown with separators,
    // so the limit rises to 15: room for 12 digits and 3 commas, as in "123,456,789,012".
    connect(txtGastoCosto, &controls::TextBox::GotFocus, this, [this] {
        txtGastoCosto->setMaxLength(12);
        txtGastoCosto->setText(qs(numfmt::Format(ss(txtGastoCosto->Text()), "############")));
    });
    connect(txtGastoCosto, &controls::TextBox::LostFocus, this, [this] {
        txtGastoCosto->setMaxLength(15);
        txtGastoCosto->setText(qs(numfmt::Format(ss(txtGastoCosto->Text()), "###,###,###,###")));
    });
    // Every change of cost recomputes the base, including the reformatting on focus.
    connect(txtGastoCosto, &controls::TextBox::Change, this, [this] { pCalculaBase(); });
    pCajaImporte(this, txtTasa);
    pReglaPortapapeles(txtTasa);
    // A rate over 100 is replaced by 100: "150" becomes "100", and that setText raises Change
    // again, which then passes the check and recomputes the base.
    connect(txtTasa, &controls::TextBox::Change, this, [this] {
        if (!txtTasa->Text().isEmpty() && numfmt::Val(ss(txtTasa->Text())) > 100)
            txtTasa->setText(QStringLiteral("100"));
        pCalculaBase();
    });
    // The tax is computed only for services carrying a rate. Otherwise it is left to the user, and
    // the base change does not mark the form modified.
    connect(txtBaseImp, &controls::TextBox::Change, this, [this] {
        const std::string entrada = ss(cboGastos->Text());
        if (!fTieneTasa(entrada))
            return;
        txtTributo->setText(qs(fTributoServicio(entrada, ss(txtBaseImp->Text()))));
        pModifica();
    });

    txtTributo->setFiltered(true);
    txtTributo->setKeypadPoint(true);
    // Enter moves to the next control and a second point is refused. The limit is 10 digits before
    // a point, and 13 once a point exists or is typed: room for 10 digits, the point and two
    // decimals.
    connect(txtTributo, &controls::TextBox::KeyPress, this, [this](int &KeyAscii) {
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
            return;
        }
        KeyAscii = app_state().gUtilitarios.FiltraNumero(KeyAscii, -1, 0, 0);
        const bool bPunto = txtTributo->Text().contains(QLatin1Char('.'));
        if (KeyAscii == '.' && bPunto) {
            KeyAscii = 0;
            return;
        }
        txtTributo->setMaxLength(KeyAscii == '.' || bPunto ? 13 : 10);
        pModifica();
    });
    pReglaPortapapeles(txtTributo, false);
    // While editing, the value shows without separators and with two decimals. On leaving,
    // separators are added and the limit is raised to 17 to hold them.
    connect(txtTributo, &controls::TextBox::GotFocus, this, [this] {
        txtTributo->setMaxLength(13);
        txtTributo->setText(qs(numfmt::Format(ss(txtTributo->Text()), "#########0.00")));
    });
    connect(txtTributo, &controls::TextBox::LostFocus, this, [this] {
        txtTributo->setMaxLength(17);
        txtTributo->setText(qs(numfmt::Format(ss(txtTributo->Text()), "#,###,###,##0.00")));
    });
}

void frmGastosNoDomDet::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    if (sNombre == "sTipoDoc")
        sTipoDoc = sValor;
    else if (sNombre == "sNumeroDoc")
        sNumeroDoc = sValor;
    else if (sNombre == "sCodServ")
        sCodServ = sValor;
}

void frmGastosNoDomDet::CargaComboGastos()
{
    cboGastos->Clear();
    // The code and the description; the rate and its flag are a hidden tail.
    cboGastos->setShownLength(87);
    // ORDER BY 1 sorts by Argumento as stored, whereas frmAsistGastosSujRet sorts the same codes
    // by their numeric value.
    auto rs = app_state().gdbBase->OpenRecordset(
        "SELECT Argumento, Funcion FROM PARAM WHERE Numero=? ORDER BY 1",
        {dao::Value(db::param::serviciosNoDomic)});
    for (; !rs->EOF_(); rs->MoveNext())
        cboGastos->AddItem(qs(fEntradaServicio(rs->field(0).toString(), rs->field(1).toString())));
    controls::setHelpContextID(this, 1036);
}

void frmGastosNoDomDet::Form_Load()
{
    controls::setHelpContextID(this, 1036);
    controls::setMousePointer(controls::MousePointer::Hourglass);
    bModificado = false;
    bCargando = true;
    CargaComboGastos();
    pAnchoListaCombo(this, cboGastos, 85);
    controls::setMousePointer(controls::MousePointer::Default);
    // Only iAccion 1 reads a stored row. cboGastos is filled first so that the stored code can be
    // selected in it.
    if (iAccion == 1)
        CargarGasto();
    bCargando = false;
    controls::setHelpContextID(this, 1036);
}

void frmGastosNoDomDet::Form_Activate()
{
    controls::setHelpContextID(this, 1036);
}

void frmGastosNoDomDet::cboGastos_Click()
{
    const std::string entrada = ss(cboGastos->Text());
    // The description label gets 70 characters starting at position 18 of the entry.
    lblGastos->setCaption(qs(fMid(entrada, 18, 70)));
    // A service without a percentage opens rate and tax for manual entry on white, and empties
    // them and the base.
    if (fPorcentajeServicio(entrada).empty()) {
        for (controls::TextBox *b : {txtTasa, txtTributo}) {
            b->setEnabled(true);
            b->setLocked(false);
            b->setBackColor(controls::sysWhite);
            b->setText(QString());
        }
        txtBaseImp->setText(QString());
        return;
    }
    // Otherwise the rate comes from the entry and is locked. The base is emptied and recomputed
    // from the cost, and the tax is locked too, because the base change recomputes it.
    pBloquea(txtTasa);
    txtTasa->setText(qs(fPorcentajeServicio(entrada)));
    txtBaseImp->setText(QString());
    pCalculaBase();
    pBloquea(txtTributo);
    txtTributo->setLocked(true);
}

void frmGastosNoDomDet::pCalculaBase()
{
    const std::string entrada = ss(cboGastos->Text());
    // The base is cleared only for a service without the rate flag when cost or rate is empty. For
    // a flagged service, fBaseServicio is called even with an empty box.
    if (!fTieneTasa(entrada) && (txtGastoCosto->Text().isEmpty() || txtTasa->Text().isEmpty())) {
        txtBaseImp->setText(QString());
        return;
    }
    txtBaseImp->setText(qs(fBaseServicio(ss(txtTasa->Text()), ss(txtGastoCosto->Text()))));
}

DatosServicio frmGastosNoDomDet::fDatos() const
{
    return {ss(cboGastos->Text()), ss(txtGastoCosto->Text()), ss(txtTasa->Text()),
            ss(txtBaseImp->Text()), ss(txtTributo->Text())};
}

bool frmGastosNoDomDet::Valida()
{
    return fMuestra(fValidaServicio(fDatos()));
}

bool frmGastosNoDomDet::fExiste()
{
    return ExisteGasto(sRuc, sTipoDoc, sNumeroDoc, fDatos());
}

void frmGastosNoDomDet::pGrabar()
{
    GrabarGasto(sRuc, sTipoDoc, sNumeroDoc, fDatos());
}

void frmGastosNoDomDet::pLimpiar()
{
    bCargando = true;
    // CargaComboGastos clears the combo before refilling it, and the description label is emptied
    // separately.
    CargaComboGastos();
    pAnchoListaCombo(this, cboGastos, 85);
    lblGastos->setCaption(QString());
    for (controls::TextBox *b : {txtTasa, txtGastoCosto, txtBaseImp, txtTributo})
        b->setText(QString());
    bModificado = false;
    bCargando = false;
}

void frmGastosNoDomDet::CargarGasto()
{
    auto rs = fLeeFila(db::table::TMPF863GNDOMRRTA, sRuc,
                       {{"tipo_doc", TipoClave::Texto, sTipoDoc},
                        {"nro_doc", TipoClave::Texto, sNumeroDoc},
                        {"cod_denom", TipoClave::Texto, sCodServ}});
    // bHay also guards the later read of mto_tasa, which must not run at end of file.
    const bool bHay = !rs->EOF_();
    if (bHay) {
        pSeleccionaCombo(cboGastos, qs(rs->field("cod_denom").toString()), 2);
        txtBaseImp->setText(qs(rs->field("mto_base").toString()));
        txtGastoCosto->setText(qs(rs->field("mto_gasto_costo").toString()));
        txtTributo->setText(qs(rs->field("mto_retenc").toString()));
    }
    // The service combo is locked even when no row was found, so the key cannot change while
    // modifying.
    pBloquea(cboGastos);
    // Only for service code "19" is the stored rate put back into the rate box.
    if (bHay && sCodServ == "19")
        txtTasa->setText(qs(rs->field("mto_tasa").toString()));
}

} // namespace anexo
