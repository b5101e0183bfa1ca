/*
 * Free functions that create one control on a parent at a position in twips, styled as a heading,
 * a computed cell or an input cell. The parent widget owns what they return.
 */
#include "assistants/pagos_layout.h"

#include "assistants/celda_monto.h"
#include "platform/controls/screen_compat.h"

#include <QFrame>

namespace asistentes {

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

controls::Label *fCabecera(QWidget *parent, const QString &caption, int left, int top, int width,
                           int height)
{
    auto *label = new controls::Label(caption, parent);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    controls::placeTwips(label, left, top, width, height);
    return label;
}

controls::TextBox *fCeldaCalculada(QWidget *parent, int left, int top, int width, int height)
{
    auto *cell = new controls::TextBox(parent);
    cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Disabled, so only code writes these cells.
    cell->setEnabled(false);
    cell->setBackColor(controls::sysButtonFace);
    controls::placeTwips(cell, left, top, width, height);
    return cell;
}

controls::TextBox *fCeldaPago(QWidget *parent, int left, int top, int width, int height)
{
    auto *cell = new controls::TextBox(parent);
    cell->setBackColor(controls::sysWhite);
    controls::placeTwips(cell, left, top, width, height);
    // Amount filtering and input behaviour come from pConfiguraCelda.
    pConfiguraCelda(cell, TipoCelda::Estandar, FiltroCelda::Utilitario);
    return cell;
}

} // namespace asistentes
