/*
 * Builds the goal form, routes each control's edits into a GoalDraft and mirrors the draft back
 * into the form. The draft is the only state the controls write to: refresh() reads it to show or
 * hide the date rows and the suggestion and to enable the primary button, and save() hands its
 * toSave() result to saveInto. The rows must exist before connectEdits() wires them, and refresh()
 * runs last so the first view already matches the goal.
 */
#include "gui/planning/goals/GoalEditorSheet.h"

#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace kv {

GoalEditorSheet::GoalEditorSheet(AppStore& store, SavingsGoal goal, bool isNew, QWidget* parent)
    : PlanningEditor(isNew ? QStringLiteral("Add Goal") : QStringLiteral("Edit Goal"), QStringLiteral("goal"), isNew,
                     QSize(420, 520), parent)
    , m_store(store)
    , m_draft(std::move(goal), store.data().settings.baseCurrency, dates::addMonths(Clock::now(), 6))
{
    setObjectName(QStringLiteral("goalEditor"));
    addAmountRows();
    addDateRows();
    m_description = addDescriptionRow(store, m_draft.goal().desc, QStringLiteral("Describe this goal (optional)"));

    // Wiring comes after every row exists, so no signal can reach a null control; the closing
    // refresh sets the initial visibility and button state.
    connectEdits();
    refresh();
}

void GoalEditorSheet::addAmountRows()
{
    const SavingsGoal& goal = m_draft.goal();
    m_name = addTextRow(QStringLiteral("Name"), goal.name, QStringLiteral("nameField"));
    const MoneyInCurrency target = addMoneyInCurrencyRow(QStringLiteral("Target amount"), goal.target, goal.currency,
                                                         QStringLiteral("targetField"));
    m_target = target.amount;
    m_currency = target.currency;
    // Signed: the data file may hold an amount below zero, and the field shows what Save keeps.
    m_saved = addMoneyRow(QStringLiteral("Saved so far"), goal.saved, QStringLiteral("savedField"), Sign::Signed);
}

void GoalEditorSheet::addDateRows()
{
    const DateChoice date = addTargetDateRows(m_draft.targetDate().isOn(), QStringLiteral("Reach by"),
                                              m_draft.targetDate().date(), QStringLiteral("reachByField"));
    m_targetToggle = date.toggle;
    m_reachBy = date.date;
    m_recurring = new QCheckBox(QStringLiteral("Recurring goal (restart after each target date)"), body());
    m_recurring->setObjectName(QStringLiteral("recurringToggle"));
    m_recurring->setChecked(m_draft.goal().recurring);
    form()->addRow(m_recurring);

    // The icon and caption share one container widget, so a single setRowVisible call hides both
    // when there is no suggestion.
    m_suggestionRow = new QWidget(body());
    auto* suggestionLayout = new QHBoxLayout(m_suggestionRow);
    suggestionLayout->setContentsMargins(0, 0, 0, 0);
    suggestionLayout->setSpacing(Theme::spacing(Theme::Spacing::XS));
    suggestionLayout->addWidget(new IconLabel(QStringLiteral("target"), 12, Theme::secondaryLabel(), m_suggestionRow));
    m_suggestion = Labels::caption(QString(), m_suggestionRow);
    m_suggestion->setObjectName(QStringLiteral("suggestion"));
    m_suggestion->setWordWrap(true);
    suggestionLayout->addWidget(m_suggestion, 1);
    form()->addRow(m_suggestionRow);
}

// Every control whose value refresh() reads goes through edit(). The recurring flag and the
// description, which refresh() never reads, write to the draft directly.
void GoalEditorSheet::connectEdits()
{
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString& text) { edit([&] { m_draft.setName(text); }); });
    connect(m_target, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { edit([&] { m_draft.setTarget(value); }); });
    connect(m_saved, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { edit([&] { m_draft.setSaved(value); }); });
    connect(m_currency, &CurrencyPicker::codeChanged, this,
            [this](const QString& code) { edit([&] { m_draft.setCurrency(code); }); });
    connect(m_targetToggle, &QCheckBox::toggled, this,
            [this](bool on) { edit([&] { m_draft.setHasTargetDate(on); }); });
    connect(m_reachBy, &CalendarPickerField::dateChanged, this, &GoalEditorSheet::setReachBy);
    connect(m_recurring, &QCheckBox::toggled, this, [this](bool on) { m_draft.setRecurring(on); });
    connect(m_description, &DescriptionSection::textEdited, this,
            [this] { m_draft.setDescription(m_description->text()); });
    connect(m_description, &DescriptionSection::generateRequested, this, [this] {
        m_description->generate(QStringLiteral("a personal savings goal"),
                                QStringLiteral("Motivate briefly and stay practical."));
    });
}

// A target of 0 keeps Save off until an amount above 0 is entered. USD is not empty, so the draft
// keeps it rather than taking the base currency.
SavingsGoal GoalEditorSheet::newGoal()
{
    SavingsGoal g;
    g.id = QUuid::createUuid();
    g.name = QStringLiteral("Emergency Fund");
    g.target = 0;
    g.saved = 0;
    g.currency = QStringLiteral("USD");
    g.targetDate.reset();
    g.recurring = false;
    g.desc.clear();
    return g;
}

// Reached from the picker's own dateChanged or from outside. The comparison skips setting the
// picker to the date it already shows, and otherwise brings it in line with the draft.
void GoalEditorSheet::setReachBy(const QDateTime& date)
{
    m_draft.setTargetDate(date);
    if (m_reachBy->date() != date)
        m_reachBy->setDate(date);
    refresh();
}

void GoalEditorSheet::refresh()
{
    const bool hasDate = m_draft.targetDate().isOn();
    // While the switch is off, the date and recurring rows are hidden, but the draft still holds
    // their values in case the switch is turned on again.
    form()->setRowVisible(m_reachBy, hasDate);
    form()->setRowVisible(m_recurring, hasDate);
    const std::optional<QString> suggestion = m_draft.suggestion();
    m_suggestion->setText(suggestion.value_or(QString()));
    // For example, with the switch on and months still left, the caption shows a line such as
    // "Save $100.00/mo for 10 months to hit this."; with no suggestion, the whole row disappears.
    form()->setRowVisible(m_suggestionRow, suggestion.has_value());
    m_description->setName(m_draft.goal().name);
    setPrimaryEnabled(m_draft.canSave());
}

void GoalEditorSheet::save()
{
    // Takes the section's text as it stands at Save, not only what its textEdited signals
    // delivered.
    m_draft.setDescription(m_description->text());
    saveInto(m_store, DocumentChange::Goals, &AppData::goals, m_draft.toSave());
}

} // namespace kv
