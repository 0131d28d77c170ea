#pragma once

#include "core/store/RecordWrite.h"
#include "gui/widgets/SheetDialog.h"

#include <QSize>

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;

namespace kv {

class AppStore;
class BusyButton;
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

protected:
    // The editor's write, run by the primary action; the sheet closes when it was written.
    virtual RecordWrite confirm() = 0;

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
