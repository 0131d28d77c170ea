#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/SheetDialog.h"

#include <QUuid>

class QPushButton;

namespace kv {

class AppStore;
class CalendarPickerField;
class MoneyField;

// Changes one payment's amount and date, or deletes it. Both re-open the debt when more than a
// cent then remains (and never settle it). The note is kept as it is. Nothing reaches the ledger.
class DebtPaymentEditSheet : public SheetDialog
{
    Q_OBJECT

public:
    DebtPaymentEditSheet(AppStore& store, const QUuid& debtId, DebtPayment payment, QWidget* parent = nullptr);

public slots:
    void save();
    void deletePayment();

private:
    AppStore& m_store;
    QUuid m_debtId;
    DebtPayment m_payment;
    MoneyField* m_amount;
    CalendarPickerField* m_date;
    QPushButton* m_delete;
};

} // namespace kv
