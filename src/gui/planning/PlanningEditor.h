#pragma once

#include "gui/widgets/RecordSave.h"
#include "gui/widgets/SheetDialog.h"

#include <QSize>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;

namespace kv {

class AppStore;
class BusyButton;
class CalendarPickerField;
class CurrencyPicker;
class DescriptionSection;
class MoneyField;

// The frame of the planning editors: a sheet of fixed size with the heading, a form, "Cancel" and
// "Add" (new record) or "Save" (existing record). The editor keeps a working copy and writes it
// once, from the primary action; Cancel, Escape and closing the window write nothing. A record gone
// by then (deleted elsewhere and merged in) is not written, and the sheet stays open saying so,
// naming the record by `noun`.
class PlanningEditor : public SheetDialog
{
    Q_OBJECT

public:
    PlanningEditor(const QString& heading, const QString& noun, bool isNew, const QSize& size,
                   QWidget* parent = nullptr);

    bool isNew() const { return m_isNew; }
    QFormLayout* form() const { return m_form; }

    enum class Sign
    {
        NonNegative,
        Signed
    };
    // A number field for an amount in the user's locale with two decimals; refuses anything that
    // is not a finite number. A signed field shows a stored amount below zero as it is.
    MoneyField* addMoneyRow(const QString& label, double value, const QString& objectName,
                            Sign sign = Sign::NonNegative);
    QLineEdit* addTextRow(const QString& label, const QString& text, const QString& objectName);
    // A caption of the form in the secondary colour, shown under the row before it.
    QLabel* addCaptionRow(const QString& objectName);

    // An amount in a currency of its own: the amount field (`amountName`, read as `label`) and the
    // currency picker ("currencyPicker") beside it, on one row titled `label`.
    struct MoneyInCurrency
    {
        MoneyField* amount;
        CurrencyPicker* currency;
    };
    MoneyInCurrency addMoneyInCurrencyRow(const QString& label, double value, const QString& currency,
                                          const QString& amountName);
    // The "Target date" switch ("targetDateToggle") and under it the date it sets, titled `dateLabel`.
    struct DateChoice
    {
        QCheckBox* toggle;
        CalendarPickerField* date;
    };
    DateChoice addTargetDateRows(bool on, const QString& dateLabel, const QDateTime& date, const QString& dateName);
    // The description with "Generate with AI"; Return in it starts a new line.
    DescriptionSection* addDescriptionRow(AppStore& store, const QString& text, const QString& placeholder);

protected:
    // The editor's write, run by the primary action when it is on: saveInto with the record.
    virtual void save() = 0;
    // Brings the form's rows, captions and primary action up to date with the editor's copy.
    virtual void refresh() = 0;
    // Applies a control's edit to the copy, then refreshes the form.
    template <typename Change>
    void edit(Change change)
    {
        change();
        refresh();
    }
    // Writes `record` into the document's `list` as one change of `part`, as new or over the stored
    // record with its id, and closes the sheet when it was written (saveRecord).
    template <typename Record>
    void saveInto(DocumentHost& document, DocumentChange::Part part, QList<Record> AppData::*list, const Record& record)
    {
        saveRecord(*this, document, part, list, record, m_isNew, m_noun);
    }

private:
    QString m_noun;
    bool m_isNew;
    QFormLayout* m_form;
};

// The description section of the wish and goal editors: the text, "Generate with AI" and, while no
// AI key is set, the hint where to add one. The request runs in the store; its answer replaces the
// text when it arrives, and is dropped when the editor is gone by then.
class DescriptionSection : public QWidget
{
    Q_OBJECT

public:
    DescriptionSection(AppStore& store, const QString& text, const QString& placeholder, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The record's name as typed decides whether the button is on.
    void setName(const QString& name);
    // Asks the store for a description of `name` (subject and extra as the editor gives them).
    void generate(const QString& subject, const QString& extra);

    QPlainTextEdit* editor() const { return m_edit; }

signals:
    void generateRequested();
    void textEdited();

private:
    void refresh();

    AppStore& m_store;
    QString m_name;
    QPlainTextEdit* m_edit;
    BusyButton* m_generate;
    QLabel* m_hint;
};

} // namespace kv
