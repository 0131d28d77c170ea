#pragma once

#include "core/finance/Anomalies.h"
#include "gui/widgets/Surface.h"

#include <QList>

class QVBoxLayout;

namespace kv {

// "Heads up": one line per anomaly, in the order given, each behind a small warm dot.
class AlertsCard : public Surface
{
    Q_OBJECT

public:
    explicit AlertsCard(QWidget* parent = nullptr);

    // Hides the card when the list is empty.
    void setAnomalies(const QList<Anomaly>& anomalies);

private:
    QVBoxLayout* m_rows;
    QStringList m_lines;
};

} // namespace kv
