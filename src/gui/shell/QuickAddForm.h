#pragma once

#include "core/model/Transaction.h"
#include "gui/widgets/MoneyField.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class AppStore;
class FiguresWait;
class LedgerFigures;
class SegmentedControl;

// The quick-add form of the tray popup and of the File menu's Quick Add window (the AI quick add
// of the ledger is QuickAddSheet): an expense or income in the base currency, category rules
// applied, then added to the store. Shows the net worth underneath.
class QuickAddForm : public QWidget
{
    Q_OBJECT

public:
    // Runs `action` after `ms` milliseconds; the default is a single-shot timer bound to the form.
    using Scheduler = std::function<void(int ms, std::function<void()> action)>;
    static constexpr int kAddedNoteMs = 1500;

    // The net worth it shows comes from `figures`, the cache every page reads, where the window
    // hands it one: it follows each change the store makes while the form is open, and a pass over
    // every transaction per change would grow with the ledger. Without one, from the document.
    QuickAddForm(AppStore& store, LedgerFigures& figures, QWidget* parent = nullptr);
    explicit QuickAddForm(AppStore& store, QWidget* parent = nullptr);
    ~QuickAddForm() override;

    void setSchedulerForTesting(Scheduler scheduler) { m_scheduler = std::move(scheduler); }
    // While this answers true the form adds nothing (the application is locked).
    void setLockedCheck(std::function<bool()> locked) { m_locked = std::move(locked); }

    void setType(TxType type);
    void setAmount(double amount);
    void setPayee(const QString& payee);
    void setCategory(const QString& category);

    MoneyField* amountField() const { return m_amount; }

    // The category lists' first entry, or "Other" when the list is empty.
    void resetCategoryToDefault();

public slots:
    void add();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList categoriesForType() const;
    void rebuildCategories();
    void refreshStoreTexts();
    void updateAddEnabled();
    void setSaved(bool saved);

    AppStore& m_store;
    LedgerFigures* m_figures = nullptr;
    std::unique_ptr<FiguresWait> m_figuresWait; // with m_figures
    TxType m_type = TxType::Expense;
    QString m_category = QStringLiteral("Other");
    bool m_storeTextsStale = true;
    Scheduler m_scheduler;
    std::function<bool()> m_locked;

    SegmentedControl* m_typeControl;
    MoneyField* m_amount;
    QLineEdit* m_payee;
    QComboBox* m_categoryPicker;
    QWidget* m_addedNote;
    QPushButton* m_add;
    QLabel* m_netWorth;
};

} // namespace kv
