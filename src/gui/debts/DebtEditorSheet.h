#pragma once

#include "core/model/AppData.h"
#include "gui/debts/DebtDraft.h"
#include "gui/widgets/SheetDialog.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace kv {

class AppStore;
class CalendarPickerField;
class ContactField;
class CurrencyPicker;
class MoneyField;
class SegmentedControl;

// Adds a debt or edits one: direction, title, counterparty, principal and currency, an optional
// due date, an interest note and an optional hire-purchase plan with the count of payments that
// clear the principal. Works on a copy (a DebtDraft, which keeps the form's rules); "Add"/"Save"
// writes it once (an edit replaces the first
// stored debt with its id; when that debt is gone, nothing is written and the sheet stays open
// saying so).
class DebtEditorSheet : public SheetDialog
{
    Q_OBJECT

public:
    DebtEditorSheet(AppStore& store, Debt debt, bool isNew, QWidget* parent = nullptr);

    QString counterpartyLabel() const;

public slots:
    void save();

private:
    void addTypeRows(QFormLayout* form, QWidget* host);
    void addPrincipalRow(QFormLayout* form, QWidget* host);
    void addDueRows(QFormLayout* form, QWidget* host);
    void addPlanSection(QBoxLayout* column, QWidget* host);
    // The form's edits, as its controls make them, go into the draft.
    void connectEdits();
    template <typename Edit>
    void edit(Edit change)
    {
        change(m_draft);
        refresh();
    }
    void refresh();

    AppStore& m_store;
    DebtDraft m_draft;
    SegmentedControl* m_type;
    QLineEdit* m_title;
    ContactField* m_counterparty;
    MoneyField* m_principal;
    CurrencyPicker* m_currency;
    QCheckBox* m_dueToggle;
    CalendarPickerField* m_dueField;
    QLineEdit* m_note;
    QCheckBox* m_planToggle;
    QWidget* m_planRow;
    MoneyField* m_installment;
    QComboBox* m_frequency;
    QLabel* m_caption;
};

} // namespace kv
