#pragma once
// What the lists of returns share: the grid grdContrib bound to a read-only data control,
// Form_Load on the first show and Form_Activate whenever the window comes back (not when a
// message box or another program hands the activation back), closing only through Salir, and
// the status bar following the chosen row.

#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "shell/shared_helpers.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace controls {
class DataControl;
class DBGrid;
} // namespace controls

class ListaDeclaracionesForm : public controls::Form {
    Q_OBJECT
public:
    ~ListaDeclaracionesForm() override;

    virtual void Form_Load() = 0;
    virtual void Form_Activate() = 0;
    virtual void grdContrib_DblClick() = 0;
    void grdContrib_RowColChange();

    controls::DBGrid *grdContrib() const { return m_grdContrib; }

protected:
    struct Columna {
        const char *campo;
        const char *titulo;
        int ancho;
    };
    struct Boton {
        const char *titulo;
        int left;
    };

    // `sDatos` names the data control.
    ListaDeclaracionesForm(const QString &sDatos, QWidget *parent);

    controls::DataControl *datos() const { return m_datos; }

    // The grid inside `frame`, its columns in order, bound to the data control.
    void pCreaGrid(QWidget *frame, std::initializer_list<Columna> columnas);
    // The buttons `sNombre`_0, _1, ... in a row at `top`; a press runs `click` with its index.
    void pCreaBotones(controls::ControlArray<controls::CommandButton> &botones,
                      const QString &sNombre, int top, std::initializer_list<Boton> lista,
                      const std::function<void(int)> &click);
    // The design widths cut an 11-digit RUC and some captions in this system's fonts: each
    // column but the name fits its caption and its sample, and the name takes what the
    // others leave (at least `iAnchoMinimoNombre` twips), so the row needs no scrolling.
    void pAjustaColumnas(std::initializer_list<const char *> muestras,
                         int iAnchoMinimoNombre = 1500);
    // Binds the list to the query and reads it again.
    void pCargaLista(const SqlStatement &s);
    // Moves back to the remembered row, or the last one when the list has shrunk.
    void pVuelveAFila();
    // Closes the data and the screen: the only way out.
    void pSalir();

    virtual bool filaActual() const;
    // Trims the blanks around a cell's text.
    virtual std::string fTrim(const QString &s) const;

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    controls::DBGrid *m_grdContrib = nullptr;
    int m_iPosicion = 0; // remembered row, zero-based

private:
    controls::DataControl *m_datos = nullptr;
    bool m_bCargado = false;
    bool m_bSaliendo = false;
    bool m_bIgnorarActivacion = false;
};
