#include "shell/shared_helpers.h"

#include "platform/controls/barradeestadozrv.h"
#include "platform/controls/combo.h"
#include "platform/controls/screen_compat.h"

#include <QDate>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace {

// Integer division rounded down, as the placement rules ask.
int floorHalf(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// By the main window's size only: its own place (-60, -60 as it opens) is not added, so a
// centred screen stands where it would over a main window at the screen's corner.
void centreOver(const QWidget *mdi, QWidget *form, int topOffsetTwips)
{
    const int left = floorHalf(controls::widthTwips(mdi) - controls::widthTwips(form));
    const int top = (controls::heightTwips(mdi) - controls::heightTwips(form)) / 2
                    - topOffsetTwips;
    controls::moveTwips(form, left, top);
    // A form larger than the main window would start above or left of the screen, its
    // caption and first controls out of reach: it stays inside the screen's top-left corner.
    const QScreen *screen = mdi->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint pos = form->pos();
    if (pos.x() < area.left() || pos.y() < area.top())
        form->move(std::max(pos.x(), area.left()), std::max(pos.y(), area.top()));
}

} // namespace

ScreenState &screen_state()
{
    static ScreenState state;
    return state;
}

void pEnterTab(std::string_view sTecla)
{
    controls::pEnterTab(QString::fromUtf8(sTecla.data(), static_cast<qsizetype>(sTecla.size())));
}

void pBarraEstado(const std::string &sRuc, const std::string &sRazon, const std::string &sPeriodo,
                  const std::string &sFormulario)
{
    QWidget *mdi = screen_state().MDIFrm;
    if (!mdi)
        return;
    auto *barra = mdi->findChild<controls::BarradeEstadoZRV *>();
    if (!barra)
        return;
    barra->setEsruc(QStringLiteral("1"));
    barra->setNumdoc(QString::fromStdString(sRuc));
    barra->setRazonsocial(QString::fromStdString(sRazon));
    barra->setPeriodo_ejercicio(QString::fromStdString(sPeriodo));
    barra->setFormulario(QString::fromStdString(sFormulario));
}

void pUbicaFormulario(QWidget *form, int left, int top, int height, int width)
{
    form->setWindowState(Qt::WindowNoState);
    controls::moveTwips(form, left, top);
    controls::resizeTwips(form, width, height);
}

void pCentraFormulario(QWidget *form)
{
    const QWidget *mdi = screen_state().MDIFrm;
    if (!mdi)
        return;
    const int offset = form->objectName() == QLatin1String("Frm863") ? 240 : 0;
    centreOver(mdi, form, offset);
}

void pCentraEnMDI(const QWidget *mdi, QWidget *form)
{
    centreOver(mdi, form, 0);
}

int fAnchoCaracter(const QWidget *form)
{
    static const QString letras = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFont font = controls::sysFont(QStringLiteral("MS Sans Serif"), 8.25);
    const QFontMetrics metrics = form ? QFontMetrics(font, form) : QFontMetrics(font);
    return metrics.horizontalAdvance(letras) / 52;
}

void pAnchoListaCombo(const QWidget *form, controls::Combo *combo, int n)
{
    const int ancho = fAnchoCaracter(form) * (n - 2);
    combo->setDroppedWidth(std::max(0, ancho));
}
