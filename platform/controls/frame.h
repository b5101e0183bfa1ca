#pragma once
// A frame: a captioned box whose Enabled reaches every control inside it. Disabled, only its
// caption greys; what it holds keeps its look (see showOwnEnabledState).

#include <QGroupBox>

namespace controls {

class Frame : public QGroupBox {
    Q_OBJECT
public:
    explicit Frame(QWidget *parent = nullptr);
    explicit Frame(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return title(); }
    void setCaption(const QString &caption) { setTitle(caption); }

signals:
    void MouseMove(int Button, int Shift, double X, double Y);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace controls
