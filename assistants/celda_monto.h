#pragma once
// The amount cells of the assistants: an edit presentation while focused and a display
// presentation when left, the key filter, the Enter step and the clipboard rules
// (Shift+Insert and the right button empty the clipboard).

#include <QString>

#include <functional>

namespace controls {
class TextBox;
}

namespace asistentes {

enum class TipoCelda {
    Estandar,   // 10 digits: "#########0" / "#,###,###,##0"
    Ancha,      // 11 digits: "##########0" / "##,###,###,##0"
    Retiro,     // 10 digits without sign, shown in parentheses
    Porcentaje, // "###.#0" / "##0.#0", six characters
};

enum class FiltroCelda {
    Utilitario, // the utility component's FiltraNumero without decimal point
    Digitos,    // digits and Backspace only
    Ninguno,    // a locked computed cell: Enter moves on as Tab, every other key is refused
    Propio,     // the screen filters the keys itself; no Enter step here
};

// Enter's step; the default queues a Tab.
using PasoEnter = std::function<void()>;

void pConfiguraCelda(controls::TextBox *celda, TipoCelda tipo, FiltroCelda filtro,
                     PasoEnter enEnter = {});

// The pictures as the cells use them: an empty text stays empty, a text that is not a number
// is left unchanged.
QString fPresentacionEdicion(const QString &texto, TipoCelda tipo);
QString fPresentacionMuestra(const QString &texto, TipoCelda tipo);

// The amount a cell holds: its text as a whole number, thousands separators ignored, a text in
// parentheses negative, a blank or non-numeric text 0.
double fMonto(const QString &texto);
// A number as the assistants display amounts ("#,###,###,##0").
QString fMontoMostrado(double monto);

// The read-only look of a sent return: locked, button-face background.
void pBloqueaCelda(controls::TextBox *celda);

} // namespace asistentes
