#pragma once
// How rentform comes up: the host window must be open, only one copy runs, then the main
// window loads the settings and opens the shared database.

#include <functional>
#include <memory>

class DatabaseLock;
class InstanceLock;
class MDIFrm;

// The host program's main window caption.
inline constexpr const char *kHostCaption = "Kalvari";

// The start routine. Returns the main window, shown and loaded, or nullptr when the program
// must end; every refusal was told to the user. `instancia` stays held while the program
// runs.
std::unique_ptr<MDIFrm> Main(InstanceLock &instancia);

// Reads section Options of Trivox.INI into the program-wide values and makes SysPath the
// working folder. False, after telling the user, when SysPath is empty or names no folder.
bool pLeeConfiguracion();

// Takes the lock on the database for this copy, into `bloqueo`, then opens the shared
// database through the workgroup file; `alAbrir` runs between the two. False, after telling
// the user, when another program edits that database, whoever runs it and by whichever name,
// when the lock cannot be taken at all (both before `alAbrir`, a file that is not there yet
// aside), and under "Error de Conección" when the database cannot be opened.
bool fAbreBaseDatos(std::unique_ptr<DatabaseLock> &bloqueo, const std::function<void()> &alAbrir);
