#pragma once
// A label. An ampersand marks the access letter, "&&" stands for itself.

#include <QLabel>

namespace controls {

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

signals:
    void Click();
    void MouseMove(int Button, int Shift, double X, double Y);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Sets the text shown for the caption at the label's width and font.
    void muestra();

    QString m_caption;
};

} // namespace controls
