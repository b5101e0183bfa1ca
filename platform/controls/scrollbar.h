#pragma once
// A scroll bar that a screen may hand the keyboard to. Its own keys (the arrows, PageUp,
// PageDown, Home, End) move it and Tab leaves it; Esc and the function keys go on to the screen
// as from any control; every other key (a digit, a letter, Enter, Space) is refused aloud, so
// that nothing typed there vanishes unheard or reaches a button. While it holds the keyboard it
// is framed in the highlight colour, since the toolkit's bars show no focus of their own.

#include <QScrollBar>

namespace controls {

class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace controls
