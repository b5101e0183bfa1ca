#pragma once
// FrmTipPrnR: the print chooser. Lists the returns being prepared, or the sent returns with
// bHistorico, of the taxpayers the user may reach; writes the printout of the chosen row into
// a report file registered in SPOOL, then previews it through the page-range dialog
// (Preliminar) or prints it whole at once (Imprimir).

#include "printing/imprep.h"
#include "shell/lista_declaraciones_form.h"

#include <optional>

class QCheckBox;

namespace controls {
class Frame;
class Label;
} // namespace controls

class FrmTipPrnR : public ListaDeclaracionesForm {
    Q_OBJECT
public:
    explicit FrmTipPrnR(QWidget *parent = nullptr);
    ~FrmTipPrnR() override;

    // True for sent returns; set before the screen is shown.
    bool bHistorico = false;

    void Form_Load() override;
    void Form_Activate() override;
    void CmdImprimir_Click(int Index);
    void grdContrib_DblClick() override;

    // The printout context of the current row ("Con Anexos" included); nullopt without one.
    std::optional<printing::PrintContext> fContexto() const;

    controls::DataControl *Dta1() const { return datos(); }
    QCheckBox *ChkAnexo() const { return m_ChkAnexo; }
    controls::Frame *Frame1() const { return m_Frame1; }
    controls::CommandButton *CmdImprimir(int Index) const { return m_CmdImprimir(Index); }

protected:
    bool filaActual() const override;
    // Every kind of blank goes, not only spaces.
    std::string fTrim(const QString &s) const override;

private:
    void pError(int numero, const std::string &descripcion);

    controls::Frame *m_Frame1 = nullptr;
    controls::Label *m_Label1 = nullptr;
    QCheckBox *m_ChkAnexo = nullptr;
    controls::ControlArray<controls::CommandButton> m_CmdImprimir;
};
