#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/SheetDialog.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace kv {

class AppStore;
class CurrencyPicker;
class MerchantLogo;
class MoneyField;

// Adds a wallet or changes or archives a stored one. It edits a copy; "Add" appends it, "Save"
// replaces the first stored wallet with its id, "Archive" sets only the stored wallet's archived
// flag and drops the edits, Cancel and Escape write nothing. When the wallet is gone by then
// (deleted elsewhere and merged in), Save and Archive write nothing and the sheet stays open saying
// so. The logo sheet it opens stores the logo at once, whatever is pressed here afterwards.
class WalletEditorSheet : public SheetDialog
{
    Q_OBJECT

public:
    WalletEditorSheet(AppStore& store, const Account& account, bool isNew, QWidget* parent = nullptr);

    static constexpr int kWidth = 440;
    static constexpr int kHeight = 520;

    const Account& account() const { return m_account; }

    // The logo sheet's title for the name as typed.
    QString logoSheetTitle() const;
    SheetDialog* openLogoSheet();

private:
    void addNameRows();
    void addMoneyRows();
    void addLogoRow();
    void addArchiveButton();
    // The form's edits, as its controls make them, go into the copy.
    void connectEdits();
    void save();
    void archive();
    void setType(AccountType type);
    void refresh();

    AppStore& m_store;
    Account m_account;
    bool m_isNew;
    QFormLayout* m_form;
    QLineEdit* m_name;
    QComboBox* m_type;
    CurrencyPicker* m_currency;
    QLabel* m_balanceLabel;
    MoneyField* m_balance;
    QLabel* m_limitLabel;
    MoneyField* m_limit;
    QCheckBox* m_netWorth;
    QLineEdit* m_note;
    QWidget* m_logoSlot;
    MerchantLogo* m_logo = nullptr;
    QPushButton* m_logoButton;
    QPushButton* m_archive = nullptr;
};

} // namespace kv
