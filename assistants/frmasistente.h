#pragma once
// The frame every box assistant shares: the dispatcher's members, the window (fixed border,
// no control box, not in the taskbar; Enter and Esc press no button), loading under the
// hourglass and closing.

#include "assistants/anexo_base.h"
#include "platform/controls/commandbutton.h"
#include "shell/dispatcher.h"

namespace asistentes {

class FrmAsistente : public controls::Form, public PantallaAnexo {
    Q_OBJECT
public:
    explicit FrmAsistente(QWidget *parent = nullptr);

    // Loads the screen (Form_Load) and shows it modally.
    void ShowModal() override;
    // The screen's Load: what the assistant shows, filled from the stored rows.
    virtual void Form_Load() = 0;
    // Closes the window; the dispatcher then reads dTotal.
    void Unload();

protected:
    ContextoAnexo fContexto() const;
    dao::Database &gdbBase() const;
    // Sets the window's outer size in twips and fixes it.
    void pTamanoVentana(int width, int height);
};

} // namespace asistentes
