#pragma once

#include "core/model/Transaction.h"
#include "gui/transactions/TransactionDraft.h"
#include "gui/widgets/SheetDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace kv {

class AmountRow;
class AppStore;
class CalendarPickerField;
class CategoryPickers;
class ImagePickerRow;
class LogoAssignSheet;
class PayeeRow;
class PeopleSection;
class ReceiptSection;
class SegmentedControl;
class SplitSection;
class TagSection;

// The form in which one transaction is entered or changed. It works on its own copy (a
// TransactionDraft, which keeps the form's rules) and writes to the store only on Save (one add or
// one update); Cancel, Escape or closing drop the copy. A person typed for the first time becomes a
// contact at once, and the photo row copies its file at once. Its sections are parts of their own:
// the payee row, the splits, the people, the tags and the receipt.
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

    const Transaction& transaction() const { return m_draft.transaction(); }
    double splitTotal() const { return m_draft.splitTotal(); }
    bool canSave() const { return m_draft.canSave(); }
    bool splitCaptionIsWarning() const { return m_draft.splitCaptionIsWarning(); }
    QStringList categories() const { return m_draft.categories(); }
    QString companionInput() const;
    QString newTag() const;

    // Opens the logo sheet for the trimmed payee; none while the payee is blank.
    LogoAssignSheet* openLogoSheet();

public slots:
    // Drops empty-switch splits, records an income's payer, adds or updates once, closes. An edited
    // transaction gone by then (deleted elsewhere and merged in) is not written: the sheet stays open
    // and says so.
    void save();

private:
    // The form's edits, as its controls make them: each runs the form's rules and shows the result.
    void setType(TxType type)
    {
        edit([&](TransactionDraft& d) { d.setType(type); });
    }
    void setPayee(const QString& payee)
    {
        edit([&](TransactionDraft& d) { d.setPayee(payee); });
    }
    void setAmount(double amount)
    {
        edit([&](TransactionDraft& d) { d.setAmount(amount); });
    }
    void setCurrency(const QString& code)
    {
        edit([&](TransactionDraft& d) { d.setCurrency(code); });
    }
    void setNote(const QString& note) { m_draft.setNote(note); }
    void setUseSplits(bool on)
    {
        edit([&](TransactionDraft& d) { d.setUseSplits(on); });
    }
    void setSplitAmount(const QUuid& id, double amount)
    {
        edit([&](TransactionDraft& d) { d.setSplitAmount(id, amount); });
    }
    void addSplit()
    {
        edit([](TransactionDraft& d) { d.addSplit(); });
    }
    void removeSplit(const QUuid& id)
    {
        edit([&](TransactionDraft& d) { d.removeSplit(id); });
    }
    // Adds the typed person; one named for the first time becomes a contact at once.
    void addCompanion();
    void removeCompanion(const QString& name)
    {
        edit([&](TransactionDraft& d) { d.removeCompanion(name); });
    }
    void addTag();
    void removeTag(const QString& tag)
    {
        edit([&](TransactionDraft& d) { d.removeTag(tag); });
    }

    QWidget* buildForm();
    void addTypeRow(QWidget* form);
    void addAmountRows(QWidget* form);
    void addWalletRow(QWidget* form);
    void addSplitRows(QWidget* form);
    void addCategoryRows(QWidget* form);
    void addDetailRows(QWidget* form);
    void addPeopleAndTags(QWidget* form);
    void addFileRows(QWidget* form);
    // A receipt reading fills the form (see TransactionDraft::fillFromReceipt).
    void fillFromReceipt(const AIService::ReceiptRead& read);
    template <typename Edit>
    void edit(Edit change)
    {
        change(m_draft);
        refresh();
    }
    void refresh();
    void refreshFooter();
    // An income's payer becomes a contact with the transaction that names them.
    void saveContactIfNeeded();

    AppStore& m_store;
    TransactionDraft m_draft;
    bool m_refreshing = false;

    QFormLayout* m_form = nullptr;
    SegmentedControl* m_typeControl = nullptr;
    PayeeRow* m_payee = nullptr;
    AmountRow* m_amount = nullptr;
    QLabel* m_baseCaption = nullptr;
    QComboBox* m_wallet = nullptr;
    QCheckBox* m_splitToggle = nullptr;
    SplitSection* m_splits = nullptr;
    CategoryPickers* m_categories = nullptr;
    CalendarPickerField* m_date = nullptr;
    QLineEdit* m_note = nullptr;
    PeopleSection* m_people = nullptr;
    TagSection* m_tags = nullptr;
    ImagePickerRow* m_photo = nullptr;
    ReceiptSection* m_receipt = nullptr;
    QLabel* m_splitCaption = nullptr;
};

} // namespace kv
