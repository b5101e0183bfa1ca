#pragma once
// The screen of the two text imports: folder choice, Aceptar and the three counters. The
// import itself is the importer's; the screen binds it and previews its report.

#include "platform/controls/commandbutton.h"
#include "shell/dispatcher.h"

#include <memory>

namespace controls {
class CommandButton;
class Frame;
class Label;
} // namespace controls

namespace imports {

class ImportadorTexto;
class ListaArchivos;
class ListaDirectorios;
class ListaUnidades;
struct Contadores;

class FrmImportarTexto : public controls::Form, public PantallaAnexo {
    Q_OBJECT
public:
    ~FrmImportarTexto() override;

    // Load: folder lists, the importer's value, help topic. ShowModal runs it first.
    void Form_Load();
    void ShowModal() override;

    void cmdTransferir_Click();
    void cmCancelar_Click();
    void Drive1_Change();
    void DirDirectorio_Change();

    controls::Frame *Frame1 = nullptr;
    controls::Frame *Frame2 = nullptr;
    controls::Frame *Frame3 = nullptr;
    controls::Label *Label1 = nullptr;
    ListaUnidades *Drive1 = nullptr;
    ListaDirectorios *DirDirectorio = nullptr;
    ListaArchivos *flFiles = nullptr;
    controls::Label *lblTransferidos = nullptr;
    controls::Label *lblModificados = nullptr;
    controls::Label *lblRechazados = nullptr;
    controls::CommandButton *cmdTransferir = nullptr;
    controls::CommandButton *cmCancelar = nullptr;

    // The folder the lists start from; the program's folder unless set before loading.
    QString sCarpetaInicial;

protected:
    struct Geometria {
        int frame2Height;
        int label1Width;
        int label1Height;
        int frame1Top;
        int frame3Top;
        int frame3Height;
    };
    FrmImportarTexto(const Geometria &g, int helpTopic, QWidget *parent);

    // The importer of the screen, made at load when its members are known.
    virtual std::unique_ptr<ImportadorTexto> crearImportador() = 0;
    virtual QString captionAlCargar() const = 0;
    virtual QString patronArchivo() const = 0;

    void changeEvent(QEvent *event) override;

private:
    void pMuestraContadores(const Contadores &c);

    std::unique_ptr<ImportadorTexto> m_importador;
    QString m_ultimaUnidad;
    int m_helpTopic;
    bool m_cargado = false;
};

// "frmImportarU41": the retentions of the profit-distribution annex.
class frmImportarU41 : public FrmImportarTexto {
    Q_OBJECT
public:
    explicit frmImportarU41(QWidget *parent = nullptr);

protected:
    std::unique_ptr<ImportadorTexto> crearImportador() override;
    QString captionAlCargar() const override;
    QString patronArchivo() const override;
};

// "frasiscasillasefimp": the detail lines of one financial-statement box.
class frmImportarCasEF : public FrmImportarTexto {
    Q_OBJECT
public:
    explicit frmImportarCasEF(QWidget *parent = nullptr);
    std::string sCasilla;
    void setMiembro(std::string_view sNombre, const std::string &sValor) override;

protected:
    std::unique_ptr<ImportadorTexto> crearImportador() override;
    QString captionAlCargar() const override;
    QString patronArchivo() const override;
};

} // namespace imports
