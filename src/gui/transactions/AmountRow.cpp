/*
 * Sets an amount field and a currency picker side by side and forwards the user's edits as
 * amountEdited and currencyPicked. showAmount writes the editor's values back into both widgets
 * without emitting those signals.
 */
#include "gui/transactions/AmountRow.h"

#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/MoneyField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace kv {

AmountRow::AmountRow(double amount, const QString& currency, QWidget* parent)
    : QWidget(parent)
    , m_amount(new MoneyField(this))
    , m_currency(new CurrencyPicker(QString(), currency, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    m_amount->setValue(amount);
    // Stretch 1 gives the amount field the spare width, so the picker keeps its own size.
    row->addWidget(m_amount, 1);
    m_currency->setObjectName(QStringLiteral("currencyField"));
    m_currency->comboBox()->setAccessibleName(QStringLiteral("Currency"));
    m_currency->comboBox()->setAccessibleDescription(QStringLiteral("Currency"));
    row->addWidget(m_currency);
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, &AmountRow::amountEdited);
    connect(m_currency, &CurrencyPicker::codeChanged, this, &AmountRow::currencyPicked);
}

void AmountRow::showAmount(double amount, const QString& currency)
{
    // An unchanged value is left as it is, and the blocker keeps the write from emitting
    // valueChanged. Only the user's typing reaches amountEdited.
    if (m_amount->value() != amount) {
        const QSignalBlocker shown(m_amount);
        m_amount->setValue(amount);
    }
    // Same for the currency: a picker already on the code is not touched.
    if (m_currency->code() != currency) {
        const QSignalBlocker shown(m_currency);
        m_currency->setCode(currency);
    }
}

} // namespace kv
