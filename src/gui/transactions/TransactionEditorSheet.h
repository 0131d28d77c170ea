#pragma once

#include "core/ai/AIService.h"
#include "core/model/Transaction.h"
#include "gui/widgets/SheetDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kv {

class AppStore;
class CalendarPickerField;
class ContactField;
class CurrencyPicker;
class ImagePickerRow;
class LogoAssignSheet;
class MerchantLogo;
class MoneyField;
class ReceiptSection;
class SegmentedControl;

// The form in which one transaction is entered or changed. It works on its own copy and writes to
// the store only on Save (one add or one update); Cancel, Escape or closing drop the copy. A person
// typed for the first time becomes a contact at once, and the photo row copies its file at once.
class TransactionEditorSheet : public SheetDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 600;

    TransactionEditorSheet(AppStore& store, Transaction tx, bool isNew, QWidget* parent = nullptr);
    ~TransactionEditorSheet() override;

    // What the ledger's Add starts from: now, category "Other", amount 0, the base currency, expense.
    static Transaction newTransaction(const AppStore& store);

    const Transaction& transaction() const { return m_tx; }
    double splitTotal() const;
    bool canSave() const;
    // "Splits: $60.00 / $100.00"; red (warning) while the parts miss the amount by 0.01 or more.
    QString splitCaption() const;
    bool splitCaptionIsWarning() const;
    QStringList categories() const;
    QStringList subcats() const;
    QString baseCaption() const; // empty while the currency is the base currency

    // The form's edits, as its controls make them (each runs the change handlers).
    void setType(TxType type);
    void setPayee(const QString& payee);
    void setAmount(double amount);
    void setCurrency(const QString& code);
    void setCategory(const QString& category);
    void setSubcategory(const QString& subcategory);
    void setNote(const QString& note);
    void setUseSplits(bool on);
    void setSplitCategory(const QUuid& id, const QString& category);
    void setSplitAmount(const QUuid& id, double amount);
    QString companionInput() const;
    QString newTag() const;

    void autoRule();
    // A receipt reading fills the form: a payee, an amount above 0 and a date replace theirs; a note
    // fills only an empty note. Then the category rules run as for a typed payee.
    void fillFromReceipt(const AIService::ReceiptRead& read);
    // Opens the logo sheet for the trimmed payee; none while the payee is blank.
    LogoAssignSheet* openLogoSheet();
    void saveContactIfNeeded();
    void addCompanion();
    void removeCompanion(const QString& name);
    void addTag();
    void removeTag(const QString& tag);
    void addSplit();
    void removeSplit(const QUuid& id);

public slots:
    // Drops empty-switch splits, records an income's payer, adds or updates once, closes. An edited
    // transaction gone by then (deleted elsewhere and merged in) is not written: the sheet stays open
    // and says so.
    void save();

private:
    QWidget* buildForm();
    QWidget* buildSplitSection();
    QWidget* buildPeopleSection();
    QWidget* buildTagSection();
    void onCategoryChanged();
    void refresh();
    void refreshCategoryPickers();
    void refreshSplitRows();
    void refreshChips();
    void refreshButtons();
    bool matchesContact(const QString& name) const;
    void addManualContact(const QString& name);

    AppStore& m_store;
    Transaction m_tx;
    bool m_isNew;
    bool m_useSplits = false;
    bool m_refreshing = false;
    QList<QUuid> m_shownSplitIds;
    QStringList m_shownCompanions;
    QStringList m_shownTags;

    QFormLayout* m_form = nullptr;
    SegmentedControl* m_typeControl = nullptr;
    QToolButton* m_logoButton = nullptr;
    MerchantLogo* m_logo = nullptr;
    ContactField* m_payee = nullptr;
    MoneyField* m_amount = nullptr;
    CurrencyPicker* m_currency = nullptr;
    QLabel* m_baseCaption = nullptr;
    QComboBox* m_wallet = nullptr;
    QCheckBox* m_splitToggle = nullptr;
    QGroupBox* m_splitSection = nullptr;
    QVBoxLayout* m_splitRows = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_subcategory = nullptr;
    CalendarPickerField* m_date = nullptr;
    QLineEdit* m_note = nullptr;
    QCheckBox* m_cleared = nullptr;
    QHBoxLayout* m_companionChips = nullptr;
    QWidget* m_companionChipRow = nullptr;
    ContactField* m_companionField = nullptr;
    QPushButton* m_addPerson = nullptr;
    QHBoxLayout* m_tagChips = nullptr;
    QWidget* m_tagChipRow = nullptr;
    QLineEdit* m_tagField = nullptr;
    QPushButton* m_addTag = nullptr;
    ImagePickerRow* m_photo = nullptr;
    ReceiptSection* m_receipt = nullptr;
    QLabel* m_splitCaption = nullptr;
};

} // namespace kv
