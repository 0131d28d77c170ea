#include "gui/planning/goals/GoalEditorSheet.h"

#include "core/finance/PlanningFigures.h"
#include "core/model/Clock.h"
#include "core/model/RecordLists.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kv {

GoalEditorSheet::GoalEditorSheet(AppStore& store, SavingsGoal goal, bool isNew, QWidget* parent)
    : PlanningEditor(isNew ? QStringLiteral("Add Goal") : QStringLiteral("Edit Goal"), QStringLiteral("goal"), isNew,
                     QSize(420, 520), parent)
    , m_store(store)
    , m_goal(std::move(goal))
    , m_targetDate(dates::addMonths(Clock::now(), 6))
{
    setObjectName(QStringLiteral("goalEditor"));
    // On show: an empty currency becomes the base currency; a stored date turns the toggle on.
    if (m_goal.currency.isEmpty())
        m_goal.currency = store.data().settings.baseCurrency;
    if (m_goal.targetDate) {
        m_hasTarget = true;
        m_targetDate = *m_goal.targetDate;
    }

    m_name = addTextRow(QStringLiteral("Name"), m_goal.name, QStringLiteral("nameField"));

    auto* targetRow = new QWidget(body());
    auto* targetLayout = new QHBoxLayout(targetRow);
    targetLayout->setContentsMargins(0, 0, 0, 0);
    m_target = new MoneyField(targetRow);
    m_target->setObjectName(QStringLiteral("targetField"));
    m_target->setAccessibleName(QStringLiteral("Target amount"));
    m_target->setValue(m_goal.target);
    targetLayout->addWidget(m_target, 1);
    m_currency = new CurrencyPicker(QString(), m_goal.currency, targetRow);
    m_currency->setObjectName(QStringLiteral("currencyPicker"));
    m_currency->comboBox()->setAccessibleDescription(QStringLiteral("Currency"));
    m_currency->setFixedWidth(120);
    targetLayout->addWidget(m_currency);
    form()->addRow(QStringLiteral("Target amount"), targetRow);

    // Signed: the data file may hold an amount below zero, and the field shows what Save keeps.
    m_saved = addMoneyRow(QStringLiteral("Saved so far"), m_goal.saved, QStringLiteral("savedField"), Sign::Signed);

    m_targetToggle = new QCheckBox(QStringLiteral("Target date"), body());
    m_targetToggle->setObjectName(QStringLiteral("targetDateToggle"));
    m_targetToggle->setChecked(m_hasTarget);
    form()->addRow(m_targetToggle);
    m_reachBy = new CalendarPickerField(QStringLiteral("Reach by"), m_targetDate, body());
    m_reachBy->setObjectName(QStringLiteral("reachByField"));
    form()->addRow(m_reachBy);
    m_recurring = new QCheckBox(QStringLiteral("Recurring goal (restart after each target date)"), body());
    m_recurring->setObjectName(QStringLiteral("recurringToggle"));
    m_recurring->setChecked(m_goal.recurring);
    form()->addRow(m_recurring);

    m_suggestionRow = new QWidget(body());
    auto* suggestionLayout = new QHBoxLayout(m_suggestionRow);
    suggestionLayout->setContentsMargins(0, 0, 0, 0);
    suggestionLayout->setSpacing(Theme::spacing(Theme::Spacing::XS));
    auto* icon = new IconLabel(QStringLiteral("target"), 12, Theme::secondaryLabel(), m_suggestionRow);
    suggestionLayout->addWidget(icon);
    m_suggestion = Labels::caption(QString(), m_suggestionRow);
    m_suggestion->setObjectName(QStringLiteral("suggestion"));
    m_suggestion->setWordWrap(true);
    suggestionLayout->addWidget(m_suggestion, 1);
    form()->addRow(m_suggestionRow);

    m_description = new DescriptionSection(store, m_goal.desc, QStringLiteral("Describe this goal (optional)"), body());
    form()->addRow(m_description);
    claimReturn(m_description->editor());

    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_goal.name = text;
        refresh();
    });
    connect(m_target, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_goal.target = value;
        refresh();
    });
    connect(m_saved, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_goal.saved = value;
        refresh();
    });
    connect(m_currency, &CurrencyPicker::codeChanged, this, [this](const QString& code) {
        m_goal.currency = code;
        refresh();
    });
    connect(m_targetToggle, &QCheckBox::toggled, this, [this](bool on) {
        m_hasTarget = on;
        refresh();
    });
    connect(m_reachBy, &CalendarPickerField::dateChanged, this, &GoalEditorSheet::setReachBy);
    connect(m_recurring, &QCheckBox::toggled, this, [this](bool on) { m_goal.recurring = on; });
    connect(m_description, &DescriptionSection::textEdited, this, [this] { m_goal.desc = m_description->text(); });
    connect(m_description, &DescriptionSection::generateRequested, this, [this] {
        m_description->generate(QStringLiteral("a personal savings goal"),
                                QStringLiteral("Motivate briefly and stay practical."));
    });
    refresh();
}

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

void GoalEditorSheet::setReachBy(const QDateTime& date)
{
    m_targetDate = date;
    if (m_reachBy->date() != date)
        m_reachBy->setDate(date);
    refresh();
}

void GoalEditorSheet::refresh()
{
    form()->setRowVisible(m_reachBy, m_hasTarget);
    form()->setRowVisible(m_recurring, m_hasTarget);
    const std::optional<QString> suggestion =
        m_hasTarget ? planning::goalSuggestion(m_goal.target, m_goal.saved, m_goal.currency, m_targetDate)
                    : std::nullopt;
    m_suggestion->setText(suggestion.value_or(QString()));
    form()->setRowVisible(m_suggestionRow, suggestion.has_value());
    m_description->setName(m_goal.name);
    setPrimaryEnabled(!m_goal.name.isEmpty() && m_goal.target > 0);
}

RecordWrite GoalEditorSheet::confirm()
{
    SavingsGoal goal = m_goal;
    goal.desc = m_description->text();
    goal.targetDate = m_hasTarget ? std::optional<QDateTime>(m_targetDate) : std::nullopt;
    // A goal without a date has nothing to restart after.
    if (!m_hasTarget)
        goal.recurring = false;
    const bool isNew = this->isNew();
    return writeRecord(m_store, DocumentChange::Goals,
                       [&](AppData& data) { return storeRecord(data.goals, goal, isNew); });
}

} // namespace kv
