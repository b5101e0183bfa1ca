/*
 * Gives every assistant a fixed-border modal dialog, loading before showing, closing as accepted,
 * and the shared context and database its engines are built from.
 */
#include "assistants/frmasistente.h"

#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "shell/app_state.h"

#include <stdexcept>

namespace asistentes {

FrmAsistente::FrmAsistente(QWidget *parent) : controls::Form(parent)
{
    controls::setWindowStyle(this, controls::fixedDialog());
    setModal(true);
}

void FrmAsistente::ShowModal()
{
    // Form_Load fills the controls before exec shows the window.
    Form_Load();
    exec();
}

void FrmAsistente::Unload()
{
    done(QDialog::Accepted);
}

ContextoAnexo FrmAsistente::fContexto() const
{
    ContextoAnexo ctx;
    ctx.sRuc = sRuc;
    ctx.iAccion = iAccion;
    ctx.bHistorico = bHistorico;
    ctx.sCorrel = sCorrel;
    ctx.gsPeriodo = app_state().gsPeriodo;
    ctx.gsFormulario = app_state().gsFormulario;
    return ctx;
}

dao::Database &FrmAsistente::gdbBase() const
{
    if (!app_state().gdbBase)
        throw std::logic_error("no open database");
    return *app_state().gdbBase;
}

void FrmAsistente::pTamanoVentana(int width, int height)
{
    controls::resizeTwips(this, width, height);
    setFixedSize(size());
}

} // namespace asistentes
