#pragma once
// frmGastosNoDomDet: one service of a non-domiciled beneficiary in TMPF863GNDOMRRTA; the base
// and the tribute follow from the service of PARAM 917. iAccion 0 new, 1 modify (sCodServ).

#include "annex_entry/anexo_form.h"
#include "annex_entry/nodomic_reglas.h"

namespace anexo {

class frmGastosNoDomDet : public AnexoForm {
    Q_OBJECT
public:
    explicit frmGastosNoDomDet(QWidget *parent = nullptr);

    std::string sTipoDoc;
    std::string sNumeroDoc;
    std::string sCodServ;

    void setMiembro(std::string_view sNombre, const std::string &sValor) override;
    void Form_Load() override;
    void Form_Activate() override;
    bool fModoNuevo() const override { return iAccion == 0; }

    controls::Combo *cboGastos;
    controls::Label *lblGastos;
    controls::TextBox *txtGastoCosto;
    controls::TextBox *txtTasa;
    controls::TextBox *txtBaseImp;
    controls::TextBox *txtTributo;

    bool Valida() override;
    DatosServicio fDatos() const;

protected:
    bool fExiste() override;
    void pGrabar() override;
    void pLimpiar() override;
    std::string fMensajeDuplicado() const override
    {
        return "El servicio ya se encuentra registrado ";
    }
    QWidget *fPrimerControl() override { return cboGastos; }

private:
    void CargaComboGastos();
    void CargarGasto();
    void cboGastos_Click();
    void pCalculaBase();
};

} // namespace anexo
