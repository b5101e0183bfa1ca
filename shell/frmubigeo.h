#pragma once
// The location picker: the caller sets the zone gsModoUbigeo ("1", "2" or empty) and
// perhaps a code in gsUbigeo, creates the screen, sets its caption ("Ubigeo Zona " and the
// zone), shows it modally and reads the chosen code back from gsUbigeo.

#include "platform/controls/commandbutton.h"

namespace controls {
class UbigeoZRV;
}

class frmUbigeo : public controls::Form {
    Q_OBJECT
public:
    explicit frmUbigeo(QWidget *parent = nullptr);

    controls::UbigeoZRV *UbigeoZRV1() const { return m_UbigeoZRV1; }
    controls::CommandButton *cmdAccion(int index) const { return m_cmdAccion[index]; }

    void cmdAccion_Click(int Index);

private:
    void Form_Load();

    controls::UbigeoZRV *m_UbigeoZRV1 = nullptr;
    controls::CommandButton *m_cmdAccion[2] = {nullptr, nullptr};
};
