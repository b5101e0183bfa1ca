#include "platform/controls/barradeestadozrv.h"

namespace controls {

namespace {

QLabel *panel(QWidget *parent, int minimumWidth)
{
    auto *label = new QLabel(parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(minimumWidth);
    label->setContentsMargins(4, 0, 4, 0);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

BarradeEstadoZRV::BarradeEstadoZRV(QWidget *parent)
    : QStatusBar(parent)
    , m_doc(panel(this, 150))
    , m_name(panel(this, 200))
    , m_period(panel(this, 100))
    , m_form(panel(this, 110))
{
    setSizeGripEnabled(false);
    addPermanentWidget(m_doc, 0);
    addPermanentWidget(m_name, 1);
    addPermanentWidget(m_period, 0);
    addPermanentWidget(m_form, 0);
    show_();
}

void BarradeEstadoZRV::setEsruc(const QString &value)
{
    m_esruc = value.trimmed();
    show_();
}

void BarradeEstadoZRV::setNumdoc(const QString &value)
{
    m_numdoc = value;
    show_();
}

void BarradeEstadoZRV::setRazonsocial(const QString &value)
{
    m_razonsocial = value;
    show_();
}

void BarradeEstadoZRV::setPeriodo_ejercicio(const QString &value)
{
    m_periodo = value;
    show_();
}

void BarradeEstadoZRV::setFormulario(const QString &value)
{
    m_formulario = value;
    show_();
}

void BarradeEstadoZRV::show_()
{
    const bool ruc = m_esruc == QLatin1String("1");
    m_doc->setText((ruc ? QStringLiteral("RUC : ") : QStringLiteral("Documento : "))
                   + m_numdoc.trimmed());
    m_name->setText(m_razonsocial.trimmed());
    m_period->setText(QStringLiteral("Periodo : ") + m_periodo.trimmed());
    m_form->setText(QStringLiteral("Formulario : ") + m_formulario.trimmed());
}

QString BarradeEstadoZRV::panelText(int index) const
{
    switch (index) {
    case 0: return m_doc->text();
    case 1: return m_name->text();
    case 2: return m_period->text();
    case 3: return m_form->text();
    default: return QString();
    }
}

} // namespace controls
