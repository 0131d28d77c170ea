#include "gui/settings/AutomationSection.h"

#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "gui/widgets/DecimalField.h"
#include "gui/widgets/FormRow.h"
#include "gui/widgets/Labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kStepWidth = 70;

} // namespace

AutomationSection::AutomationSection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Automation"), parent)
    , m_toggle(new QCheckBox(QStringLiteral("Round up purchases into a goal"), this))
    , m_details(new QWidget(this))
    , m_step(new DecimalField(m_details))
    , m_symbol(Labels::body(QString(), m_details))
    , m_goal(new QComboBox(m_details))
{
    setObjectName(QStringLiteral("automationSection"));
    m_toggle->setObjectName(QStringLiteral("roundUpToggle"));
    addRow(m_toggle);

    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    auto* stepRow = new QHBoxLayout;
    auto* stepLabel = Labels::body(QStringLiteral("Round up to nearest"), m_details);
    stepLabel->setBuddy(m_step);
    stepRow->addWidget(stepLabel);
    m_step->setObjectName(QStringLiteral("roundUpStep"));
    m_step->setAccessibleName(QStringLiteral("Round up to nearest"));
    m_step->setFixedWidth(kStepWidth);
    m_step->setKeyboardTracking(false);
    stepRow->addWidget(m_step);
    m_symbol->setObjectName(QStringLiteral("roundUpSymbol"));
    stepRow->addWidget(m_symbol);
    stepRow->addStretch(1);
    details->addLayout(stepRow);

    m_goal->setObjectName(QStringLiteral("roundUpGoal"));
    m_goal->setAccessibleName(QStringLiteral("Sweep into goal"));
    m_goal->setAccessibleDescription(QStringLiteral("Sweep into goal"));
    auto* goalHolder = new QWidget(m_details);
    captionedRow(goalHolder, QStringLiteral("Sweep into goal"), m_goal)->addWidget(m_goal);
    details->addWidget(goalHolder);
    addRow(m_details);

    addCaption(QStringLiteral("When you add an expense, the spare change up to the nearest amount is added to your "
                              "chosen goal. A monthly AI report is also generated automatically at the start of "
                              "each month."));

    connect(m_toggle, &QCheckBox::toggled, this,
            [this](bool on) { editSettings([on](AppSettings& s) { s.roundUpEnabled = on; }); });
    // Only numbers the field could read arrive here; anything else leaves the stored step alone.
    connect(m_step, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { editSettings([value](AppSettings& s) { s.roundUpTo = value; }); });
    connect(m_goal, &QComboBox::activated, this, [this](int index) {
        const QUuid id = m_goal->itemData(index).toUuid();
        editSettings(
            [&id](AppSettings& s) { s.roundUpGoalID = id.isNull() ? std::nullopt : std::optional<QUuid>(id); });
    });
    // The round-up picker lists the goals.
    startRefreshing(DocumentChange::Settings | DocumentChange::Goals);
}

void AutomationSection::refresh()
{
    const AppSettings& s = m_store.data().settings;
    {
        const QSignalBlocker block(m_toggle);
        m_toggle->setChecked(s.roundUpEnabled);
    }
    m_details->setVisible(s.roundUpEnabled);
    if (m_step->value() != s.roundUpTo && !m_step->hasFocus()) {
        const QSignalBlocker block(m_step);
        m_step->setValue(s.roundUpTo);
    }
    m_symbol->setText(Currencies::symbol(s.baseCurrency));
    refreshGoals();
}

void AutomationSection::refreshGoals()
{
    const QSignalBlocker block(m_goal);
    const AppData& data = m_store.data();
    m_goal->clear();
    m_goal->addItem(QStringLiteral("Select\u2026"), QUuid());
    for (const SavingsGoal& goal : data.goals)
        m_goal->addItem(goal.name, goal.id);
    const std::optional<QUuid>& chosen = data.settings.roundUpGoalID;
    // A goal that no longer exists matches no entry.
    m_goal->setCurrentIndex(chosen ? m_goal->findData(*chosen) : 0);
}

} // namespace kv
