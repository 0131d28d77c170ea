/*
 * Builds the common frame of the planning editors and the description section that can generate
 * text with AI. The PlanningEditor constructor sets up a fixed-size sheet whose form sits in a
 * scrolling holder, and connects Cancel to reject and the primary button to the subclass's save.
 * Each add*Row helper creates controls parented to the sheet body, gives them object and
 * accessible names, appends one form row and returns the controls for the subclass to connect and
 * read. DescriptionSection keeps its Generate button in step with the store's AI busy flag, the
 * presence of an AI key and the record's name, and writes a generated answer back into its text
 * area.
 */
#include "gui/planning/PlanningEditor.h"

#include "core/store/AIOperations.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/widgets/BoundedTextArea.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {

// The currency picker beside an amount, one width in every planning editor.
constexpr int kCurrencyWidth = 120;

} // namespace

// The primary button reads "Add" for a new record and "Save" for an existing one; m_form has no
// parent until it is put into the holder's layout below.
PlanningEditor::PlanningEditor(const QString& heading, const QString& noun, bool isNew, const QSize& size,
                               QWidget* parent)
    : SheetDialog(heading, isNew ? QStringLiteral("Add") : QStringLiteral("Save"), parent)
    , m_noun(noun)
    , m_isNew(isNew)
    , m_form(new QFormLayout)
{
    // The size is fixed, so a growing form is handled by the scrolling body, not by resizing the
    // sheet.
    setFixedSize(size);
    cancelButton()->setObjectName(QStringLiteral("cancelButton"));
    primaryButton()->setObjectName(QStringLiteral("saveButton"));
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The form scrolls inside the sheet's fixed size when it grows (a long description, a larger font).
    auto* holder = new QWidget(body());
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addLayout(m_form);
    // The stretch keeps the rows at the top when the form is shorter than the visible area.
    holderLayout->addStretch(1);
    addScrollingBody(holder, QStringLiteral("editorScroll"));
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    // save runs only while isPrimaryEnabled() holds at the moment of the click.
    connect(primaryButton(), &QPushButton::clicked, this, [this] {
        if (isPrimaryEnabled())
            save();
    });
}

MoneyField* PlanningEditor::addMoneyRow(const QString& label, double value, const QString& objectName, Sign sign)
{
    auto* field = new MoneyField(body());
    // The sign is set before the value, so a signed field takes a stored amount below zero as it
    // is.
    field->setSigned(sign == Sign::Signed);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setValue(value);
    m_form->addRow(label, field);
    return field;
}

QLineEdit* PlanningEditor::addTextRow(const QString& label, const QString& text, const QString& objectName)
{
    auto* field = TextFields::line(text, body());
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    m_form->addRow(label, field);
    return field;
}

// The empty label puts the caption in the field column under the row before it; the caption starts
// empty for the caller to fill.
QLabel* PlanningEditor::addCaptionRow(const QString& objectName)
{
    QLabel* caption = Labels::caption(QString(), body());
    caption->setObjectName(objectName);
    caption->setWordWrap(true);
    m_form->addRow(QString(), caption);
    return caption;
}

PlanningEditor::MoneyInCurrency PlanningEditor::addMoneyInCurrencyRow(const QString& label, double value,
                                                                      const QString& currency,
                                                                      const QString& amountName)
{
    auto* row = new QWidget(body());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* amount = new MoneyField(row);
    amount->setObjectName(amountName);
    amount->setAccessibleName(label);
    amount->setValue(value);
    // Stretch 1 on the amount and a fixed width on the picker give the amount all remaining width.
    layout->addWidget(amount, 1);
    auto* picker = new CurrencyPicker(QString(), currency, row);
    // Every picker this helper makes gets the same object name, whatever the amount's name.
    picker->setObjectName(QStringLiteral("currencyPicker"));
    // The picker is built with an empty label, so the accessible description is what names it as
    // the currency.
    picker->comboBox()->setAccessibleDescription(QStringLiteral("Currency"));
    picker->setFixedWidth(kCurrencyWidth);
    layout->addWidget(picker);
    m_form->addRow(label, row);
    return {amount, picker};
}

// Only builds the two rows; linking the toggle to the date field is left to the caller.
PlanningEditor::DateChoice PlanningEditor::addTargetDateRows(bool on, const QString& dateLabel, const QDateTime& date,
                                                             const QString& dateName)
{
    auto* toggle = new QCheckBox(QStringLiteral("Target date"), body());
    toggle->setObjectName(QStringLiteral("targetDateToggle"));
    toggle->setChecked(on);
    m_form->addRow(toggle);
    auto* field = new CalendarPickerField(dateLabel, date, body());
    field->setObjectName(dateName);
    m_form->addRow(field);
    return {toggle, field};
}

DescriptionSection* PlanningEditor::addDescriptionRow(AppStore& store, const QString& text, const QString& placeholder)
{
    auto* section = new DescriptionSection(store, text, placeholder, body());
    m_form->addRow(section);
    // claimReturn on the text area lets Return start a new line there instead of triggering the
    // sheet's primary action.
    claimReturn(section->editor());
    return section;
}

DescriptionSection::DescriptionSection(AppStore& store, const QString& text, const QString& placeholder,
                                       QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_edit(new BoundedTextArea(text, this))
    , m_generate(new BusyButton(icons::icon(QStringLiteral("sparkles")), QStringLiteral("Generate with AI"), this))
    , m_hint(Labels::secondary(QStringLiteral("Add an AI key in Settings to generate descriptions."),
                               Theme::TextStyle::Caption2, this))
{
    setObjectName(QStringLiteral("descriptionSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::spacing(Theme::Spacing::XS));
    column->addWidget(Labels::heading(QStringLiteral("Description"), this));

    m_edit->setObjectName(QStringLiteral("descriptionField"));
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(QStringLiteral("Description"));
    m_edit->setTabChangesFocus(true);
    // Two to five lines.
    const int line = m_edit->fontMetrics().lineSpacing();
    // Two lines minimum and five maximum, plus 12 pixels for the frame: with a line spacing of 16
    // that is 44 to 92 pixels.
    m_edit->setMinimumHeight(line * 2 + 12);
    m_edit->setMaximumHeight(line * 5 + 12);
    column->addWidget(m_edit);

    m_generate->setObjectName(QStringLiteral("generateDescription"));
    // Without this, the button could become the dialog's default on focus and Return would press
    // it.
    m_generate->setAutoDefault(false);
    column->addWidget(m_generate, 0, Qt::AlignLeft);
    m_hint->setObjectName(QStringLiteral("aiKeyHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    // The button only signals; the editor supplies subject and extra and then calls generate.
    connect(m_generate, &QPushButton::clicked, this, &DescriptionSection::generateRequested);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &DescriptionSection::textEdited);
    // Both signals lead to refresh, which re-reads the busy flag and the key state each time.
    connect(&store.ai(), &AIOperations::describeBusyChanged, this, &DescriptionSection::refresh);
    connect(&store, &AppStore::documentChanged, this, &DescriptionSection::refresh);
    refresh();
}

QString DescriptionSection::text() const
{
    return m_edit->toPlainText();
}

void DescriptionSection::setText(const QString& text)
{
    m_edit->setPlainText(text);
}

void DescriptionSection::setName(const QString& name)
{
    m_name = name;
    refresh();
}

void DescriptionSection::generate(const QString& subject, const QString& extra)
{
    // The answer goes to this section only while it exists: a closed editor drops it.
    m_store.ai().generateDescription(m_name, subject, extra, this, [this](Result<QString> text) {
        if (text)
            setText(text.value());
    });
}

void DescriptionSection::refresh()
{
    const bool busy = m_store.ai().describeBusy();
    const bool anyKey = m_store.secrets().anyAIKey();
    m_generate->setBusy(busy);
    // All three must hold: with a key set and no request running, an empty name still keeps the
    // button off. The hint shows only while no key is set.
    m_generate->setEnabled(!busy && !m_name.isEmpty() && anyKey);
    m_hint->setVisible(!anyKey);
}

} // namespace kv
