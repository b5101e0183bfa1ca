#pragma once
// A progress bar with Min, Max and Value, without a percentage text.

#include <QProgressBar>

namespace controls {

class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    void setMin(int min) { setMinimum(min); }
    void setMax(int max) { setMaximum(max); }
    int Value() const { return value(); }
    // A value outside Min..Max is held at the nearer end.
    void setValue_(int value);
};

} // namespace controls
