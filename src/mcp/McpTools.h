#pragma once

#include "McpResult.h"
#include "McpTime.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>

namespace kv::mcp {

// Rows of list_transactions and lines of the other listings, so one reply stays far below
// what a client accepts whatever the file holds; and how long a write waits for the lock.
struct ToolLimits
{
    int maxRows = 1000;
    qsizetype maxReplyChars = 1'000'000;
    std::chrono::milliseconds lockTimeout{15'000};
};

// The seven tools over the data file. Every call loads the file afresh; the write tools take
// the data file's lock, re-read the file under it, change it and write it back whole.
class McpTools
{
public:
    explicit McpTools(std::function<QString()> dataFile);
    McpTools(std::function<QString()> dataFile, TimeContext time, ToolLimits limits = ToolLimits());

    QString overview() const;
    QString listTransactions(const QJsonObject& args) const;
    QString spendingByCategory(const QJsonObject& args) const;
    QString listBudgets() const;
    QString listGoals() const;
    // A failure is a failed save (or a data file that must not be replaced).
    Result<QString> addTransaction(const QJsonObject& args) const;
    Result<QString> addToGoal(const QJsonObject& args) const;

private:
    QJsonObject load() const;

    std::function<QString()> m_dataFile;
    TimeContext m_time;
    ToolLimits m_limits;
};

} // namespace kv::mcp
