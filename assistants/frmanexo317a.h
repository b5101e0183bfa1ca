#pragma once
// FrmAnexo317A: the movement of the nine fixed-asset classes behind box 317 (historical
// value) and their adjusted final balances behind box 417; sCasilla481 names the box.

#include "assistants/frmanexoactivos.h"

class FrmAnexo317A : public asistentes::FrmAnexoActivos {
    Q_OBJECT
public:
    explicit FrmAnexo317A(QWidget *parent = nullptr);

    void CalcularTotal(int Index) override;

    controls::TextBoxArray TxtSaldoIni;
    controls::TextBoxArray TxtAdiCompMej;
    controls::TextBoxArray TxtAdiAportes;
    controls::TextBoxArray TxtAdiCosto;
    controls::TextBoxArray TxtAdiIncMayorVal;
    controls::TextBoxArray TxtAdiIncRevVol;
    controls::TextBoxArray TxtAdiOtras;
    controls::TextBoxArray TxtRetVentas;
    controls::TextBoxArray TxtRetOtros;
};
