/*
 * Gives each amount text box two forms of its text. On focus the length limit drops to the edit
 * width and the text is recast with the edit picture; on leaving, the limit rises to the display
 * width and the text takes separators. pConfiguraCelda wires these handlers together with the
 * clipboard handlers. Unless the screen filters keys itself, it also adds a KeyPress handler that
 * runs the Enter step and then filters the key. fMonto and fMontoMostrado convert between cell
 * text and amounts for the screens' totals.
 */
#include "assistants/celda_monto.h"

#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QClipboard>

#include <cmath>

namespace asistentes {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString picture(const QString &text, const char *pattern)
{
    return QString::fromStdString(numfmt::Format(std::string_view(utf8(text)), pattern));
}

int editLimit(TipoCelda tipo)
{
    // Edit widths in characters: the digit count of the type, or the six characters of the
    // percentage picture.
    switch (tipo) {
    case TipoCelda::Estandar: return 10;
    case TipoCelda::Ancha: return 11;
    case TipoCelda::Retiro: return 10;
    case TipoCelda::Porcentaje: return 6;
    }
    return 0;
}

int displayLimit(TipoCelda tipo)
{
    // Each width is the edit width plus the three separators of the display picture: 10 + 3 = 13
    // and 11 + 3 = 14. Retiro also adds its two parentheses: 13 + 2 = 15.
    switch (tipo) {
    case TipoCelda::Estandar: return 13;
    case TipoCelda::Ancha: return 14;
    case TipoCelda::Retiro: return 15;
    case TipoCelda::Porcentaje: return 6;
    }
    return 0;
}

} // namespace

QString fPresentacionEdicion(const QString &texto, TipoCelda tipo)
{
    switch (tipo) {
    case TipoCelda::Estandar: return picture(texto, "#########0");
    case TipoCelda::Ancha: return picture(texto, "##########0");
    case TipoCelda::Porcentaje: return picture(texto, "###.#0");
    case TipoCelda::Retiro: {
        if (texto.trimmed().isEmpty())
            return texto;
        const QString plain = picture(texto, "##########");
        // fabs drops any sign that Val reads, so a withdrawal is edited as bare digits: a value
        // read as -1234 is edited as "1234".
        const double n = std::fabs(numfmt::Val(utf8(plain)));
        return QString::fromStdString(numfmt::Format(n, "0"));
    }
    }
    return texto;
}

QString fPresentacionMuestra(const QString &texto, TipoCelda tipo)
{
    switch (tipo) {
    case TipoCelda::Estandar: return picture(texto, "#,###,###,##0");
    case TipoCelda::Ancha: return picture(texto, "##,###,###,##0");
    case TipoCelda::Porcentaje: return picture(texto, "##0.#0");
    // Example: the edit text "1234" is shown as "(1,234)".
    case TipoCelda::Retiro: {
        // A blank text is returned unchanged rather than being formatted as a number.
        if (texto.trimmed().isEmpty())
            return texto;
        // The digits the text starts with; the parentheses are literal.
        return QString::fromStdString(numfmt::Format(numfmt::Val(utf8(texto)), "(#,###,###,##0)"));
    }
    }
    return texto;
}

double fMonto(const QString &texto)
{
    return numfmt::BoxAmount(utf8(texto));
}

QString fMontoMostrado(double monto)
{
    return QString::fromStdString(numfmt::Format(monto, "#,###,###,##0"));
}

void pBloqueaCelda(controls::TextBox *celda)
{
    celda->setLocked(true);
    celda->setBackColor(controls::sysButtonFace);
}

void pConfiguraCelda(controls::TextBox *celda, TipoCelda tipo, FiltroCelda filtro,
                     PasoEnter enEnter)
{
    celda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ninguno leaves the box unfiltered; every other filter marks it as filtered.
    if (filtro != FiltroCelda::Ninguno)
        celda->setFiltered(true);
    // An empty std::function stands for the default step, which queues a Tab.
    if (!enEnter)
        enEnter = [] { controls::pEnterTab(QStringLiteral("TAB")); };

    QObject::connect(celda, &controls::TextBox::GotFocus, celda, [celda, tipo] {
        // The limit changes before the text in both handlers. Here it is lowered first and the
        // shorter edit text then replaces the display text; on leaving, it is raised before the
        // longer display text is written.
        celda->setMaxLength(editLimit(tipo));
        celda->setText(fPresentacionEdicion(celda->Text(), tipo));
    });
    QObject::connect(celda, &controls::TextBox::LostFocus, celda, [celda, tipo] {
        celda->setMaxLength(displayLimit(tipo));
        celda->setText(fPresentacionMuestra(celda->Text(), tipo));
    });
    QObject::connect(celda, &controls::TextBox::KeyDown, celda, [](int &KeyCode, int Shift) {
        // Shift must equal the Shift mask exactly, so Insert pressed with Ctrl or Alt held as well
        // does not match.
        if (KeyCode == controls::sysKeyInsert && Shift == controls::sysShiftMask)
            QApplication::clipboard()->setText(QString());
    });
    QObject::connect(celda, &controls::TextBox::MouseDown, celda,
                     [](int Button, int, double, double) {
                         if (Button == controls::sysRightButton)
                             QApplication::clipboard()->setText(QString());
                     });
    // Propio stops here, with the focus, key-down and mouse handlers set but no Enter step and no
    // key filter.
    if (filtro == FiltroCelda::Propio)
        return;
    QObject::connect(celda, &controls::TextBox::KeyPress, celda, [filtro, enEnter](int &KeyAscii) {
        if (filtro == FiltroCelda::Ninguno) {
            // A computed cell reached by a click: Enter moves on, any other key is refused
            // there and goes nowhere else.
            if (KeyAscii == 13)
                controls::pEnterTab(QStringLiteral("TAB"));
            KeyAscii = 0;
            return;
        }
        // The Enter step runs before the filter. For Digitos, code 13 then fails the digit test
        // and is set to 0, so the box itself never receives Enter.
        if (KeyAscii == 13)
            enEnter();
        if (filtro == FiltroCelda::Utilitario) {
            KeyAscii = app_state().gUtilitarios.FiltraNumero(KeyAscii, 0, 0, 0);
        } else if (KeyAscii != 8 && (KeyAscii < '0' || KeyAscii > '9')) {
            KeyAscii = 0;
        }
    });
}

} // namespace asistentes
