#pragma once
// The zip import screens of the payment assistants: FrmImportar (payments on account, box
// 128) and frmImportAnticipo (additional advance payments, box 126). The assistant sets sRuc,
// shows the screen and reloads its months when gbImportado is true after it has closed.

#include "imports/importador_zip.h"
#include "platform/controls/commandbutton.h"

#include <QString>

namespace controls {
class CommandButton;
class Frame;
class Label;
class ProgressBar;
} // namespace controls

namespace imports {

class ListaArchivos;
class ListaDirectorios;
class ListaUnidades;

class FrmImportar : public controls::Form {
    Q_OBJECT
public:
    explicit FrmImportar(QWidget *parent = nullptr);
    ~FrmImportar() override;

    // Set by the opener before loading.
    std::string sRuc;
    // True once an import of this opening passed the line check and replaced the rows.
    bool gbImportado = false;
    // The folder the lists start from; the program's folder unless set before loading.
    QString sCarpetaInicial;

    void Form_Load();
    void CmdGrabar_Click();
    void CmdCancelar_Click();
    void DrvLst_Change();
    void DirList_Change();

    // The drive error message of an error number for the chosen drive letter X.
    static std::string fMensajeUnidad(int number, const QString &drive);

    controls::Frame *Frame1 = nullptr;
    controls::Frame *Frame3 = nullptr;
    ListaUnidades *DrvLst = nullptr;
    ListaDirectorios *DirList = nullptr;
    ListaArchivos *flListaFiles = nullptr;
    controls::Label *lblbar1 = nullptr;
    controls::ProgressBar *pbar1 = nullptr;
    controls::CommandButton *CmdGrabar = nullptr;
    controls::CommandButton *CmdCancelar = nullptr;

protected:
    FrmImportar(const DefinicionZip &definicion, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    ImportadorZip m_importador;
    bool m_cargado = false;
    // Salir was pressed since Aceptar: an import under way stops, and nothing it wrote stays.
    bool m_detenido = false;
};

class frmImportAnticipo : public FrmImportar {
    Q_OBJECT
public:
    explicit frmImportAnticipo(QWidget *parent = nullptr);
};

// Sets up the screen for `sRuc`, shows it modally and returns its gbImportado.
bool fImportarPagosACuenta(const std::string &sRuc, QWidget *parent = nullptr);
bool fImportarAnticipoAdicional(const std::string &sRuc, QWidget *parent = nullptr);

} // namespace imports
