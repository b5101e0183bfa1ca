#pragma once
// Every screen reached through the dispatcher or an opener registers here. The program calls
// it once, before the main window exists: the main window enables its menus by what is
// registered when it is built.

void pRegistraPantallas();

class QObject;
class QWidget;

// Once `ventana` (the main window) has first been painted, builds the return form hidden and
// draws it off screen, so that the user's first opening of a return finds its fonts, glyphs
// and code loaded. The main window shows no later for it, and a screen the user opened
// before that is not held up. Returns the preparation, which deletes itself when done.
QObject *pPreparaPrimeraApertura(QWidget *ventana);
