#pragma once

#include "core/finance/ReportFigures.h"
#include "gui/widgets/Card.h"

class QLabel;
class QVBoxLayout;

namespace kv {

// "Subscription audit": the expenses that look like recurring charges, with their monthly sum, or
// a hint when none qualify; only its title until the first figures come. Rows are redrawn only
// when the detected list changes.
class SubscriptionAuditCard : public Card
{
    Q_OBJECT

public:
    explicit SubscriptionAuditCard(QWidget* parent = nullptr);

    void setSubscriptions(const QList<reports::DetectedSub>& subs, const QString& symbol);

private:
    QLabel* m_empty;
    QLabel* m_summary;
    QVBoxLayout* m_list;
    QList<QWidget*> m_rows;
    QList<reports::DetectedSub> m_shown;
    QString m_symbol;
    bool m_drawn = false;
};

} // namespace kv
