#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/SheetDialog.h"

#include <QDateTime>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace kv {

class AppStore;
class LedgerFigures;
class CalendarPickerField;
class MoneyField;

// Records one payment on a debt: appends it to the stored debt, settles the debt once no more than
// a cent remains and, unless turned off, adds the matching income or expense to the ledger through
// the store (tagged "debt"). A debt deleted while the sheet was open gets nothing, and neither
// does the ledger.
class PaymentSheet : public SheetDialog
{
    Q_OBJECT

public:
    PaymentSheet(AppStore& store, Debt debt, QWidget* parent = nullptr);
    // The wallets' balances in the picker come from `figures` where given, the cache every page
    // reads: worked out from the document they are a pass over every transaction.
    PaymentSheet(AppStore& store, Debt debt, LedgerFigures* figures, QWidget* parent = nullptr);

    // The wallet entry's text: name, " · ", its balance (in its own currency).
    static QString walletEntryText(const Account& account, double balance);

public slots:
    void record();

private:
    void addRemainingRow(QFormLayout* form, QWidget* host);
    void addPaymentRows(QFormLayout* form, QWidget* host);
    // The wallet switch, picker and footer; none while every wallet is archived.
    void addWalletSection(QBoxLayout* column, QWidget* host);
    QHBoxLayout* walletPickerRow(bool owe);
    // The form's edits, as its controls make them, go into the sheet's copy.
    void connectEdits();
    void refresh();

    AppStore& m_store;
    LedgerFigures* m_figures;
    Debt m_debt;
    double m_amount = 0;
    QDateTime m_date;
    std::optional<QUuid> m_accountID;
    bool m_recordAsTransaction = true;
    QList<QUuid> m_walletIds; // index for index with the picker's entries after "Select wallet…"
    QLabel* m_remaining;
    MoneyField* m_amountField;
    CalendarPickerField* m_dateField;
    QLineEdit* m_note;
    QWidget* m_walletSection = nullptr;
    QCheckBox* m_toggle = nullptr;
    QLabel* m_pickerLabel = nullptr;
    QComboBox* m_wallet = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace kv
