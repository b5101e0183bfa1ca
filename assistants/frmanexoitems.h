#pragma once
// The item assistants of boxes 103 (26 additions on two pages) and 105 (7 deductions): one
// amount per item, the total, and Aceptar storing one box row per item with an amount.

#include "assistants/anexo_items_engine.h"
#include "assistants/frmasistente.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/label.h"

#include <QScrollBar>
#include <QWidget>

#include <vector>

namespace asistentes {

struct ItemAnexo {
    const char *texto;     // first line of the caption
    const char *baseLegal; // second line; "" for the "Otros" items
};

class FrmAnexoItems : public FrmAsistente {
    Q_OBJECT
public:
    void Form_Load() override;

    controls::TextBoxArray TxtMonto;
    controls::TextBox *txtTotal = nullptr; // TxtTotal on FrmAnexo105
    controls::CommandButton *CmdGrabar = nullptr;
    controls::CommandButton *cmdCancelar = nullptr;
    controls::ControlArray<controls::Label> lbl117;

protected:
    // `paginas` frames of up to 13 items each.
    FrmAnexoItems(const QString &caption, const QString &cabecera,
                  const std::vector<ItemAnexo> &items, int primeraCasilla,
                  const QString &etiquetaTotal, QWidget *parent);

    std::vector<QWidget *> m_frames;
    QScrollBar *m_scroll = nullptr;

private:
    void TxtMonto_Change(int Index);
    void CmdGrabar_Click();
    void cmdCancelar_Click();
    void done(int result) override;
    AnexoItemsEngine fEngine() const;

    int m_primeraCasilla;
    int m_items;
};

} // namespace asistentes
