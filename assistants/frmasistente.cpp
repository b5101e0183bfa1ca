#include "assistants/frmasistente.h"

#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "shell/app_state.h"

#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <stdexcept>

namespace asistentes {

FrmAsistente::FrmAsistente(QWidget *parent) : controls::Form(parent)
{
    controls::setWindowStyle(this, controls::fixedDialog());
    setModal(true);
}

void FrmAsistente::ShowModal()
{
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
    setFixedSize(controls::twipsToPixels(width), controls::twipsToPixels(height));
}

void FrmAsistente::showEvent(QShowEvent *event)
{
    // The design sizes are outer sizes and leave the buttons and scroll bars partly or
    // wholly outside the client area: grow the window until they fit. Panels that slide
    // under a scroll bar stay clipped on purpose.
    QRect contenido;
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden()
            && (qobject_cast<controls::CommandButton *>(w) || qobject_cast<QScrollBar *>(w)))
            contenido |= w->geometry();
    }
    const int margen = controls::twipsToPixels(60);
    const QSize necesario(std::max(width(), contenido.right() + 1 + margen),
                          std::max(height(), contenido.bottom() + 1 + margen));
    if (necesario != size())
        setFixedSize(necesario);
    controls::Form::showEvent(event);
}

} // namespace asistentes
