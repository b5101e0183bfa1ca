#pragma once
// Small builders the assistant screens share for their grids.

#include "platform/controls/label.h"
#include "platform/controls/textbox.h"

namespace asistentes {

// `n` spaces: the designs pad captions with them to push words onto the next line.
QString blanks(int n);

// A bordered heading label, centred and wrapped.
controls::Label *fCabecera(QWidget *parent, const QString &caption, int left, int top, int width,
                           int height);
// A computed cell: disabled, right-aligned, button face.
controls::TextBox *fCeldaCalculada(QWidget *parent, int left, int top, int width, int height);
// An input cell: white, right-aligned, a standard amount with the utility's filter.
controls::TextBox *fCeldaPago(QWidget *parent, int left, int top, int width, int height);

} // namespace asistentes
