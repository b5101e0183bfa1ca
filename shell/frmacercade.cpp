/*
 * Builds a fixed-size About dialog in code: a painted gradient logo, centred labels for the
 * product family and the product name above a thin rule, a version label and an Aceptar button
 * that accepts the dialog. The two helpers in the anonymous namespace make the labels and the logo
 * pixmap. The constructor places each widget in twips and then calls Form_Load, which centres the
 * dialog and fills in the version text. lblVersion and cmdAceptar give callers the finished
 * widgets.
 */
#include "shell/frmacercade.h"

#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr std::uint32_t kRojoOscuro = 0x00000080;
constexpr std::uint32_t kAzulOscuro = 0x00800000;

// Makes a centred label owned by parent, in the given point size and weight, with its text colour
// set from the colour value through setForeColor.
QLabel *etiqueta(QWidget *parent, const QString &texto, double puntos, bool negrita,
                 std::uint32_t color)
{
    auto *label = new QLabel(texto, parent);
    label->setAlignment(Qt::AlignCenter);
    // The label text cannot be selected or clicked into.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFont(controls::sysFont(QStringLiteral("MS Sans Serif"), puntos, negrita));
    controls::setForeColor(label, color);
    return label;
}

// Fills the whole pixmap with a left-to-right gradient from kRojoOscuro to kAzulOscuro, then draws
// the fixed caption centred on it in white bold Arial. The pixmap starts uninitialised, so the
// fill has to cover pm.rect() before any text is drawn.
QPixmap logo(QSize size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient degradado(0, 0, size.width(), 0);
    degradado.setColorAt(0, controls::sysColor(kRojoOscuro));
    degradado.setColorAt(1, controls::sysColor(kAzulOscuro));
    p.fillRect(pm.rect(), degradado);
    p.setPen(Qt::white);
    p.setFont(controls::sysFont(QStringLiteral("Arial"), 20, true));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("ZRV  ·  863"));
    return pm;
}

} // namespace

frmAcercade::frmAcercade(QWidget *parent) : controls::Form(parent)
{
    setObjectName(QStringLiteral("frmAcercade"));
    // A fixed dialog without control box: Aceptar is the way out.
    controls::setWindowStyle(this, controls::fixedDialog());
    setWindowTitle(QStringLiteral("Acerca de Kalvari "));
    controls::setBackColor(this, 0x00C0C0C0);
    controls::resizeTwips(this, 5355, 4005);
    // Fixes the size that resizeTwips has just set, so it has to follow that call.
    setFixedSize(size());

    auto *imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // The pixmap is built at the label's size, so placeTwips must run before logo(); scaled
    // contents stretch it if the label is resized later.
    imgLogo->setScaledContents(true);
    controls::placeTwips(imgLogo, 480, 60, 4275, 1005);
    imgLogo->setPixmap(logo(imgLogo->size()));

    QLabel *familia = etiqueta(this, QStringLiteral("Kalvari"), 12, true, kRojoOscuro);
    familia->setObjectName(QStringLiteral("lblFamilia"));
    controls::placeTwips(familia, 120, 1140, 5115, 360);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("picPanel"));
    controls::setBackColor(panel, 0x00C0C0C0);
    controls::placeTwips(panel, 240, 1560, 4875, 720);
    QLabel *producto = etiqueta(panel, QStringLiteral("Renta Anual 2003 3ra Categoría"), 9.75,
                                true, kRojoOscuro);
    producto->setObjectName(QStringLiteral("txtProducto"));
    controls::placeTwips(producto, 0, 60, 4875, 375);
    // The rule is a 30-twip-high frame with no border whose background is filled with kAzulOscuro.
    auto *raya = new QFrame(panel);
    raya->setObjectName(QStringLiteral("linRaya"));
    raya->setFrameShape(QFrame::NoFrame);
    raya->setAutoFillBackground(true);
    controls::setBackColor(raya, kAzulOscuro);
    controls::placeTwips(raya, 240, 495, 4395, 30);

    // Starts empty; Form_Load sets the text.
    m_lblVersion = etiqueta(this, QString(), 8.25, false, controls::sysWindowText);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    controls::placeTwips(m_lblVersion, 240, 2400, 4875, 285);

    m_cmdAceptar = new controls::CommandButton(QStringLiteral("&Aceptar"), this);
    m_cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    controls::placeTwips(m_cmdAceptar, 2010, 3120, 1335, 405);
    // Aceptar ends the dialog with the Accepted result.
    connect(m_cmdAceptar, &controls::CommandButton::Click, this, &QDialog::accept);

    // Runs last because centring needs the final size and the version text needs m_lblVersion.
    Form_Load();
}

void frmAcercade::Form_Load()
{
    // Centres over the MDI frame when one is recorded, otherwise over the parent; with neither,
    // the dialog is not moved.
    if (const QWidget *mdi = screen_state().MDIFrm ? screen_state().MDIFrm : parentWidget())
        pCentraEnMDI(mdi, this);
    m_lblVersion->setText(QStringLiteral("Versión 1.1"));
    controls::setMousePointer(controls::MousePointer::Default);
}

QString frmAcercade::lblVersion() const
{
    // After construction this returns "Versión 1.1".
    return m_lblVersion->text();
}
