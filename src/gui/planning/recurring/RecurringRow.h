#pragma once

#include "core/model/AppData.h"
#include "gui/planning/PlanningRow.h"

#include <optional>

class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;

namespace kv {

class CategoryBadge;

// One recurring item: its on/off switch, badge, name and "Monthly · next … · Category", the signed
// amount and its share of the month's income or bills. A switched-off item is drawn at half
// strength.
class RecurringRow : public PlanningRow
{
    Q_OBJECT

public:
    explicit RecurringRow(QWidget* parent = nullptr);

    struct Content
    {
        RecurringRule rule;
        QString detail;
        QString amount;
        std::optional<QString> share;

        bool operator==(const Content&) const = default;
    };
    void setContent(const Content& content);

    QCheckBox* enabledSwitch() const { return m_switch; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* detailLabel() const { return m_detail; }
    QLabel* amountLabel() const { return m_amount; }
    QLabel* shareLabel() const { return m_share; }
    bool isDimmed() const;

signals:
    void enabledToggled(bool enabled);

private:
    QCheckBox* m_switch;
    CategoryBadge* m_badge;
    QLabel* m_name;
    QLabel* m_detail;
    QLabel* m_amount;
    QLabel* m_share;
    QGraphicsOpacityEffect* m_dim = nullptr;
    std::optional<Content> m_content;
};

} // namespace kv
