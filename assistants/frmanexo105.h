#pragma once
// FrmAnexo105: the deductions behind box 105, stored as boxes 546 to 552.

#include "assistants/frmanexoitems.h"

class FrmAnexo105 : public asistentes::FrmAnexoItems {
    Q_OBJECT
public:
    explicit FrmAnexo105(QWidget *parent = nullptr);

    controls::TextBox *TxtTotal() const { return txtTotal; }
    QWidget *fraDeduccion() const { return m_frames[0]; }
};
