/*
 * Lists the services recorded for one non-domiciled beneficiary, identified by sTipoDoc and
 * sNumeroDoc, in a grid fed by a hidden data control, and shows their base and retained totals.
 * ShowModal runs Form_Load before the dialog opens: it binds the grid to the query from
 * fServiciosBeneficiario, fills the service descriptions and computes the totals. Nuevo and
 * Modificar open frmGastosNoDomDet through fAbreAnexo, and Eliminar deletes through
 * EliminarServicio. After each action the grid and totals are reloaded, and the caller reads the
 * totals back by control name through TextoResultado.
 */
#include "annex_entry/frmasistgastossujret.h"

#include "annex_entry/anexo_form.h"
#include "annex_entry/nodomic_reglas.h"
#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/mensajes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace anexo {

frmAsistGastosSujRet::frmAsistGastosSujRet(QWidget *parent) : controls::Form(parent)
{
    setWindowTitle(QStringLiteral("Asistente de Gastos Sujetos a Retención"));
    controls::setWindowStyle(this, controls::fixedDialog());
    auto *v = new QVBoxLayout(this);
    v->addWidget(new controls::Label(
        QStringLiteral("Ingresar datos de los Gastos realizados con No domiciliados deducibles "
                       "de la Renta Bruta :"),
        this));
    // The data control is never shown; it only feeds the grid.
    dtaDatos = new controls::DataControl(this);
    dtaDatos->hide();
    grdPerdidaTributaria = new controls::DBGrid(this);
    grdPerdidaTributaria->setDataSource(dtaDatos);
    const char *campos[][2]
        = {{"Tip_doc_d", "Tip_doc_d"},      {"Doc_id_d", "Doc_id_d"},
           {"Periodo", "Periodo"},          {"Formulario", "Formulario"},
           {"tipo_doc", "tipo_doc"},        {"nro_doc", "nro_doc"},
           {"Cod_denom", "Denominación"},   {"mto_gasto_costo", "Gasto / Costo"},
           {"mto_tasa", "Porcentaje"},      {"mto_base", "Base Imponible"},
           {"mto_retenc", "Monto Retenido"}};
    for (const auto &c : campos)
        grdPerdidaTributaria->addColumn(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
    // The first six columns are key fields and stay hidden, yet cmdAccion_Click still reads column
    // 0 to tell whether a row is current.
    for (int i = 0; i < 6; ++i)
        grdPerdidaTributaria->Columns(i).setVisible(false);
    // Only the percentage column, index 8, gets this number format.
    grdPerdidaTributaria->Columns(8).setNumberFormat(QStringLiteral("###,###.00"));
    grdPerdidaTributaria->setHeadLines(2);
    // The amounts take what their longest values need; the service's description takes the
    // rest, so that the retained amount stays in view.
    const char *muestras[] = {"999999999999", "100.00", "999999999999.00", "999999999999.00"};
    // Fixed part of the minimum width: both frame edges, the row header, a vertical scroll bar,
    // and 3000 twips held for the description column.
    int ancho = 2 * grdPerdidaTributaria->frameWidth()
                + grdPerdidaTributaria->verticalHeader()->width()
                + grdPerdidaTributaria->verticalScrollBar()->sizeHint().width()
                + controls::twipsToPixels(3000);
    // Columns 7 to 10 take sample i - 7; for example column 8, the percentage, is fitted to
    // "100.00". Each fitted width is added to the minimum.
    for (int i = 7; i < 11; ++i) {
        grdPerdidaTributaria->Columns(i).fitTextExactly(QString::fromLatin1(muestras[i - 7]));
        ancho += grdPerdidaTributaria->columnWidth(i);
    }
    grdPerdidaTributaria->setMinimumWidth(ancho);
    // Column 6, the description, receives whatever width the other columns leave.
    grdPerdidaTributaria->fillWidthWith(
        6, controls::pixelsToTwips(grdPerdidaTributaria->Columns(6).textWidth(QString())));
    v->addWidget(grdPerdidaTributaria);

    auto *g = new QGridLayout;
    lblTotBase = new controls::Label(this);
    lblTotMtoRet = new controls::Label(this);
    for (controls::Label *l : {lblTotBase, lblTotMtoRet}) {
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room around the digits, which would touch the box's lines.
        l->setMargin(2);
    }
    g->addWidget(new controls::Label(QStringLiteral("Total Base Imponible :"), this), 0, 0);
    g->addWidget(lblTotBase, 0, 1);
    g->addWidget(new controls::Label(QStringLiteral("Total Monto Retenido :"), this), 1, 0);
    g->addWidget(lblTotMtoRet, 1, 1);
    v->addLayout(g);

    auto *botones = new QHBoxLayout;
    const char *captions[] = {"&Nuevo", "&Modificar", "&Eliminar", "&Salir"};
    // Button indexes 0 to 3 are the Index values cmdAccion_Click switches on; index 3, Salir,
    // falls to its default branch.
    for (int i = 0; i < 4; ++i) {
        auto *b = new controls::CommandButton(QString::fromUtf8(captions[i]), this);
        cmdAccion.add(i, b);
        botones->addWidget(b);
    }
    v->addLayout(botones);
    connect(&cmdAccion, &controls::CommandButtonArray::Click, this,
            [this](int Index) { cmdAccion_Click(Index); });
}

void frmAsistGastosSujRet::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    if (sNombre == "sTipoDoc")
        sTipoDoc = sValor;
    else if (sNombre == "sNumeroDoc")
        sNumeroDoc = sValor;
}

void frmAsistGastosSujRet::ShowModal()
{
    // Form_Load must run before exec so that the grid and totals are filled when the dialog
    // appears.
    Form_Load();
    exec();
}

// Any name other than the two total labels yields an empty string.
std::string frmAsistGastosSujRet::TextoResultado(std::string_view sControl) const
{
    if (sControl == "lblTotBase")
        return ss(lblTotBase->Caption());
    if (sControl == "lblTotMtoRet")
        return ss(lblTotMtoRet->Caption());
    return {};
}

void frmAsistGastosSujRet::Form_Load()
{
    const Seleccion s = fServiciosBeneficiario(sRuc, sTipoDoc, sNumeroDoc);
    dtaDatos->setDatabase(app_state().gdbBase.get());
    dtaDatos->setDatabaseName(qs(app_state().gsBaseDatos));
    dtaDatos->setRecordSource(qs(s.sql), s.params);
    pRefresca();
    CargaDenominaciones();
    pTotales();
    controls::setHelpContextID(this, 1036);
}

void frmAsistGastosSujRet::pRefresca()
{
    dtaDatos->Refresh();
    auto *rs = dtaDatos->Recordset();
    // On an empty recordset EOF_ is already true and the moves are skipped. Otherwise the
    // recordset is walked to its last row and back, leaving the cursor on the first row, before
    // cmdAccion_Click reads RecordCount.
    if (rs && !rs->EOF_()) {
        rs->MoveLast();
        rs->MoveFirst();
    }
    grdPerdidaTributaria->Refresh();
}

void frmAsistGastosSujRet::CargaDenominaciones()
{
    // Column 6 holds the service code. These value items map each code (argumento) to the first 70
    // characters of its description (funcion), ordered by the numeric value of the code.
    controls::GridColumn &columna = grdPerdidaTributaria->Columns(6);
    columna.clearValueItems();
    auto rs = app_state().gdbBase->OpenRecordset(
        "SELECT funcion, argumento FROM param WHERE numero=? ORDER BY val(argumento)",
        {dao::Value(db::param::serviciosNoDomic)});
    for (; !rs->EOF_(); rs->MoveNext())
        columna.addValueItem(qs(rs->field("argumento").toString()),
                             qs(fMid(rs->field("funcion").toString(), 1, 70)));
}

void frmAsistGastosSujRet::pTotales()
{
    // Totals are computed from the stored rows for this RUC and document, not from the grid, and
    // come back as ready-made text.
    const TotalesServicios t = fTotalesServicios(sRuc, sTipoDoc, sNumeroDoc);
    lblTotBase->setCaption(qs(t.sBase));
    lblTotMtoRet->setCaption(qs(t.sRetenido));
}

void frmAsistGastosSujRet::cmdAccion_Click(int Index)
{
    const Utilitarios &util = app_state().gUtilitarios;
    auto *rs = dtaDatos->Recordset();
    // bSinFilas covers both a missing recordset and an empty one. bSinActual covers no selected
    // row, or a row whose hidden first column is empty.
    const bool bSinFilas = !rs || rs->RecordCount() == 0;
    const bool bSinActual = grdPerdidaTributaria->Row() < 0
                            || grdPerdidaTributaria->Columns(0).Value().isEmpty();
    switch (Index) {
    case 0:
        // New: the detail form opens with action 0, the beneficiary's document and an empty
        // service code. Afterwards the grid and totals are reloaded.
        fAbreAnexo(sRuc, 0, "frmGastosNoDomDet", {}, {}, bHistorico, sCorrel,
                   {sTipoDoc, sNumeroDoc, ""});
        pRefresca();
        pTotales();
        return;
    case 1:
        if (bSinFilas) {
            util.MostrarMensaje(mensajes::kSinDatosModificar, "Error");
            pTotales();
            return;
        }
        if (bSinActual) {
            util.MostrarMensaje(mensajes::kSeleccioneModificar, "Error");
            return;
        }
        // Modify: the current row's column 6 value is passed as the service code, which
        // frmGastosNoDomDet uses with the document to find the row to load.
        fAbreAnexo(sRuc, 1, "frmGastosNoDomDet", {}, {}, bHistorico, sCorrel,
                   {sTipoDoc, sNumeroDoc, ss(grdPerdidaTributaria->Columns(6).Value())});
        pRefresca();
        pTotales();
        return;
    case 2:
        if (bSinFilas) {
            util.MostrarMensaje(mensajes::kSinDatosEliminar, "Error");
            pTotales();
            return;
        }
        if (bSinActual) {
            util.MostrarMensaje(mensajes::kSeleccioneEliminar, "Error");
            return;
        }
        // Deletion only follows a Yes, and the grid is reloaded only then; the totals are
        // recomputed either way.
        if (msg::show(mensajes::kConfirmaEliminar, msg::Buttons::YesNo, msg::Icon::None,
                      ss(windowTitle()))
            == msg::Answer::Yes) {
            EliminarServicio(sRuc, sTipoDoc, sNumeroDoc,
                             ss(grdPerdidaTributaria->Columns(6).Value()));
            pRefresca();
        }
        pTotales();
        return;
    default:
        // Exit (index 3 or any other) sets m_descargado, so the caller can see through Descargado
        // that the form was closed this way.
        m_descargado = true;
        done(0);
        hide();
    }
}

} // namespace anexo
