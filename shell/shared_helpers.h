#pragma once
// Services every screen of rentform calls: the status bar, window placement, combo widths
// and the combo fillers on PARAM, on top of the widget-free services the engines share
// (data_helpers.h). They keep no state beyond the main window (screen_state()) and the
// program-wide values (app_state()).

#include "shell/data_helpers.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class QString;

class QWidget;

namespace controls {
class Combo;
}

// What only the screens share: the main window, once shown. The centring helpers place
// screens over it and the status bar helper writes into its status bar.
struct ScreenState {
    QWidget *MDIFrm = nullptr;
};

// The one instance.
ScreenState &screen_state();

// Moves the focus on as Tab does when `sTecla` is exactly "TAB" (queued, like a typed key).
void pEnterTab(std::string_view sTecla);

// Writes the main window's status bar: RUC, name, period and form.
void pBarraEstado(const std::string &sRuc, const std::string &sRazon, const std::string &sPeriodo,
                  const std::string &sFormulario);

// Window placement, in twips (15 per pixel).
void pUbicaFormulario(QWidget *form, int left, int top, int height, int width);
// Centres `form` over the main window; the return form Frm863 sits 240 twips higher.
void pCentraFormulario(QWidget *form);
void pCentraEnMDI(const QWidget *mdi, QWidget *form);

// Average character width in pixels of the system's variable-pitch font.
int fAnchoCaracter(const QWidget *form);
// Drop-down list width of n - 2 average characters; 0 leaves it as wide as the combo.
void pAnchoListaCombo(const QWidget *form, controls::Combo *combo, int n);

// Document-type combos: "cc  -  name(60)len dato longitud", types usable at `columna`,
// after an item of 75 blanks when `bBlanco`. Long names, or short names for ...Corto.
void pCargaComboTipoDoc(controls::Combo *combo, int columna, bool bBlanco);
void pCargaComboTipoDocCorto(controls::Combo *combo, int columna, bool bBlanco);

// Keeps only the PARAM rows whose Funcion holds `valor` at `posicion` (1-based).
struct CondicionFuncion {
    int posicion = 0;
    std::string valor;
};

// A general PARAM combo: Argumento left-justified to 12, five blanks, then `longitud`
// characters of Funcion from `inicio` (nothing when their first 15 are blank). `sPatron` is
// a pattern on Argumento with "*" and "?" wildcards; `orden` 1 sorts by Argumento, 2 by the
// slice.
void pCargaComboParam(controls::Combo *combo, std::string_view sNumero, const std::string &sPatron,
                      int longitud, int inicio, bool bBlanco, int orden,
                      const std::optional<CondicionFuncion> &condicion = std::nullopt);

// Selects the entries one after another from the first, raising Click for each, and stops
// at the first whose first `ancho` characters, trimmed, equal the trimmed value; without a
// match the last entry stays selected. An empty combo is left alone.
void pSeleccionaCombo(controls::Combo *combo, const QString &valor, int ancho);
