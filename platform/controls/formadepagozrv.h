#pragma once
// The family's payment-data control: how the amount to pay is paid (cash or cheque), the
// bank and number of a cheque, and the amount. Read and written through four texts:
// formapago "E" cash, "C" cheque, "X" nothing chosen; banco the bank's code ("" when none);
// numcheque as typed; importe as given.

#include <QFrame>

#include <utility>
#include <vector>

namespace dao {
class Database;
}

namespace controls {

class Combo;
class OptionButton;
class TextBox;

class FormaDePagoZRV : public QFrame {
    Q_OBJECT
public:
    explicit FormaDePagoZRV(QWidget *parent = nullptr);

    QString formapago() const;
    void setFormapago(const QString &kind);
    QString banco() const { return m_banco; }
    void setBanco(const QString &code);
    QString numcheque() const;
    void setNumcheque(const QString &number);
    QString importe() const;
    void setImporte(const QString &amount);

    // The banks offered: code and name, in the order given.
    void setBancos(const std::vector<std::pair<QString, QString>> &banks);
    // Reads the banks from the reference table (PARAM 004), without the placeholder "00".
    void CargaBancos(dao::Database &db);
    int bancoCount() const;

    // The parts, for the screens' tests.
    OptionButton *optCheque() const { return m_cheque; }
    Combo *cboBanco() const { return m_bancos; }
    TextBox *txtCheque() const { return m_numero; }

signals:
    // The user changed the kind, the bank or the cheque number.
    void Change();

private:
    void followKind();
    void showBank();

    OptionButton *m_efectivo;
    OptionButton *m_cheque;
    Combo *m_bancos;
    TextBox *m_numero;
    TextBox *m_importe;
    std::vector<QString> m_codes;
    QString m_banco;
    bool m_byCode = false;
};

} // namespace controls
