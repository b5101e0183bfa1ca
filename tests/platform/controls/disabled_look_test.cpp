// Disabled controls as the user sees them, read from their pixels: a control disabled itself
// shows its text grey over a light emboss, at least 3:1 against its face; disabled through its
// container it keeps the look it has when enabled.

#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/screen_compat.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace controls;

namespace {

double luminancia(QRgb c)
{
    const auto canal = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(qRed(c)) + 0.7152 * canal(qGreen(c)) + 0.0722 * canal(qBlue(c));
}

double contraste(QRgb a, QRgb b)
{
    const double la = luminancia(a);
    const double lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text's region of a control, as painted: its ink (the colour farthest from the face, the
// commonest colour), and its relief: the pixels clearly lighter than the face just below and
// right of a pixel of ink.
struct Aspecto {
    double tinta = 1;
    int relieve = 0;
};

Aspecto mira(QWidget *control, const QRect &region)
{
    const QImage imagen = control->grab().toImage().copy(region);
    std::map<QRgb, int> colores;
    for (int y = 0; y < imagen.height(); ++y) {
        for (int x = 0; x < imagen.width(); ++x)
            ++colores[imagen.pixel(x, y) | 0xff000000u];
    }
    QRgb cara = 0;
    int veces = 0;
    for (const auto &[color, n] : colores) {
        if (n > veces) {
            cara = color;
            veces = n;
        }
    }
    Aspecto a;
    for (const auto &[color, n] : colores) {
        if (luminancia(color) < luminancia(cara))
            a.tinta = std::max(a.tinta, contraste(color, cara));
    }
    const auto esTinta = [&](QRgb c) {
        return luminancia(c) < luminancia(cara) && contraste(c, cara) >= 1.5;
    };
    for (int y = 1; y < imagen.height(); ++y) {
        for (int x = 1; x < imagen.width(); ++x) {
            if (qGray(imagen.pixel(x, y)) >= qGray(cara) + 16
                && esTinta(imagen.pixel(x - 1, y - 1)))
                ++a.relieve;
        }
    }
    return a;
}

struct Control {
    const char *nombre;
    std::function<QWidget *(QWidget *)> crea;
    // Where its text is painted.
    std::function<QRect(QWidget *)> texto;
};

QRect contenidoOpcion(QWidget *w)
{
    QStyleOptionButton opt;
    opt.initFrom(w);
    return w->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, w);
}

QRect campoLista(QWidget *w)
{
    QStyleOptionComboBox opt;
    opt.initFrom(w);
    return w->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w);
}

const Control kControles[] = {
    {"label", [](QWidget *p) { return new Label(QStringLiteral("Zona de Frontera"), p); },
     [](QWidget *w) { return w->rect(); }},
    {"frame caption",
     [](QWidget *p) {
         auto *f = new Frame(QStringLiteral("Régimen de la Amazonía"), p);
         f->setMinimumHeight(40);
         return f;
     },
     [](QWidget *w) { return QRect(0, 0, w->width(), w->fontMetrics().height() + 2); }},
    {"option", [](QWidget *p) { return new OptionButton(QStringLiteral("Zona 1"), p); },
     contenidoOpcion},
    {"command button",
     [](QWidget *p) {
         auto *b = new CommandButton(QStringLiteral("&Validar"), p);
         b->setMinimumHeight(25);
         return b;
     },
     [](QWidget *w) {
         const auto *b = static_cast<QPushButton *>(w);
         const QSize texto = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
         return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, texto + QSize(4, 4),
                                    b->rect());
     }},
    {"drop-down list",
     [](QWidget *p) {
         auto *c = new Combo(p);
         c->AddItem(QStringLiteral("REGISTRO UNICO DE CONTRIBUYENTES"));
         c->setListIndex(0);
         return c;
     },
     campoLista},
};

class DisabledLookTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::application(); }
};

} // namespace

// On the toolkit's light face and on the light grey face some screens use: the emboss shows
// on the grey one (on the light one it is as faint as the original platform drew it).
TEST_F(DisabledLookTest, ADisabledControlShowsGreyTextOverAnEmbossReadableOnItsFace)
{
    for (const bool gris : {false, true}) {
        for (const Control &c : kControles) {
            SCOPED_TRACE(std::string(c.nombre) + (gris ? " on grey" : ""));
            QWidget ventana;
            if (gris)
                setBackColor(&ventana, 0x00C0C0C0);
            auto *capa = new QVBoxLayout(&ventana);
            auto *contenedor = new QWidget(&ventana);
            auto *interior = new QVBoxLayout(contenedor);
            QWidget *control = c.crea(contenedor);
            interior->addWidget(control);
            capa->addWidget(contenedor);
            ventana.resize(300, 120);
            ventana.show();
            QApplication::processEvents();
            const QRect region = c.texto(control);

            const Aspecto habilitado = mira(control, region);
            control->setEnabled(false);
            const Aspecto propio = mira(control, region);
            control->setEnabled(true);
            contenedor->setEnabled(false);
            const Aspecto heredado = mira(control, region);

            EXPECT_GT(habilitado.tinta, 7);
            // Grey: readable, yet plainly not the enabled text.
            EXPECT_GE(propio.tinta, 3);
            EXPECT_LT(propio.tinta, 0.6 * habilitado.tinta);
            // The light emboss under it.
            if (gris) {
                EXPECT_GT(propio.relieve, 3 * heredado.relieve + 20)
                    << propio.relieve << " " << heredado.relieve;
            }
            // Disabled through its container, it looks as when enabled.
            EXPECT_NEAR(heredado.tinta, habilitado.tinta, 0.1 * habilitado.tinta);
        }
    }
}
