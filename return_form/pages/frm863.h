#pragma once
// The return form Frm863: its tab pages with the 176 boxes, the identification fields and
// their answers, the annex lists and the buttons Validar, Grabar and Salir.
//
// The screen is thin. Every widget is bound to the model Frm863Model both ways: a widget
// the user changes writes the model, and the model's listener puts every change (texts,
// states, pages, focus) back on the widgets. Recalculation is the model's, the checks are
// the consistency engine's; the screen keeps the input behaviour of the boxes, the page
// entries, the answers' rules and the lists.

#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "return_form/box_calc/frm863_model.h"
#include "return_form/consistency/frm863_consist.h"
#include "return_form/load_save/frm863_load_save.h"
#include "shell/dispatcher.h"

#include <QHash>

#include <functional>
#include <memory>
#include <string>

class QScrollBar;
class QLineEdit;

namespace controls {
class Combo;
class DataControl;
class DBGrid;
class FormaDePagoZRV;
class Frame;
class Label;
class MaskEdBox;
class OptionArray;
class OptionButton;
class TabStrip;
class TextBox;
} // namespace controls

class Frm863 : public controls::Form, private boxcalc::Frm863Listener {
    Q_OBJECT
public:
    // The new return's taxpayer list after a choice, in twips: as wide as the chosen RUC.
    static constexpr int kAnchoCmbRucElegido = 1410;

    explicit Frm863(QWidget *parent = nullptr);
    ~Frm863() override;

    // The opener's members (iAccion, sRuc, bHistorico, sCorrel live in the model; sRazon,
    // sNumControl and sNorden in the load and save engine).
    void setDatos(const DatosDeclaracion &datos);
    boxcalc::Frm863Model &model() { return m_model; }
    const boxcalc::Frm863Model &model() const { return m_model; }
    consistency::Frm863Consist &consist() { return *m_consist; }
    loadsave::Frm863LoadSave &cargaGraba() { return *m_ls; }

    // ---- Form events.
    void Form_Load();
    void Form_Activate();

    // ---- Page navigation.
    void SSTab1_GotFocus();
    void SSTab1_Click();
    void SSTab2_GotFocus();
    void SSTab3_GotFocus();
    void SSTab4_GotFocus();
    void SSTab4_Click();
    void pCargaGrillasSSTab4();
    void VScroll1_Change();
    void VScroll2_Change();
    void pAyudaGeneral();
    void ayudaEnBlanco();
    // Every page as the form shows it just built, set as the building sets it: no page's
    // entry runs, so no check, no binding and no move of the focus comes with it.
    void vistaInicial();

    // ---- Buttons.
    void CmdValidar_Click();
    void CmdGrabar_Click();
    void CmdCancelar_Click();

    // ---- Boxes.
    void TxtValor_GotFocus(int Index);
    void TxtValor_LostFocus(int Index);
    void TxtValor_KeyPress(int Index, int &KeyAscii);
    void TxtValor_KeyDown(int Index, int &KeyCode, int Shift);
    void TxtValor_MouseDown(int Index, int Button);
    void TxtValor_MouseMove(int Index);
    bool ValidaAjusteInflacion(int casilla);

    // ---- Identification fields and answers.
    void CmbRuc_Click();
    void cboTipDocRepLegal_Click();
    void CmbZona_Click();
    void CmdZona1_Click();
    void TxtUbigeo_Change();
    void MkePeriodo_Change();
    void TxtRazon_Change();
    void OptClick(const std::string &nombre, int Index);

    // ---- Annex lists.
    void cmdDistribucion_Click(int Index);
    void cmdVehiculos_Click(int Index);
    void cmdNoDomic_Click(int Index);
    void cmdPerdida_Click(int Index);
    void pTotalesNoDomiciliados();

    // ---- Controls, by their names in the system.
    controls::TextBoxArray *TxtValor = nullptr;
    controls::TabStrip *SSTab1 = nullptr;
    controls::TabStrip *SSTab2 = nullptr;
    controls::TabStrip *SSTab3 = nullptr;
    controls::TabStrip *SSTab4 = nullptr;
    controls::TabStrip *SSTab5 = nullptr;
    controls::ControlArray<controls::Frame> frame1;
    controls::ControlArray<controls::Label> Label1;
    controls::Frame *Frame17 = nullptr;
    controls::Frame *Frame19 = nullptr;
    controls::Frame *Frame21 = nullptr;
    QWidget *Frame26 = nullptr;
    QWidget *Frame34 = nullptr;
    QWidget *Frame35 = nullptr;
    QWidget *Frame36 = nullptr;
    controls::Frame *fraNOrden = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QScrollBar *VScroll2 = nullptr;
    controls::Combo *CmbRuc = nullptr;
    controls::TextBox *TxtNumRuc = nullptr;
    controls::TextBox *TxtRazon = nullptr;
    controls::TextBox *TxtTelefono = nullptr;
    controls::TextBox *TxtNumOrdenE[2] = {nullptr, nullptr};
    controls::MaskEdBox *MkePeriodo = nullptr;
    controls::TextBox *TxtBaseLegal = nullptr;
    controls::TextBox *TxtNumOrdenF2119 = nullptr;
    controls::TextBox *TxtNumOrdenF2305 = nullptr;
    controls::TextBox *TxtActFijAmazonia = nullptr;
    controls::TextBox *TxtOfReg = nullptr;
    controls::TextBox *TxtFicha = nullptr;
    controls::TextBox *TxtFolio = nullptr;
    controls::TextBox *TxtAsiento = nullptr;
    controls::TextBox *TxtUbigeo = nullptr;
    controls::CommandButton *CmdZona1 = nullptr;
    controls::TextBox *TxtNombreA = nullptr;
    controls::TextBox *TxtNombreN = nullptr;
    controls::Combo *CmbZona = nullptr;
    controls::TextBox *txtApellidoRL = nullptr;
    controls::TextBox *txtNombreRL = nullptr;
    controls::Combo *cboTipDocRepLegal = nullptr;
    controls::Label *lblocul = nullptr;
    controls::FormaDePagoZRV *FormaDePagoZRV1 = nullptr;
    controls::CommandButton *CmdValidar = nullptr;
    controls::CommandButton *CmdGrabar = nullptr;
    controls::CommandButton *CmdCancelar = nullptr;
    controls::TextBox *TxtAyuda = nullptr;
    controls::TextBox *TxtAyuda1 = nullptr;
    controls::TextBox *TxtTotalPatGen = nullptr;
    // Option arrays by name ("OptAgraria", ...).
    controls::OptionArray *Opt(const std::string &nombre) const;

    // Annex lists.
    controls::DataControl *dtaDistribucionUtilidades = nullptr;
    controls::DBGrid *grdDistribucion = nullptr;
    controls::CommandButtonArray *cmdDistribucion = nullptr;
    controls::DataControl *dtaPerdidaTributaria = nullptr;
    controls::DBGrid *grdPerdidaTributaria = nullptr;
    controls::CommandButtonArray *cmdPerdida = nullptr;
    controls::DataControl *dtaNoDomiciliados = nullptr;
    controls::DBGrid *grdGastos = nullptr;
    controls::CommandButtonArray *cmdNoDomic = nullptr;
    controls::TextBox *txtTotalSujeto = nullptr;
    controls::TextBox *txtTotalNoSujeto = nullptr;
    controls::DataControl *dtaVehiculos = nullptr;
    controls::DBGrid *grdVehiculos = nullptr;
    controls::CommandButtonArray *cmdVehiculos = nullptr;

    // Screens the form opens directly; the program wires them.
    static std::function<void()> &abreFrmPerdidaEjercAnt();
    static std::function<void()> &abreFrmUbigeo();
    // The row handed to the loss and non-domiciled entry screens besides app_state's
    // gsAnexo... values: the RUC and, for the loss screen, "0" new or "1" modify.
    static std::string &gsRucAnexo();
    static std::string &gsModoAnexo();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void pMuestraMitad(QScrollBar *barra, const char *primera, const char *segunda,
                       QWidget *framePrimera, QWidget *frameSegunda);
    // Listener of the model.
    void boxTextChanged(boxcalc::BoxNo box) override;
    void boxStateChanged(boxcalc::BoxNo box) override;
    void controlChanged(const std::string &name, int index) override;
    void paymentChanged() override;
    void focusRequested(const std::string &name, int index) override;

    // Building.
    void creaControles();
    QWidget *creaPaginaIdentificacion();
    QWidget *creaPaginaEstados();
    QWidget *creaPaginaCasillas(int pagina);
    QWidget *creaPaginaComplementaria();
    QWidget *creaPaginaAdicional();
    controls::TextBox *creaCasilla(QWidget *padre, int casilla, int left, int top, int width);
    // Whether the box shows the total of an assistant or a detail screen.
    static bool casillaDeAsistente(int casilla);
    void filaCasilla(QWidget *padre, int casilla, const QString &titulo, int top, int anchoTitulo,
                     int left = 120);
    controls::OptionArray *creaOpciones(QWidget *padre, const std::string &nombre,
                                        const QString &no, const QString &si, int left, int top,
                                        int ancho = 1500);
    controls::TextBox *creaTexto(QWidget *padre, const char *nombre, int left, int top, int width,
                                 int maxLength);
    void ordenTabulacion();

    // Binding.
    void registra(const std::string &nombre, int indice, QWidget *w);
    void publica(const std::string &nombre, int indice, QWidget *w);
    QWidget *control(const std::string &nombre, int indice) const;
    void aplicaControl(const std::string &nombre, int indice);
    void aplicaCasilla(int casilla);

    // Small services.
    std::string texto(int casilla) const { return m_model.text(casilla); }
    void ponTexto(int casilla, const std::string &t) { m_model.setText(casilla, t); }
    // The edit form and the display form of a box are one amount: showing the other one is
    // no change of the return.
    void ponForma(int casilla, const std::string &t)
    {
        const bool cambio = m_model.AlgunCambio;
        ponTexto(casilla, t);
        m_model.AlgunCambio = cambio;
    }
    void marca() { m_model.AlgunCambio = true; }
    std::string RucDeclaracion() const;
    // Whether the form may open a screen on the return's taxpayer; with none chosen, or a
    // refused one shown, the identification page's gate says why and nothing opens.
    bool hayContribuyente();
    std::string RucAnexo() const;
    void seleccionaOpcion(const std::string &nombre, int indice);
    bool opcion(const std::string &nombre, int indice) const;
    void habilita(const std::string &nombre, int indice, bool enabled);
    void habilitaPar(const std::string &nombre, bool enabled);
    void ponControl(const std::string &nombre, const std::string &t);
    void reglaPestanaAmazonia();
    void cierraRegimen();
    // The regime's fields closed, their texts and answers untouched.
    void regimenCerrado();
    void abreRegimen();
    void enlazaLista(controls::DataControl *dta, controls::DBGrid *grd, const std::string &sql,
                     const dao::Params &params);
    void enlazaDistribucion();
    void enlazaVehiculos();
    void enlazaPerdidas();
    void enlazaNoDomiciliados();
    void accionLista(controls::DataControl *dta, controls::DBGrid *grd, int Index,
                     const std::string &clave, bool preguntaConIcono);
    void defaultsAnexos(bool perdida, bool noDomic);
    void teclaIdentificacion(QWidget *w, int &KeyAscii);
    void limpiaPortapapeles();
    void sincronizaLista(controls::Combo *combo, const std::vector<std::string> &items);
    void enlazaGrilla(const loadsave::EnlaceGrilla &enlace);
    void aplicaListasGrillas();

    boxcalc::Frm863Model m_model;
    std::unique_ptr<consistency::Frm863Consist> m_consist;
    // The complementary entry runs the main page entry, which enters the sub-strip again.
    bool m_bEntradaComplementaria = false;
    // A strip reached by Shift+Tab keeps the focus: its page's entry does not move it on into
    // the page, which would send the clerk straight back where Shift+Tab came from.
    bool m_bHaciaAtras = false;
    // The help lines' look before any help was written.
    QPalette m_paletaAyuda;
    // Each strip's help topic as built, which the page entries change.
    QHash<controls::TabStrip *, int> m_ayudaPestanas;
    std::unique_ptr<loadsave::Frm863LoadSave> m_ls;
    QHash<QString, QWidget *> m_controles;
    QHash<QWidget *, QString> m_nombres;
    QHash<QString, controls::OptionArray *> m_opciones;
    bool m_cargado = false;
    bool m_aplicando = false;
    bool m_cargaFallida = false;
};

// Registers the return form's opener with the dispatcher.
void pRegistraFrm863();
