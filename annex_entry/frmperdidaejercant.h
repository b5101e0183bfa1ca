#pragma once
// frmPerdidaEjercAnt: the compensable tax loss of one earlier year, kept in the working copy
// TMPF863PTCEA until the return is saved. The return form opens it directly with
// pAbrePerdidaEjercAnt.

#include "annex_entry/anexo_form.h"

namespace anexo {

class frmPerdidaEjercAnt : public AnexoForm {
    Q_OBJECT
public:
    explicit frmPerdidaEjercAnt(QWidget *parent = nullptr);

    // Set by the opener: "0" new, "1" modify (any other mode stores nothing), the return's
    // RUC and, in modify mode, the row's year and amount.
    std::string gsModoAnexo;
    std::string gsRucAnexo;
    std::string gsAnexoTipoDoc;
    std::string gsAnexoNumDoc;

    void Form_Load() override;
    void Form_Activate() override;
    bool fModoNuevo() const override { return gsModoAnexo == "0"; }

    controls::MaskEdBox *MkeAnho;
    controls::TextBox *txtImporte;

protected:
    bool Valida() override { return true; }
    bool fExiste() override { return false; }
    void pGrabar() override {}
    void pLimpiar() override {}
    std::string fMensajeDuplicado() const override { return {}; }
    void cmdAccion_Click(int Index) override;
};

// Shows the screen modally: sModo "0" for a new year, "1" to change the amount of the year
// sAnho. bHistorico (a sent return) leaves it without storing.
void pAbrePerdidaEjercAnt(const std::string &sRuc, const std::string &sModo,
                          const std::string &sAnho = {}, const std::string &sImporte = {},
                          bool bHistorico = false);

} // namespace anexo
