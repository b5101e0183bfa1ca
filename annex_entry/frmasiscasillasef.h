#pragma once
// frmAsisCasillasEF: the detail lines of one balance-sheet box in a grid, with Nuevo,
// Modificar, Eliminar and Importar; hands the box total back in TxtTotalImp. A sent return's
// lines are only shown.

#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/label.h"
#include "platform/controls/textbox.h"
#include "shell/dispatcher.h"

namespace anexo {

class frmAsisCasillasEF : public controls::Form, public PantallaAnexo {
    Q_OBJECT
public:
    explicit frmAsisCasillasEF(QWidget *parent = nullptr);

    std::string sCasilla;
    std::string sTitulo;

    void setMiembro(std::string_view sNombre, const std::string &sValor) override;
    void ShowModal() override;
    std::string TextoResultado(std::string_view sControl) const override;
    void Form_Load();
    bool Descargado() const { return m_descargado; }

    controls::Label *lblTitulo;
    controls::DataControl *dtaDatos;
    controls::DBGrid *grdDetalleCasilla;
    controls::Label *lblDesTot;
    controls::TextBox *TxtTotalImp;
    controls::CommandButtonArray cmdAccion;

    void cmdAccion_Click(int Index);

private:
    void CargaTiposDocumento();
    void pTotal();
    void pRefresca();
    void pReposiciona(int posicion);
    void pAbreDetalle(int iModo, const std::string &sTipo, const std::string &sNumero);

    bool m_descargado = false;
};

} // namespace anexo
