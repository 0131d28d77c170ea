#pragma once

#include <QWidget>

namespace kv {

class CurrencyPicker;
class MoneyField;

// The editor's amount row: the amount field and, beside it, the currency picker, as wide as its
// longest entry so no currency name is cut. The amount gives way.
class AmountRow : public QWidget
{
    Q_OBJECT

public:
    AmountRow(double amount, const QString& currency, QWidget* parent = nullptr);

    MoneyField* amountField() const { return m_amount; }
    // Shows what the editor holds; only the user's edits emit the signals.
    void showAmount(double amount, const QString& currency);

signals:
    void amountEdited(double amount);
    void currencyPicked(const QString& code);

private:
    MoneyField* m_amount;
    CurrencyPicker* m_currency;
};

} // namespace kv
