#pragma once
// The return form's twips, enlarged by a fifth: the system's sans font is wider than the one
// the layout was drawn for, and the captions must stay readable.

#include "platform/controls/screen_compat.h"

namespace pages {

constexpr int escala(int twips)
{
    return twips * 6 / 5;
}

inline void ubica(QWidget *w, int left, int top, int width, int height)
{
    controls::placeTwips(w, escala(left), escala(top), escala(width), escala(height));
}

inline void mueve(QWidget *w, int left, int top)
{
    controls::moveTwips(w, escala(left), escala(top));
}

inline void redimensiona(QWidget *w, int width, int height)
{
    controls::resizeTwips(w, escala(width), escala(height));
}

} // namespace pages
