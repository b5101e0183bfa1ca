#pragma once
// List of the returns being prepared: opens one in the return form for modification
// (iOpcion 1) or deletes one with all its rows (iOpcion 3).

#include "shell/lista_declaraciones_form.h"

namespace controls {
class Frame;
class Label;
} // namespace controls

class FrmContAbrir : public ListaDeclaracionesForm {
    Q_OBJECT
public:
    explicit FrmContAbrir(QWidget *parent = nullptr);
    ~FrmContAbrir() override;

    // 1 modify, 3 delete; set before the screen is shown.
    int iOpcion = 0;

    // (Re)loads the list and moves to the remembered row.
    void pCargadatos();

    void Form_Load() override;
    void Form_Activate() override;
    void CmdOpciones_Click(int Index);
    void grdContrib_DblClick() override;

    controls::DataControl *DtaNew() const { return datos(); }
    controls::CommandButton *CmdOpciones(int Index) const { return m_CmdOpciones(Index); }
    controls::Label *Label1(int Index) const { return m_Label1(Index); }

private:
    void pError(int numero, const std::string &descripcion);

    controls::Frame *m_Frame1 = nullptr;
    controls::ControlArray<controls::Label> m_Label1;
    controls::ControlArray<controls::CommandButton> m_CmdOpciones;
};
