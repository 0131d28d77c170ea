#include "gui/settings/RuleRow.h"

#include "core/finance/SettingsEdits.h"
#include "core/model/Catalogues.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace kv {

namespace {

// The least room the category keeps beside a long text: its symbol and its first letters.
constexpr int kTargetLeastWidth = 110;

// What a rule sets: its category, and its subcategory when it has one (rules can arrive with one
// from other writers of the data file, and it lands on every transaction the rule matches).
QString ruleTarget(const CategoryRule& rule, const QString& category)
{
    return rule.subcategory.isEmpty() ? category : category + QStringLiteral(" \u203A ") + rule.subcategory;
}

} // namespace

QString RuleRow::summary(const CategoryRule& rule)
{
    return SettingsEdits::ruleFieldLabel(rule.field) + QStringLiteral(" contains \u201C") + rule.contains +
           QStringLiteral("\u201D \u2192 ") + ruleTarget(rule, rule.category);
}

RuleRow::RuleRow(const CategoryRule& rule, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ruleRow"));
    const QString said = summary(rule);
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(said);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(Theme::spacing(Theme::Spacing::S), Theme::spacing(Theme::Spacing::XXS),
                             Theme::spacing(Theme::Spacing::S), Theme::spacing(Theme::Spacing::XXS));

    auto* toggle = new QCheckBox(this);
    toggle->setObjectName(QStringLiteral("ruleEnabled"));
    toggle->setChecked(rule.enabled);
    toggle->setAccessibleName(QStringLiteral("Rule on: ") + said);
    line->addWidget(toggle);
    line->addWidget(Labels::secondary(SettingsEdits::ruleFieldLabel(rule.field) + QStringLiteral(" contains"),
                                      Theme::TextStyle::Caption, this));
    QLabel* text = Labels::body(QStringLiteral("\u201C") + rule.contains + QStringLiteral("\u201D"), this);
    text->setObjectName(QStringLiteral("ruleText"));
    QFont medium = text->font();
    medium.setWeight(QFont::Medium);
    text->setFont(medium);
    // The closing quote stays, so a cut text still reads as a quotation. The words the rule
    // matches are what the row is about: the text asks for its whole width and gives way only
    // after the category is down to its first letters.
    line->addWidget(Labels::elideToFit(text, 1));
    line->addWidget(Labels::secondary(QStringLiteral("\u2192"), Theme::TextStyle::Body, this));
    QLabel* target = Labels::body(ruleTarget(rule, Categories::labelled(rule.category)), this);
    target->setObjectName(QStringLiteral("ruleTarget"));
    Labels::elideToFit(target);
    // The category takes the room the text leaves, down to its symbol and a few letters; its
    // stretch also fills the gap before the trash button, so it starts right after the arrow.
    target->setMinimumWidth(std::min(target->sizeHint().width(), kTargetLeastWidth));
    line->addWidget(target, 1);
    auto* trash = new QPushButton(icons::tinted(QStringLiteral("trash"), Theme::negative()), QString(), this);
    trash->setObjectName(QStringLiteral("ruleDelete"));
    trash->setFlat(true);
    trash->setAutoDefault(false);
    trash->setToolTip(QStringLiteral("Delete rule"));
    trash->setAccessibleName(QStringLiteral("Delete rule: ") + said);
    line->addWidget(trash);

    if (!rule.enabled) {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.5);
        setGraphicsEffect(faded);
    }
    connect(toggle, &QCheckBox::toggled, this, &RuleRow::enabledToggled);
    connect(trash, &QPushButton::clicked, this, &RuleRow::deleteRequested);
}

} // namespace kv
