#pragma once

#include "McpResult.h"
#include "McpTime.h"
#include "Snapshot.h"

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

// How a write tool wrote the file: the change put into the bytes as they were, the rest of the
// file untouched (a file in the layout both programs write), or the whole document laid out anew
// (a missing file, or one in another layout: compact, hand-edited, written by another tool).
enum class WriteRoute
{
    InPlace,
    Whole,
};

// Test seam: told the route of each write as it is chosen. Empty removes it.
void setWriteRouteProbeForTesting(std::function<void(WriteRoute)> probe);

// The seven tools over the data file. Every call reads the file afresh: the read tools take only
// what they show, the write tools take the data file's lock, re-read the file under it, change it
// and write it back (see WriteRoute). A missing file reads as empty data; a file that exists but is
// not a document the application reads fails every tool and is never replaced.
class McpTools
{
public:
    explicit McpTools(std::function<QString()> dataFile);
    McpTools(std::function<QString()> dataFile, TimeContext time, ToolLimits limits = ToolLimits());

    // A failure is a data file that could not be read.
    Result<QString> overview() const;
    Result<QString> listTransactions(const QJsonObject& args) const;
    Result<QString> spendingByCategory(const QJsonObject& args) const;
    Result<QString> listBudgets() const;
    Result<QString> listGoals() const;
    // A failure is a refused value, a failed save or a data file that must not be replaced.
    Result<QString> addTransaction(const QJsonObject& args) const;
    Result<QString> addToGoal(const QJsonObject& args) const;

private:
    Result<DataSnapshot> load(unsigned parts) const;

    std::function<QString()> m_dataFile;
    TimeContext m_time;
    ToolLimits m_limits;
};

} // namespace kv::mcp
