#pragma once
// FrmAnexo328B: the accumulated depreciation of the nine asset classes behind box 328
// (historical value) and their adjusted final balances behind box 428; sCasilla481 names the
// box.

#include "assistants/frmanexoactivos.h"

class FrmAnexo328B : public asistentes::FrmAnexoActivos {
    Q_OBJECT
public:
    explicit FrmAnexo328B(QWidget *parent = nullptr);

    void CalcularTotal(int Index) override;
    void CalcularTotCarPer(int Index);

    controls::TextBoxArray TxtSaldoIni;
    controls::TextBoxArray TxtDeprec;
    controls::TextBoxArray TxtCarDPSaldoIni;
    controls::TextBoxArray TxtCarDPCompMej;
    controls::TextBoxArray TxtCarDPCosto;
    controls::TextBoxArray TxtCarDPIncMayorVal;
    controls::TextBoxArray TxtCarDPIncRevVol;
    controls::TextBoxArray TxtCarDPOtras;
    controls::TextBoxArray TxtCarDPTotCarPer;
    controls::TextBoxArray TxtRetVentas;

private:
    void TxtDeprec_KeyPress(int Index, int &KeyAscii);
    void TxtDeprec_Change(int Index);
};
