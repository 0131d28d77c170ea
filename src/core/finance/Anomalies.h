#pragma once

#include "core/model/AppData.h"
#include "core/model/Clock.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUuid>

namespace kv {

struct Anomaly
{
    QUuid id; // new for every line of every call
    QString text;
};

// Warning lines: category spikes, budgets over their limit, debts due within a week or overdue.
class Anomalies
{
public:
    Anomalies() = delete;

    // Spikes (largest current spending first), then over-budget lines (most used first), then due
    // debts (stored order).
    static QList<Anomaly> anomalies(const AppData& data, const QDateTime& now = Clock::now());

    // A date in the default locale's abbreviated style without time ("Dec 14, 2026" in US English).
    static QString abbreviatedDate(const QDate& date);
};

} // namespace kv
