#pragma once
// The family's status bar: the taxpayer's document number, name, tax year and form, each
// in a sunken panel. With esruc 1 the number is shown as a RUC.

#include <QLabel>
#include <QStatusBar>

namespace controls {

class BarradeEstadoZRV : public QStatusBar {
    Q_OBJECT
public:
    explicit BarradeEstadoZRV(QWidget *parent = nullptr);

    QString esruc() const { return m_esruc; }
    void setEsruc(const QString &value);
    QString numdoc() const { return m_numdoc; }
    void setNumdoc(const QString &value);
    QString razonsocial() const { return m_razonsocial; }
    void setRazonsocial(const QString &value);
    QString periodo_ejercicio() const { return m_periodo; }
    void setPeriodo_ejercicio(const QString &value);
    QString formulario() const { return m_formulario; }
    void setFormulario(const QString &value);

    // What the panels show, for the screens' tests.
    QString panelText(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void show_();
    void layoutPanels();

    QString m_esruc = QStringLiteral("1");
    QString m_numdoc;
    QString m_razonsocial;
    QString m_periodo;
    QString m_formulario;
    QLabel *m_doc;
    QLabel *m_name;
    QLabel *m_period;
    QLabel *m_form;
};

} // namespace controls
