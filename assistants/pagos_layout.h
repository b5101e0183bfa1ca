#pragma once
// Small builders the payment screens share for their grid of months.

#include "platform/controls/label.h"
#include "platform/controls/textbox.h"

namespace asistentes {

// A bordered heading label, centred and wrapped.
controls::Label *fCabecera(QWidget *parent, const QString &caption, int left, int top,
                           int width, int height);
// A computed cell: disabled, right-aligned, button face.
controls::TextBox *fCeldaCalculada(QWidget *parent, int left, int top, int width, int height);
// An input cell: white, right-aligned, a standard amount with the utility's filter.
controls::TextBox *fCeldaPago(QWidget *parent, int left, int top, int width, int height);

} // namespace asistentes
