#pragma once
// What the asset assistants share (FrmAnexo317A for boxes 317/417, FrmAnexo328B for 328/428):
// nine asset classes, the historical grid that slides sideways under the class captions, the
// column of adjusted final balances, the box totals, loading and Aceptar.

#include "assistants/anexo_activos_engine.h"
#include "assistants/celda_monto.h"
#include "assistants/frmasistente.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/label.h"

#include <QScrollBar>

#include <vector>

namespace asistentes {

// Geometry of one layout, in twips.
struct DisenoActivos {
    std::vector<int> filaTop; // classes 1 to 9
    std::vector<int> filaAlto;
    int totalTop;  // the box-total cells
    int frameAlto; // Frame1, Frame2 and Frame3
    int frame2Ancho;
    int frame1Top;         // historical layout
    int frame1TopAjustado; // adjusted layout (Frame1 and Frame3)
    int scrollTop;
    QString titulo; // Label2
    int tituloLeft;
    int tituloAncho;
    QString tituloAjustado; // Label4
    int tituloAjustadoLeft;
    int tituloAjustadoAncho;
    int tituloAjustadoAlto;
    int subtituloLeft;
    int subtituloTopAjustado;
    QString cabeceraClase;
    int cabeceraClaseAlto;
    int etiquetaTotalTop; // Label1(1) in Frame1
    int totalLeft;        // TxtTotal and TxtTotalCas in Frame2
    int totalAncho;
};

class FrmAnexoActivos : public FrmAsistente {
    Q_OBJECT
public:
    void Form_Load() override;
    // Recomputes the final balance of one class of the historical grid.
    virtual void CalcularTotal(int Index) = 0;

    controls::TextBoxArray TxtTotal;  // final balances of the historical grid
    controls::TextBoxArray TxtTotalA; // adjusted final balances
    controls::TextBox *TxtTotalCas = nullptr;
    controls::TextBox *TxtTotalCasA = nullptr;
    controls::CommandButton *CmdGrabar = nullptr;
    controls::CommandButton *cmdCerrar = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QWidget *Frame1 = nullptr;
    QWidget *Frame2 = nullptr;
    QWidget *Frame3 = nullptr;
    controls::ControlArray<controls::Label> Label1;
    controls::Label *Label2 = nullptr;
    controls::Label *Label3 = nullptr;
    controls::Label *Label4 = nullptr;

protected:
    FrmAnexoActivos(bool depreciacion, DisenoActivos diseno, QWidget *parent);

    // One stored column of the historical grid and the cells that show it.
    enum class Presentacion { Monto, MontoCorto, Retiro, Porcentaje };
    struct Columna {
        const char *columna;
        controls::TextBoxArray *celdas;
        Presentacion presentacion;
    };

    // A cell column of the grid (Frame2), one cell per class.
    void pCreaColumna(controls::TextBoxArray &celdas, const QString &nombre, int left, int width);
    // A bordered heading label in the grid.
    void pCabecera(const QString &caption, int left, int top, int width, int height);
    // The grid's columns in the order loading fills them; the final balance comes last.
    std::vector<Columna> m_columnas;

    // The value of a cell: whole number, separators ignored, parentheses negative.
    static double v(const controls::TextBox *celda);
    bool fAjustado() const;

private:
    void pDiseno();
    void pEstrechaTitulo();
    void pTotalCasilla(controls::TextBoxArray &celdas, controls::TextBox *total);
    void HScroll1_Change(int value);
    void CmdGrabar_Click();
    AnexoActivosEngine fEngine() const;

    bool m_depreciacion;
    DisenoActivos m_diseno;
};

} // namespace asistentes
