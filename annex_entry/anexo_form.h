#pragma once
// The annex entry form: a small modal screen that adds or changes one row of one annex table.
// It carries the dispatcher's public members, the flags bModificado and bCargando, the button
// pair cmdAccion (save, Salir) and their flow, the way a failed check is shown, and the input
// conventions of its boxes (Enter as Tab, the clipboard rule). A screen supplies its checks,
// existence test, save, clear-for-next and row load.

#include "annex_entry/anexo_reglas.h"
#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/textbox.h"
#include "shell/dispatcher.h"

#include <QString>

#include <functional>

class QGridLayout;
class QVBoxLayout;

namespace anexo {

QString qs(const std::string &text);
std::string ss(const QString &text);

// Enter moves on as Tab in the box.
void pEnterComoTab(controls::TextBox *box);
// A key as its capital letter, when that is one letter.
int fMayuscula(int KeyAscii);
// A key typed in a name: Enter moves on as Tab; any other goes in capitals through the
// utility's surname filter.
void pFiltraNombre(int &KeyAscii);
// Shift+Insert and (with `bBotonDerecho`) the right mouse button empty the clipboard.
void pReglaPortapapeles(controls::TextBox *box, bool bBotonDerecho = true);
// Enter on the option button moves on as Tab.
void pEnterComoTab(controls::OptionButton *option);
// The document types offered at Funcion column `columna`, without the consolidated type 99
// (CargaComboTipoDocThis).
void pCargaComboTipoDocSin99(controls::Combo *combo, int columna);

class AnexoForm;
// A percentage box of up to 100.00: one decimal point, three whole digits, a value above
// 100 becomes "100.00"; formats "###.#0" while focused and "##0.#0" once left. Its keys mark
// the form as changed.
void pCajaPorcentaje(AnexoForm *form, controls::TextBox *box);
// A key of a whole-amount box: Enter as Tab, digits only; marks the form as changed.
void pCajaImporte(AnexoForm *form, controls::TextBox *box, bool bModifica = true);
// Widens a description box until the longest description among the list's entries (`largo`
// characters from 0-based position `desde`) shows whole.
// The list's width stops where its entries' hidden tails begin.
void pAnchoDescripcion(controls::TextBox *box, controls::Combo *lista, int desde, int largo);

class AnexoForm : public controls::Form, public PantallaAnexo {
    Q_OBJECT
public:
    explicit AnexoForm(QWidget *parent = nullptr);

    bool bModificado = false;
    bool bCargando = false;

    controls::CommandButtonArray cmdAccion;

    // Loads the screen (lists, preparations, the row in modify mode); ShowModal runs it.
    virtual void Form_Load() = 0;
    // Runs whenever the screen becomes the active window.
    virtual void Form_Activate();
    void ShowModal() override;
    // Closes the screen.
    void Unload();
    bool Descargado() const { return m_descargado; }

    // True in new mode.
    virtual bool fModoNuevo() const = 0;

    // Shows a failed check (critical icon, the caption as title) and moves the focus to its
    // control; false when there was one.
    bool fMuestra(const Resultado &falla);
    void pMensajeCritico(const std::string &texto);
    // Runs a store; a database failure is shown and leaves the screen open. False then.
    bool fIntenta(const std::function<void()> &accion);

    // Marks a change unless the screen is loading.
    void pModifica()
    {
        if (!bCargando)
            bModificado = true;
    }

protected:
    // The pieces of the template.
    virtual bool Valida() = 0;
    virtual bool fExiste() = 0;
    virtual void pGrabar() = 0;
    virtual void pLimpiar() = 0;
    virtual std::string fMensajeDuplicado() const = 0;
    virtual QWidget *fPrimerControl() { return nullptr; }
    virtual QString fPreguntaSalir() const;

    // The two buttons, "&Grabar" or "&Aceptar" first, and their flow; without a layout the
    // screen places them.
    void pCreaBotones(QVBoxLayout *layout, const QString &sGuardar);
    // A screen placed in twips: its outer size, fixed, and no layout.
    void pTamanoTwips(int ancho, int alto);
    virtual void cmdAccion_Click(int Index);
    // The layout the screen's controls go into.
    QVBoxLayout *cuerpo() const { return m_cuerpo; }

    // Frames, boxes and lists with the system's names (the objectName the checks refer to).
    controls::Frame *fFrame(const QString &caption, QWidget *parent = nullptr);
    QGridLayout *fRejilla(controls::Frame *frame);
    controls::TextBox *fTexto(const QString &nombre, int maxLength, QWidget *parent);
    controls::TextBox *fDescripcion(const QString &nombre, QWidget *parent);
    controls::MaskEdBox *fMascara(const QString &nombre, const QString &mask, QWidget *parent);
    controls::Combo *fLista(const QString &nombre, QWidget *parent);
    // Disables a key control and paints it the button-face colour.
    static void pBloquea(QWidget *control);

    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_cuerpo;
    bool m_descargado = false;
    bool m_activado = false;
};

// The document block (type list, description, number) and the person block (the options
// "Razón Social" / "Nombre " and their frames) of the screens that name a third party.
class BloqueDocumento : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString sufijo;           // "", "Fide" or "Ben": part of the control names
        QStringList codigosAmbos; // codes that may name a legal entity
        // The option selected for a code of codigosAmbos (0 "Razón Social", 1 "Nombre ").
        std::function<int(const QString &codigo)> opcionPara;
        bool bRazonPorTecla = false;   // keys (not changes) of the company name mark a change
        bool bNombresPorCambio = true; // changes of the surnames and first names mark one
        bool bNombre1PorTecla = false; // keys of the first names mark one
        bool bRecortaNombres = false;  // surnames and first names trimmed on leaving
        bool bRecortaRazon = false;    // the company name trimmed on leaving
        QString etiquetaCodigo = QStringLiteral("Codigo :"); // the type list's label
    };
    // The two frames go into `padre` (the form when none), where pUbica places them.
    BloqueDocumento(AnexoForm *form, Config config, QWidget *padre = nullptr);
    // The block's width and height, in twips.
    static constexpr int kAnchoTwips = 5760;
    static constexpr int kAltoTwips = 3450;
    // Places the document frame at `left`, `top` (twips) and the person frame below it.
    void pUbica(int left, int top);

    controls::Frame *fraDocumento;
    controls::Combo *cboDocumento;
    controls::TextBox *txtDescDoc;
    controls::TextBox *TxtNumDoc;
    controls::Frame *fraDesc;
    controls::OptionArray optDesc;
    controls::ControlArray<controls::Frame> fraDescripcion;
    controls::TextBox *TxtRazon;
    controls::TextBox *TxtApePat;
    controls::TextBox *txtApeMat;
    controls::TextBox *txtNombre1;

    // Positions 1-2 of the chosen entry ("" with none).
    std::string fCodigo() const;
    std::string fEntrada() const;
    Persona fPersona() const;
    // Fills the name boxes from a row (columns with the block's suffix).
    void pMuestraPersona(const dao::Recordset &rs, const std::string &sufijo);
    void pLimpiaCajas();

    // Runs after the block's own handling of a chosen type, before the focus moves.
    std::function<void(const QString &codigo)> alElegirTipo;

private:
    void cboDocumento_Click();
    void optDesc_Click(int Index);
    void TxtNumDoc_KeyPress(int &KeyAscii);

    AnexoForm *m_form;
    Config m_config;
};

} // namespace anexo
