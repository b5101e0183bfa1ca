#pragma once
// The inconsistencies dialog: shows the text file gsArchivo, prints it, and records in
// gsAcepta that the user acknowledged it. Aceptar is the only way out.

#include "platform/controls/commandbutton.h"

#include <QString>

class QPlainTextEdit;

namespace printer {
class Printer;
}

class FrmConsist : public controls::Form {
    Q_OBJECT
public:
    // Reads gsArchivo (Windows-1252). Raises std::runtime_error when it cannot be read, for
    // the code that opens the dialog.
    explicit FrmConsist(QWidget *parent = nullptr);

    QPlainTextEdit *TxtPreliminar() const { return m_TxtPreliminar; }
    controls::CommandButton *cmdImprimir() const { return m_cmdImprimir; }
    controls::CommandButton *cmdAceptar() const { return m_cmdAceptar; }

    // The printer Imprimir draws on; without one, the default printer.
    void setImpresora(printer::Printer *impresora) { m_impresora = impresora; }

    void cmdImprimir_Click();
    void cmdAceptar_Click();

private:
    void Form_Load();

    QPlainTextEdit *m_TxtPreliminar = nullptr;
    controls::CommandButton *m_cmdImprimir = nullptr;
    controls::CommandButton *m_cmdAceptar = nullptr;
    printer::Printer *m_impresora = nullptr;
};

// The printout of gsArchivo: heading, one numbered line per line of the file, 40 to a page,
// the count and a frame. It reports its own failures under "Impresión".
void pImprimeInconsistencias(printer::Printer &impresora);
// The same on the default printer; without one, a PDF in the report folder.
void pImprimeInconsistencias();

// Courier new at (x, y) twips.
void pImprimeTexto(printer::Printer &impresora, int x, int y, const QString &texto, bool bNegrita,
                   double dTamano);
// Four black lines of width 1 around the box.
void pImprimeCuadro(printer::Printer &impresora, int izquierda, int arriba, int derecha,
                    int abajo);
