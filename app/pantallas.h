#pragma once
// Every screen reached through the dispatcher or an opener registers here. The program calls
// it once, before the main window exists: the main window enables its menus by what is
// registered when it is built.

void pRegistraPantallas();
