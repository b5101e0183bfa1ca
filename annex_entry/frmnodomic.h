#pragma once
// frmNoDomic: one expense paid to a non-domiciled beneficiary, kept in the working copy
// TMPF863NODOMIC beside its services, so that only the return's save stores them; the
// amounts subject to retention come from the beneficiary's services (frmAsistGastosSujRet).
// iAccion 0 new, 1 modify; the row to modify travels in app_state().gsAnexo...

#include "annex_entry/anexo_form.h"
#include "annex_entry/nodomic_reglas.h"

namespace anexo {

class frmNoDomic : public AnexoForm {
    Q_OBJECT
public:
    explicit frmNoDomic(QWidget *parent = nullptr);

    void Form_Load() override;
    void Form_Activate() override;
    bool fModoNuevo() const override { return iAccion == 0; }

    controls::TextBox *txtTipoDoc;
    controls::TextBox *txtNumDoc;
    controls::TextBox *TxtBeneficiario;
    controls::Combo *cboPais;
    controls::Label *lblPais;
    controls::TextBox *txtDireccion;
    controls::TextBox *txtSinRetencion;
    controls::TextBox *txtConRetencion;
    controls::TextBox *txtMontoRetenido;

    bool Valida() override;
    DatosNoDomic fDatos() const;

protected:
    bool fExiste() override { return false; }
    void pGrabar() override;
    void pLimpiar() override {}
    std::string fMensajeDuplicado() const override { return "Ya se registró el gasto."; }
    QString fPreguntaSalir() const override;
    void cmdAccion_Click(int Index) override;

private:
    void txtConRetencion_KeyPress(int &KeyAscii);
    void pFormatos(controls::TextBox *box, const char *sEntrada);

    // Leaving without saving puts the document's services back as they stood when the
    // document was fixed, before any of them could change here.
    bool fDeshaceServicios();

    ServiciosGuardados m_serviciosIniciales;
    TotalesServicios m_totalesIniciales;
    bool m_documentoFijado = false;
};

} // namespace anexo
