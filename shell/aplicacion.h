#pragma once
// The program's application object. An exception that leaves an event handler would end
// the program; here it is shown in a message box instead and the event loop goes on.

#include <QApplication>

#include <exception>

class Aplicacion : public QApplication {
public:
    Aplicacion(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The message box of an exception that nothing below caught: for a database error its number
// and text, as a failed statement shows them.
void pMuestraExcepcion(const std::exception &e);
void pMuestraExcepcionDesconocida();
