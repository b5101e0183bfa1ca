#pragma once
// frmDetVehiculos: one vehicle of categories A2, A3 or A4 in TMPF863VEHIC. iAccion 1 new,
// 2 modify (the row by sCategoria and sPlaca).

#include "annex_entry/anexo_form.h"
#include "annex_entry/vehiculo_reglas.h"

namespace anexo {

class frmDetVehiculos : public AnexoForm {
    Q_OBJECT
public:
    explicit frmDetVehiculos(QWidget *parent = nullptr);

    std::string sCategoria;
    std::string sPlaca;

    void setMiembro(std::string_view sNombre, const std::string &sValor) override;
    void Form_Load() override;
    void Form_Activate() override;
    bool fModoNuevo() const override { return iAccion == 1; }

    controls::OptionArray optCategVeh;
    controls::TextBox *txtPlaca;
    controls::TextBox *txtMarca;
    controls::MaskEdBox *MkeAnho;
    controls::TextBox *txtSaldo;

    bool Valida() override;
    DatosVehiculo fDatos() const;

protected:
    bool fExiste() override;
    void pGrabar() override;
    void pLimpiar() override;
    std::string fMensajeDuplicado() const override { return "Ya se registró el dato."; }

private:
    void CargarVehiculo();
};

} // namespace anexo
