/*
 * A dialog that lists the lines of one box from TMPF863CASEF in a data-bound grid, shows their
 * total and runs the Nuevo, Modificar, Eliminar, Importar and Salir buttons. Form_Load needs
 * sCasilla, given through setMiembro, together with sRuc and bHistorico. It binds the grid to
 * fLineasCasilla, loads the document type names that translate the type column, and fills the
 * total. After each action that can change lines, the grid is refreshed, repositioned and the
 * total recomputed, so TxtTotalImp, which the caller reads through TextoResultado, always follows
 * the table.
 */
#include "annex_entry/frmasiscasillasef.h"

#include "annex_entry/anexo_form.h"
#include "annex_entry/casillaef_reglas.h"
#include "db/names.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/mensajes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace anexo {

frmAsisCasillasEF::frmAsisCasillasEF(QWidget *parent) : controls::Form(parent)
{
    controls::setWindowStyle(this, controls::fixedDialog());
    auto *v = new QVBoxLayout(this);
    lblTitulo = new controls::Label(this);
    v->addWidget(lblTitulo);
    dtaDatos = new controls::DataControl(this);
    dtaDatos->hide();
    grdDetalleCasilla = new controls::DBGrid(this);
    grdDetalleCasilla->setObjectName(QStringLiteral("grdDetalleCasilla"));
    grdDetalleCasilla->setDataSource(dtaDatos);
    // Nine columns: 0 to 4 hold return and box keys and stay hidden, 5 is the type, 6 the number,
    // 7 the name and 8 the balance. cmdAccion_Click relies on these indexes, and treats an empty
    // column 0 as no row selected.
    const char *campos[][2] = {{"tip_doc_d", "tip_doc_d"},
                               {"doc_id_d", "doc_id_d"},
                               {"periodo", "periodo"},
                               {"formulario", "formulario"},
                               {"casilla", "casilla"},
                               {"tipo_doc", "Tipo de Documento"},
                               {"nro_doc", "Número de documento"},
                               {"des_nom_razon", "Nombre o Razón Social"},
                               {"saldo", "Saldo al 31/12/2003"}};
    for (const auto &c : campos)
        grdDetalleCasilla->addColumn(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
    for (int i = 0; i < 5; ++i)
        grdDetalleCasilla->Columns(i).setVisible(false);
    grdDetalleCasilla->Columns(8).setNumberFormat(QStringLiteral("##,###,###,###,##0"));
    grdDetalleCasilla->Columns(8).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grdDetalleCasilla->setHeadLines(2);
    // Only the visible columns are sized. The number column fits an eleven-digit sample, and the
    // balance column is then refitted to a fifteen-digit figure with separators.
    for (int i = 5; i < 9; ++i)
        grdDetalleCasilla->Columns(i).fitText(i == 6 ? QStringLiteral("00000000000") : QString());
    grdDetalleCasilla->Columns(8).fitText(QStringLiteral("999,999,999,999"));
    // Wide enough for the consolidated line's name beside the balance; a longer name widens
    // its column only into room the balance does not need.
    int ancho = 2 * grdDetalleCasilla->frameWidth() + grdDetalleCasilla->verticalHeader()->width()
                + grdDetalleCasilla->verticalScrollBar()->sizeHint().width();
    for (int i = 5; i < 9; ++i) {
        // The name column is counted at the width of the consolidated name's text, not at its
        // current width.
        ancho += i == 7 ? grdDetalleCasilla->Columns(i).textWidth(QString::fromUtf8(kConsolidado))
                        : grdDetalleCasilla->columnWidth(i);
    }
    grdDetalleCasilla->setMinimumWidth(ancho);
    grdDetalleCasilla->Columns(7).setWidensToData(true);
    v->addWidget(grdDetalleCasilla);

    auto *total = new QHBoxLayout;
    lblDesTot = new controls::Label(this);
    lblDesTot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TxtTotalImp = new controls::TextBox(this);
    TxtTotalImp->setObjectName(QStringLiteral("TxtTotalImp"));
    TxtTotalImp->setEnabled(false);
    TxtTotalImp->setAlignment(Qt::AlignRight);
    TxtTotalImp->setBackColor(0x00C0C0C0);
    total->addStretch();
    total->addWidget(lblDesTot);
    total->addWidget(TxtTotalImp);
    v->addLayout(total);

    auto *botones = new QHBoxLayout;
    const char *captions[] = {"&Nuevo", "&Modificar", "&Eliminar", "&Salir", "&Importar"};
    // Buttons are created in the order 0, 1, 2, 4, 3 so that Importar appears before Salir, while
    // each index keeps its action: 3 closes and 4 imports.
    for (int i : {0, 1, 2, 4, 3}) {
        auto *b = new controls::CommandButton(QString::fromUtf8(captions[i]), this);
        b->setObjectName(QStringLiteral("cmdAccion%1").arg(i));
        cmdAccion.add(i, b);
        botones->addWidget(b);
    }
    v->addLayout(botones);
    connect(&cmdAccion, &controls::CommandButtonArray::Click, this,
            [this](int Index) { cmdAccion_Click(Index); });
    // A double-click works as Modificar, except on a sent return, where it does nothing.
    connect(grdDetalleCasilla, &controls::DBGrid::DblClick, this, [this] {
        if (!bHistorico)
            cmdAccion_Click(1);
    });
}

void frmAsisCasillasEF::setMiembro(std::string_view sNombre, const std::string &sValor)
{
    // Only these two names are taken; any other member name is ignored.
    if (sNombre == "sCasilla")
        sCasilla = sValor;
    else if (sNombre == "sTitulo")
        sTitulo = sValor;
}

void frmAsisCasillasEF::ShowModal()
{
    Form_Load();
    exec();
}

std::string frmAsisCasillasEF::TextoResultado(std::string_view sControl) const
{
    // Only the total is handed back; any other control name gets "".
    return sControl == "TxtTotalImp" ? ss(TxtTotalImp->Text()) : std::string();
}

void frmAsisCasillasEF::Form_Load()
{
    setWindowTitle(QStringLiteral("Asistente de la Casilla ") + qs(sCasilla));
    lblTitulo->setCaption(qs(sTitulo));
    lblDesTot->setCaption(QStringLiteral("Total Casilla ") + qs(sCasilla) + QStringLiteral(" : "));
    const Seleccion s = fLineasCasilla(sRuc, sCasilla);
    dtaDatos->setDatabase(app_state().gdbBase.get());
    dtaDatos->setDatabaseName(qs(app_state().gsBaseDatos));
    dtaDatos->setRecordSource(qs(s.sql), s.params);
    pRefresca();
    CargaTiposDocumento();
    pTotal();
    // On a sent return every button except Salir (index 3) is disabled, so the lines can only be
    // viewed.
    if (bHistorico) {
        for (int i : {0, 1, 2, 4})
            cmdAccion(i)->setEnabled(false);
    }
    // Boxes 301 and 304 use help context 1033; every other box uses 1035.
    controls::setHelpContextID(this, sCasilla == "301" || sCasilla == "304" ? 1033 : 1035);
}

void frmAsisCasillasEF::pRefresca()
{
    dtaDatos->Refresh();
    auto *rs = dtaDatos->Recordset();
    if (rs && !rs->EOF_()) {
        // Walking to the last row and back means the recordset has been through every row before
        // pReposiciona reads RecordCount, and leaves the first row current.
        rs->MoveLast();
        rs->MoveFirst();
    }
    grdDetalleCasilla->Refresh();
}

void frmAsisCasillasEF::CargaTiposDocumento()
{
    controls::GridColumn &columna = grdDetalleCasilla->Columns(5);
    columna.clearValueItems();
    auto rs = app_state().gdbBase->OpenRecordset(
        "SELECT funcion, argumento FROM param WHERE numero=? ORDER BY val(argumento)",
        {dao::Value(db::param::tiposDocumento)});
    for (; !rs->EOF_(); rs->MoveNext()) {
        const std::string funcion = rs->field("funcion").toString();
        // Only PARAM rows whose function text has "1" at character 88 become list items.
        if (fMid(funcion, 88, 1) != "1")
            continue;
        // The stored value is the argument as a plain number (for example "06" read as 6),
        // matching the numeric tipo_doc column. The shown text is characters 32 to 41 of the
        // function text.
        const std::string valor = numfmt::NumberText(
            numfmt::Val(rs->field("argumento").toString()));
        columna.addValueItem(qs(valor), qs(fMid(funcion, 32, 10)));
    }
    columna.setTranslate(true);
}

void frmAsisCasillasEF::pTotal()
{
    TxtTotalImp->setText(qs(fTotalCasilla(sRuc, sCasilla)));
}

void frmAsisCasillasEF::pReposiciona(int posicion)
{
    auto *rs = dtaDatos->Recordset();
    if (!rs || rs->EOF_())
        return;
    rs->MoveLast();
    rs->MoveFirst();
    if (rs->RecordCount() > 0)
        rs->setAbsolutePosition(posicion < rs->RecordCount() ? posicion : 0);
}

void frmAsisCasillasEF::pAbreDetalle(int iModo, const std::string &sTipo,
                                     const std::string &sNumero)
{
    // Mode 1 opens the entry screen empty and mode 2 opens it on the given line, always with the
    // box, the type and the number.
    fAbreAnexo(sRuc, iModo, "frasiscasillasefing", {}, {}, bHistorico, sCorrel,
               {sCasilla, sTipo, sNumero});
}

void frmAsisCasillasEF::cmdAccion_Click(int Index)
{
    const Utilitarios &util = app_state().gUtilitarios;
    auto *rs = dtaDatos->Recordset();
    // Computed before the switch; Modificar and Eliminar test it first.
    const bool bSinFilas = !rs || rs->RecordCount() == 0;
    switch (Index) {
    case 0:
        pAbreDetalle(1, {}, {});
        pRefresca();
        pReposiciona(0);
        pTotal();
        return;
    case 1: {
        if (bSinFilas) {
            util.MostrarMensaje(mensajes::kSinDatosModificar, "Error");
            pReposiciona(0);
            pTotal();
            return;
        }
        // A negative grid row or an empty hidden column 0 means no line is selected.
        if (grdDetalleCasilla->Row() < 0 || grdDetalleCasilla->Columns(0).Value().isEmpty()) {
            util.MostrarMensaje(mensajes::kSeleccioneModificar, "Error");
            return;
        }
        const int posicion = rs->AbsolutePosition();
        // The type is passed as the column's stored value (the number), not as its translated
        // name; the number is taken as shown.
        pAbreDetalle(2, ss(grdDetalleCasilla->Columns(5).Value()),
                     ss(grdDetalleCasilla->Columns(6).Text()));
        pRefresca();
        pReposiciona(posicion);
        pTotal();
        return;
    }
    case 2: {
        if (bSinFilas) {
            // With no lines, the message is shown but the method still repositions and refreshes
            // the total below, as it does when deletion is declined.
            util.MostrarMensaje(mensajes::kSinDatosEliminar, "Error");
        } else if (grdDetalleCasilla->Row() < 0
                   || grdDetalleCasilla->Columns(0).Value().isEmpty()) {
            util.MostrarMensaje(mensajes::kSeleccioneEliminar, "Error");
            return;
        } else if (msg::show(mensajes::kConfirmaEliminar, msg::Buttons::YesNo, msg::Icon::Question,
                             ss(windowTitle()))
                   == msg::Answer::Yes) {
            EliminarDetalle(sRuc, sCasilla, ss(grdDetalleCasilla->Columns(5).Value()),
                            ss(grdDetalleCasilla->Columns(6).Text()));
            pRefresca();
        }
        pReposiciona(0);
        pTotal();
        return;
    }
    case 4:
        // The import screen is opened in mode 0 with only the box.
        fAbreAnexo(sRuc, 0, "frasiscasillasefimp", {}, {}, bHistorico, sCorrel, {sCasilla});
        pRefresca();
        pReposiciona(0);
        pTotal();
        return;
    default:
        // The total is refreshed before closing, so the caller reads the current figure.
        // m_descargado marks the form as unloaded for Descargado.
        pTotal();
        m_descargado = true;
        done(0);
        hide();
    }
}

} // namespace anexo
