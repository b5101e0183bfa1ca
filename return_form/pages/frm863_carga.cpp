// The return form coming into being: its load and activation over the load and save engine,
// the lists and grid bindings the engine hands over, and the opener the dispatcher calls.

#include "return_form/pages/frm863.h"

#include "platform/controls/combo.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/screen_compat.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

#include <QScrollBar>
#include <QTimer>

// Both accessors hand back references into app state, so the form and the entry screens read and
// write the same strings.
std::string &Frm863::gsRucAnexo()
{
    return app_state().gsRucAnexo;
}

std::string &Frm863::gsModoAnexo()
{
    return app_state().gsModoAnexo;
}

// An identical list is left untouched, so its selection survives; any difference in count or text
// clears and refills it in the engine's order.
void Frm863::sincronizaLista(controls::Combo *combo, const std::vector<std::string> &items)
{
    bool igual = combo->ListCount() == static_cast<int>(items.size());
    for (int i = 0; igual && i < combo->ListCount(); ++i)
        igual = combo->List(i).toStdString() == items[static_cast<std::size_t>(i)];
    if (igual)
        return;
    combo->Clear();
    for (const std::string &item : items)
        combo->AddItem(QString::fromStdString(item));
}

// Of the engine's grid bindings only the vehicle list is bound here; every other one is ignored.
void Frm863::enlazaGrilla(const loadsave::EnlaceGrilla &enlace)
{
    if (enlace.dataControl == "dtaVehiculos")
        enlazaLista(dtaVehiculos, grdVehiculos, enlace.sql, enlace.params);
    // The investment lists stand on the page that is never shown.
}

// For each of the engine's value lists aimed at the distribution grid, the named column gets its
// code-to-text pairs replaced and translation turned on, so stored codes show as texts; lists for
// other grids or unknown columns are skipped.
void Frm863::aplicaListasGrillas()
{
    for (const loadsave::ListaValores &lista : m_ls->ListasGrillas) {
        if (lista.grilla != "grdDistribucion")
            continue;
        controls::GridColumn *c = grdDistribucion->Columns(QString::fromStdString(lista.columna));
        if (!c)
            continue;
        c->clearValueItems();
        for (const loadsave::ItemValor &item : lista.items) {
            c->addValueItem(QString::fromStdString(item.codigo.toString()),
                            QString::fromStdString(item.texto));
        }
        c->setTranslate(true);
    }
}

void Frm863::Form_Load()
{
    m_cargado = true;
    pUbicaFormulario(this, 0, 0, 6825, 9615);
    pCentraFormulario(this);
    controls::setMousePointer(controls::MousePointer::Hourglass);
    controls::DoEvents();
    SSTab1->setHelpContextID(1037);
    pAnchoListaCombo(this, cboTipDocRepLegal, 15);

    // The engine loads first; its combo items, grid value lists and default button are applied
    // even when it reports failure.
    const bool cargada = m_ls->Form_Load();
    sincronizaLista(CmbRuc, m_ls->CmbRucItems);
    sincronizaLista(CmbZona, m_ls->CmbZonaItems);
    if (m_model.iAccion == 0)
        pAnchoListaCombo(this, CmbRuc, 65);
    aplicaListasGrillas();
    if (m_ls->bCancelarPorDefecto)
        CmdCancelar->setDefault_(true);
    VScroll1->setRange(1, 15);
    VScroll2->setRange(1, 15);
    controls::setHelpContextID(this, 1037);
    controls::setMousePointer(controls::MousePointer::Default);
    // The rejection is queued to the event loop so it runs once the dialog's exec loop is running,
    // not during the load itself.
    if (!cargada) {
        // The engine reported why; the form cannot be used.
        m_cargaFallida = true;
        QTimer::singleShot(0, this, [this] { reject(); });
    }
}

void Frm863::Form_Activate()
{
    // A failed load never reaches the engine's activation.
    if (m_cargaFallida)
        return;
    m_ls->Form_Activate();
}

void pRegistraFrm863()
{
    // Each opening builds a new modal form on the stack, fills it from the dispatcher's data and
    // blocks until it closes.
    pRegistraDeclaracion([](const DatosDeclaracion &datos) {
        Frm863 form(app_state().MDIFrm);
        form.setDatos(datos);
        form.exec();
    });
}
