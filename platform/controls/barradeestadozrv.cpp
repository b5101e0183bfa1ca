/*
 * Lays out four sunken labels along the status bar and rebuilds their texts from the stored
 * values. Each setter stores its value and calls show_, which rewrites every label and lays the
 * panels out again; resizeEvent repeats the layout when the bar changes size. The name panel takes
 * whatever width the other three leave.
 */
#include "platform/controls/barradeestadozrv.h"

#include <algorithm>

namespace controls {

namespace {

QLabel *panel(QWidget *parent, int minimumWidth)
{
    auto *label = new QLabel(parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(minimumWidth);
    label->setContentsMargins(4, 0, 4, 0);
    // Plain text keeps a taxpayer's name from being read as markup.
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
    // Fills the panels once, so their captions show before any value is set.
    show_();
}

// The panels are laid out here, not as the toolkit's status-bar items: those keep five pixels
// of the bar's height free, and in the main window's fixed height that cut the accents off a
// name's capitals. Each panel takes the bar's whole height.
void BarradeEstadoZRV::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    layoutPanels();
}

void BarradeEstadoZRV::layoutPanels()
{
    // A panel is as wide as its text asks for, but never below the minimum it was built with.
    const auto width = [](const QLabel *panel) {
        return std::max(panel->minimumWidth(), panel->sizeHint().width());
    };
    const int gap = 6;
    const int fixed = width(m_doc) + width(m_period) + width(m_form);
    // With the bar 800 wide and the other panels 150, 100 and 110, the name gets 800 - 2 - 360 -
    // 18 = 420; a narrow bar still leaves it 200, and the panels after it run past the right edge.
    const int name = std::max(m_name->minimumWidth(), this->width() - 2 - fixed - 3 * gap);
    // Panels go left to right from x = 2, each followed by the 6-pixel gap.
    int left = 2;
    for (QLabel *panel : {m_doc, m_name, m_period, m_form}) {
        const int w = panel == m_name ? name : width(panel);
        panel->setGeometry(left, 0, w, height());
        left += w + gap;
    }
}

void BarradeEstadoZRV::setEsruc(const QString &value)
{
    // Only esruc is trimmed when stored, because show_ compares it exactly with "1"; the other
    // getters return the text as given.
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
    // Any value other than "1", an empty one included, labels the number as a document.
    const bool ruc = m_esruc == QLatin1String("1");
    m_doc->setText((ruc ? QStringLiteral("RUC : ") : QStringLiteral("Documento : "))
                   + m_numdoc.trimmed());
    m_name->setText(m_razonsocial.trimmed());
    m_period->setText(QStringLiteral("Periodo : ") + m_periodo.trimmed());
    m_form->setText(QStringLiteral("Formulario : ") + m_formulario.trimmed());
    layoutPanels();
}

QString BarradeEstadoZRV::panelText(int index) const
{
    switch (index) {
    // Indexes follow the panels' left-to-right order; any other index gives an empty string.
    case 0: return m_doc->text();
    case 1: return m_name->text();
    case 2: return m_period->text();
    case 3: return m_form->text();
    default: return QString();
    }
}

} // namespace controls
