#pragma once
// FrmTipPrnR: the print chooser. Lists the returns being prepared, or the sent returns with
// bHistorico, of the taxpayers the user may reach; writes the printout of the chosen row into
// a report file registered in SPOOL, then previews it through the page-range dialog
// (Preliminar) or prints it whole at once (Imprimir).

#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "printing/imprep.h"

#include <optional>

class QCheckBox;

namespace controls {
class DataControl;
class DBGrid;
class Frame;
class Label;
}

class FrmTipPrnR : public controls::Form {
    Q_OBJECT
public:
    explicit FrmTipPrnR(QWidget *parent = nullptr);
    ~FrmTipPrnR() override;

    // True for sent returns; set before the screen is shown.
    bool bHistorico = false;

    void Form_Load();
    void Form_Activate();
    void CmdImprimir_Click(int Index);
    void grdContrib_DblClick();
    void grdContrib_RowColChange();

    // The printout context of the current row ("Con Anexos" included); nullopt without one.
    std::optional<printing::PrintContext> fContexto() const;

    controls::DBGrid *grdContrib() const { return m_grdContrib; }
    controls::DataControl *Dta1() const { return m_Dta1; }
    QCheckBox *ChkAnexo() const { return m_ChkAnexo; }
    controls::Frame *Frame1() const { return m_Frame1; }
    controls::CommandButton *CmdImprimir(int Index) const { return m_CmdImprimir(Index); }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool filaActual() const;
    void pError(int numero, const std::string &descripcion);

    controls::Frame *m_Frame1 = nullptr;
    controls::Label *m_Label1 = nullptr;
    controls::DBGrid *m_grdContrib = nullptr;
    controls::DataControl *m_Dta1 = nullptr;
    QCheckBox *m_ChkAnexo = nullptr;
    controls::ControlArray<controls::CommandButton> m_CmdImprimir;
    int m_iPosicion = -1; // remembered row, zero-based
    bool m_bCargado = false;
    bool m_bSaliendo = false;
    bool m_bIgnorarActivacion = false;
};
