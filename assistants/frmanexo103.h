#pragma once
// FrmAnexo103: the additions behind box 103, stored as boxes 520 to 545.

#include "assistants/frmanexoitems.h"

class FrmAnexo103 : public asistentes::FrmAnexoItems {
    Q_OBJECT
public:
    explicit FrmAnexo103(QWidget *parent = nullptr);

    QWidget *fraAdicion01() const { return m_frames[0]; }
    QWidget *fraAdicion02() const { return m_frames[1]; }
    QScrollBar *VScroll1() const { return m_scroll; }
};
