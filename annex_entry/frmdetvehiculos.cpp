/*
 * Enters or modifies one vehicle row: a category chosen among three option buttons, plus plate,
 * make, year of acquisition and accumulated depreciation percentage. The constructor lays out the
 * controls and wires their key and change filters. Form_Load loads the stored row when iAccion is
 * 2. fDatos gathers the screen into a DatosVehiculo that Valida, fExiste and pGrabar hand to the
 * vehicle rules, and pLimpiar resets the screen between entries.
 */
#include "annex_entry/frmdetvehiculos.h"

#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace anexo {

frmDetVehiculos::frmDetVehiculos(QWidget *parent) : AnexoForm(parent)
{
    setWindowTitle(QStringLiteral("Detalle de Vehículos"));
    controls::Frame *fraCat = fFrame(QStringLiteral("Categoría"));
    auto *h = new QVBoxLayout(fraCat);
    const char *captions[] = {"A2 : de 1,051 a 1,500 cc.", "A3 : de 1,501 a 2,000 cc.",
                              "A4 : más de 2,000 cc."};
    // Option i is both the array index and the position that fCategoria(i) maps to a stored
    // category code when a row is loaded.
    for (int i = 0; i < 3; ++i) {
        auto *o = new controls::OptionButton(QString::fromUtf8(captions[i]), fraCat);
        o->setObjectName(QStringLiteral("optCategVeh%1").arg(i));
        optCategVeh.add(i, o);
        h->addWidget(o);
    }
    cuerpo()->addWidget(fraCat);

    controls::Frame *fra = fFrame(QString());
    QGridLayout *g = fRejilla(fra);
    txtPlaca = fTexto(QStringLiteral("txtPlaca"), 20, fra);
    txtMarca = fTexto(QStringLiteral("txtMarca"), 40, fra);
    MkeAnho = fMascara(QStringLiteral("MkeAnho"), QStringLiteral("####"), fra);
    txtSaldo = fTexto(QStringLiteral("txtSaldo"), 6, fra);
    g->addWidget(new controls::Label(QStringLiteral("Placa :"), fra), 0, 0);
    g->addWidget(txtPlaca, 0, 1);
    g->addWidget(new controls::Label(QStringLiteral("Marca :"), fra), 1, 0);
    g->addWidget(txtMarca, 1, 1);
    g->addWidget(new controls::Label(QStringLiteral("Año de Adquisición :"), fra), 2, 0);
    g->addWidget(MkeAnho, 2, 1);
    g->addWidget(new controls::Label(QStringLiteral("Porcentaje de Depreciación Acumulado :"),
                                     fra),
                 3, 0);
    g->addWidget(txtSaldo, 3, 1);
    g->addWidget(new controls::Label(QStringLiteral("%"), fra), 3, 2);
    cuerpo()->addWidget(fra);
    pCreaBotones(cuerpo(), QStringLiteral("&Aceptar"));

    txtPlaca->setFiltered(true);
    // Enter moves to the next control and is swallowed. Other keys are uppercased, and every key
    // but the hyphen is then replaced by FiltraDocumento's result.
    connect(txtPlaca, &controls::TextBox::KeyPress, this, [](int &KeyAscii) {
        if (KeyAscii == 13) {
            pEnterTab("TAB");
            KeyAscii = 0;
            return;
        }
        KeyAscii = fMayuscula(KeyAscii);
        if (KeyAscii != '-')
            KeyAscii = app_state().gUtilitarios.FiltraDocumento(KeyAscii, 0, 0);
    });
    connect(txtPlaca, &controls::TextBox::Change, this, [this] { pModifica(); });
    pReglaPortapapeles(txtPlaca);

    txtMarca->setFiltered(true);
    connect(txtMarca, &controls::TextBox::KeyPress, this, pFiltraNombre);
    connect(txtMarca, &controls::TextBox::Change, this, [this] { pModifica(); });
    connect(txtMarca, &controls::TextBox::LostFocus, this,
            [this] { txtMarca->setText(txtMarca->Text().trimmed()); });
    pReglaPortapapeles(txtMarca, false);

    pEnterComoTab(MkeAnho);
    // The check runs only once the four-digit mask is full, with no '_' left. For example, "2005"
    // is rejected and focus returns to the box, while "20__" is not tested yet.
    connect(MkeAnho, &controls::TextBox::Change, this, [this] {
        const QString texto = MkeAnho->Text();
        if (!texto.contains(QLatin1Char('_')) && numfmt::Val(ss(texto)) > 2003) {
            pMensajeCritico("El año no es válido.");
            MkeAnho->setFocus(Qt::OtherFocusReason);
        }
    });
    // txtSaldo gets the percentage-box rules.
    pCajaPorcentaje(this, txtSaldo);
}

void frmDetVehiculos::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    if (sNombre == "sCategoria")
        sCategoria = sValor;
    else if (sNombre == "sPlaca")
        sPlaca = sValor;
}

void frmDetVehiculos::Form_Load()
{
    controls::setMousePointer(controls::MousePointer::Hourglass);
    bModificado = false;
    bCargando = true;
    controls::setMousePointer(controls::MousePointer::Default);
    // Only modify mode (2) reads the stored row; in new mode the controls stay empty.
    if (iAccion == 2)
        CargarVehiculo();
    bCargando = false;
}

void frmDetVehiculos::Form_Activate()
{
    controls::setHelpContextID(this, 1042);
}

DatosVehiculo frmDetVehiculos::fDatos() const
{
    DatosVehiculo d;
    // The category is carried as the index of the selected option.
    d.iCategoria = optCategVeh.selected();
    d.sPlaca = ss(txtPlaca->Text());
    d.sMarca = ss(txtMarca->Text());
    d.sAnho = ss(MkeAnho->Text());
    d.sPorcentaje = ss(txtSaldo->Text());
    return d;
}

bool frmDetVehiculos::Valida()
{
    return fMuestra(fValidaVehiculo(fDatos()));
}

bool frmDetVehiculos::fExiste()
{
    return ExisteVehiculo(sRuc, fDatos());
}

void frmDetVehiculos::pGrabar()
{
    GrabarVehiculo(sRuc, fDatos());
}

void frmDetVehiculos::pLimpiar()
{
    // bCargando stays up while the controls are emptied. bModificado is reset at the end so the
    // cleared screen counts as unchanged.
    bCargando = true;
    for (int i = 0; i < 3; ++i)
        optCategVeh(i)->setValue(false);
    txtPlaca->setText(QString());
    txtMarca->setText(QString());
    MkeAnho->setText(QString());
    txtSaldo->setText(QString());
    bModificado = false;
    bCargando = false;
}

void frmDetVehiculos::CargarVehiculo()
{
    // The row is looked up by RUC, category code and plate, the pair the caller sets through
    // setMiembro.
    auto rs = fLeeFila(db::table::TMPF863VEHIC, sRuc,
                       {{"cod_categ", TipoClave::Texto, sCategoria},
                        {"des_placa", TipoClave::Texto, sPlaca}});
    if (!rs->EOF_()) {
        const std::string categoria = rs->field("cod_categ").toString();
        // Each option whose code from fCategoria matches the stored code is checked.
        for (int i = 0; i < 3; ++i) {
            if (fCategoria(i) == categoria)
                optCategVeh(i)->setValue(true);
        }
        txtPlaca->setText(qs(rs->field("des_placa").toString()));
        txtMarca->setText(qs(rs->field("des_marca").toString()));
        MkeAnho->setText(qs(rs->field("anho_adquisic").toString()));
        txtSaldo->setText(qs(rs->field("por_deprec").toString()));
    }
    // Category and plate are locked whether or not a row was found, so the key of the row being
    // modified cannot be edited.
    for (int i = 0; i < 3; ++i)
        pBloquea(optCategVeh(i));
    pBloquea(txtPlaca);
}

} // namespace anexo
