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

    // What the page works a row's content out from: the item and the figures its share reads.
    // A row offered the same again keeps what it shows, its texts not worked out anew.
    struct Source
    {
        RecurringRule rule;
        QString symbol;
        double monthlyIn = 0;
        double monthlyOut = 0;
        double baseRate = 1;

        bool operator==(const Source&) const = default;
    };
    bool isDrawnFrom(const Source& source) const { return m_source == source; }
    void setContent(const Content& content, const Source& source);

signals:
    void enabledToggled(bool enabled);

private:
    void draw(const Content& content);

    QCheckBox* m_switch;
    CategoryBadge* m_badge;
    QLabel* m_name;
    QLabel* m_detail;
    QLabel* m_amount;
    QLabel* m_share;
    QGraphicsOpacityEffect* m_dim = nullptr;
    std::optional<Content> m_content;
    std::optional<Source> m_source;
};

} // namespace kv
