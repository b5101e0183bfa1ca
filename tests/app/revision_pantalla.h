#pragma once
// Reads a screen as a user sees it: every text against the room its widget gives it (in the
// widget's own font), every visible widget against its siblings and its container.

#include <QString>

#include <vector>

class QWidget;

namespace fit_test {

// One fault: the control, named after its screen's class ("Frm863/lblTitulo",
// "frmNoDomic/Label \"Nombre\""), what is wrong and by how many pixels.
struct Hallazgo {
    QString control;
    QString falta;
    int pixeles = 0;
    // False where no reason can excuse it: a see-through widget over another, a class the
    // walk does not know.
    bool excusable = true;
    // The screen and state it was seen in ("Frm863 sent").
    QString caso;
};

// Walks `pantalla` and every visible widget inside it, every page of its tab strips
// included. `nombre` tells the screen's state. A widget of a class the walk does not know
// is a finding of its own.
std::vector<Hallazgo> fRevisaPantalla(QWidget *pantalla, const QString &nombre);

// The longest amount `largo` characters hold, digits grouped by thousands
// (15 -> "999,999,999,999").
QString fMontoMasLargo(int largo);

} // namespace fit_test
