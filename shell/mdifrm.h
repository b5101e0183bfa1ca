#pragma once
// The module's main window: menus, toolbar, background and the family's status bar. Every
// command opens a modal screen; the window waits until it closes.

#include "platform/files/database_lock.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;

namespace controls {
class BarradeEstadoZRV;
class Toolbar;
} // namespace controls

class MDIFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIFrm(QWidget *parent = nullptr);
    ~MDIFrm() override;

    // The start-up part of the load: program-wide values, placement, settings, database,
    // help file and status bar. False when the program must end (the user was told why).
    bool Form_Load();

    // Screens built elsewhere: until one registers how it opens, its menu items and toolbar
    // buttons stay disabled. The argument is what the command hands the screen: the action
    // for the return form (0 new), iOpcion for the list of unsent returns (1 modify,
    // 3 delete), nothing for the list of sent returns (it reads giOpcion), bHistorico (0 or
    // 1) for the print chooser.
    enum class Pantalla { Declaracion, ListaPendientes, ListaEnviadas, TipoImpresion };
    using Abridor = std::function<void(int)>;
    static void setAbridor(Pantalla pantalla, Abridor abridor);

    void MostrarHelp();
    // The help file named at start-up.
    const std::string &HelpFile() const { return m_sHelpFile; }

    controls::BarradeEstadoZRV *BarradeEstadoZRV1() const { return m_barra; }
    controls::Toolbar *tlbMenu() const { return m_tlbMenu; }
    QAction *menuItem(const QString &name) const;

    // Menu commands.
    void mnuNueva_Click();
    void mnuModificar_Click();
    void mnuEliminar_Click();
    void mnuImprimir_Click();
    void mnuSalir_Click();
    void mnuRegistrar_Click();
    void mnuEliminar1_Click();
    void mnuImprimir1_Click();
    void mnuFactores_Click();
    void mnuDocIdent_Click();
    void mnupais_Click();
    void mnuUIT_Click();
    void mnuContenido_Click();
    void mnuAcercade_Click();
    void tlbMenu_ButtonClick(int Index);
    void tlbMenu_MouseMove(int Button, int Shift, double X, double Y);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildBackground();
    void enableScreens();
    void abre(Pantalla pantalla, int argumento);
    void vaciaRazonSocial();
    void abreConsulta(int opcion);
    void Form_Unload();

    controls::Toolbar *m_tlbMenu = nullptr;
    controls::BarradeEstadoZRV *m_barra = nullptr;
    QWidget *m_Picture2 = nullptr;
    QLabel *m_imgFondo = nullptr;
    std::string m_sHelpFile;
    // Held from the settings' read to the database's close: no other copy edits it meanwhile.
    std::unique_ptr<DatabaseLock> m_bloqueoBase;
    bool m_unloaded = false;
};
