/*
 * Builds a "Forma de Pago" box with two kind options, a bank list, a cheque number and a read-only
 * amount. The chosen bank code lives in m_banco, apart from what the list shows. Setters raise
 * m_byCode while they change the parts, so the handlers connected below emit Change only for the
 * user's edits. followKind enables bank and number only for a cheque, and showBank finds m_banco's
 * row through m_codes, which holds the codes in list order.
 */
#include "platform/controls/formadepagozrv.h"

#include "platform/controls/combo.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/textbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace controls {

FormaDePagoZRV::FormaDePagoZRV(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new Frame(QStringLiteral("Forma de Pago"), this);
    outer->addWidget(box);

    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    auto *kinds = new QWidget(box);
    auto *kindsLayout = new QHBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    m_efectivo = new OptionButton(QStringLiteral("Efectivo"), kinds);
    m_cheque = new OptionButton(QStringLiteral("Cheque"), kinds);
    kindsLayout->addWidget(m_efectivo);
    kindsLayout->addWidget(m_cheque);
    kindsLayout->addStretch(1);
    grid->addWidget(new Label(QStringLiteral("Pago en :"), box), 0, 0);
    grid->addWidget(kinds, 0, 1);

    m_bancos = new Combo(box);
    m_bancos->setMinimumWidth(220);
    grid->addWidget(new Label(QStringLiteral("Banco :"), box), 1, 0);
    grid->addWidget(m_bancos, 1, 1);

    m_numero = new TextBox(box);
    m_numero->setMaxLength(15);
    m_numero->setMaximumWidth(140);
    grid->addWidget(new Label(QStringLiteral("Nro. de Cheque :"), box), 2, 0);
    grid->addWidget(m_numero, 2, 1, Qt::AlignLeft);

    m_importe = new TextBox(box);
    m_importe->setLocked(true);
    // The amount is shown only: locked and left out of the tab order.
    m_importe->setFocusPolicy(Qt::NoFocus);
    m_importe->setAlignment(Qt::AlignRight);
    m_importe->setMaximumWidth(140);
    m_importe->setBackColor(0x8000000F);
    grid->addWidget(new Label(QStringLiteral("Importe a Pagar :"), box), 3, 0);
    grid->addWidget(m_importe, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    connect(m_efectivo, &OptionButton::Click, this, [this] {
        followKind();
        // Inside setFormapago, m_byCode is true, so a Click raised there only re-runs followKind.
        if (!m_byCode)
            emit Change();
    });
    connect(m_cheque, &OptionButton::Click, this, [this] {
        followKind();
        if (!m_byCode)
            emit Change();
    });
    connect(m_bancos, &Combo::Click, this, [this] {
        const int index = m_bancos->ListIndex();
        // A click with no row (-1) or past the codes leaves m_banco as it was, but Change is still
        // emitted.
        if (index >= 0 && index < int(m_codes.size()))
            m_banco = m_codes[std::size_t(index)];
        if (!m_byCode)
            emit Change();
    });
    connect(m_numero, &TextBox::Change, this, [this] {
        if (!m_byCode)
            emit Change();
    });
    followKind();
}

QString FormaDePagoZRV::formapago() const
{
    if (m_cheque->Value())
        return QStringLiteral("C");
    if (m_efectivo->Value())
        return QStringLiteral("E");
    // Neither option is set, for example after setFormapago("") or a kind it does not know.
    return QStringLiteral("X");
}

void FormaDePagoZRV::setFormapago(const QString &kind)
{
    m_byCode = true;
    // The kind is trimmed and upper-cased, so " c " chooses a cheque; any other text clears both
    // options.
    const QString k = kind.trimmed().toUpper();
    if (k == QLatin1String("C")) {
        m_cheque->setValue(true);
    } else if (k == QLatin1String("E")) {
        m_efectivo->setValue(true);
    } else {
        m_cheque->setValue(false);
        m_efectivo->setValue(false);
    }
    followKind();
    m_byCode = false;
}

void FormaDePagoZRV::followKind()
{
    // Bank and number belong to a cheque; their values stay while another kind is chosen.
    const bool cheque = m_cheque->Value();
    m_bancos->setEnabled(cheque);
    m_numero->setEnabled(cheque);
}

void FormaDePagoZRV::setBanco(const QString &code)
{
    m_banco = code;
    showBank();
}

void FormaDePagoZRV::showBank()
{
    m_byCode = true;
    int found = -1;
    for (std::size_t i = 0; i < m_codes.size(); ++i) {
        // Both sides are trimmed, so m_banco "07 " finds the code " 07". An empty m_banco never
        // matches, not even an empty code.
        if (m_codes[i].trimmed() == m_banco.trimmed() && !m_banco.trimmed().isEmpty()) {
            found = int(i);
            break;
        }
    }
    // A code without an entry stays the property's value; the list just shows nothing.
    {
        // Keeps the list's signals, its Click among them, from reaching the handler above, which
        // would overwrite m_banco and emit Change.
        const QSignalBlocker block(m_bancos);
        m_bancos->setCurrentIndex(found);
    }
    m_byCode = false;
}

QString FormaDePagoZRV::numcheque() const
{
    return m_numero->Text();
}

void FormaDePagoZRV::setNumcheque(const QString &number)
{
    m_byCode = true;
    // The number box's Change handler sees m_byCode and emits nothing.
    m_numero->setText(number);
    m_byCode = false;
}

QString FormaDePagoZRV::importe() const
{
    return m_importe->Text();
}

void FormaDePagoZRV::setImporte(const QString &amount)
{
    // No m_byCode here: nothing is connected to the amount box's changes.
    m_importe->setText(amount);
}

void FormaDePagoZRV::setBancos(const std::vector<std::pair<QString, QString>> &banks)
{
    // After the rebuild, showBank selects m_banco again, so a code set before the banks were
    // loaded shows once they arrive.
    m_codes.clear();
    m_bancos->Clear();
    for (const auto &[code, name] : banks) {
        m_codes.push_back(code);
        // The list shows trimmed text, while m_codes keeps each code as given; showBank trims when
        // it compares.
        m_bancos->AddItem(code.trimmed() + QStringLiteral(" - ") + name.trimmed());
    }
    showBank();
}

int FormaDePagoZRV::bancoCount() const
{
    return int(m_codes.size());
}

} // namespace controls
