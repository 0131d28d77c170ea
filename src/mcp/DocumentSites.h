#pragma once

#include "McpResult.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace kv::mcp {

// What the write tools read of a document and where in its bytes their change goes, found in one
// pass that checks the document as strictly as checkDocument does and, beside it, whether every
// byte is in the layout both programs write. Values are read by the data file's lenient rules
// (JsonRead.h): a member of the wrong JSON type reads as its default, a JSON Boolean counts as 1 or 0
// where a number is wanted, and a list holding one element that is not an object reads as no list.

struct WalletName
{
    QString name; // empty when not a string
    QString id;   // empty when not a string
};

struct GoalSite
{
    QString name;
    QString currency;
    double saved = 0;
    double target = 0;
    // The bytes of the value of `saved`, [savedFrom, savedTo); none when the goal has no `saved`.
    qsizetype savedFrom = -1;
    qsizetype savedTo = -1;
};

enum class ListShape
{
    Absent,  // no such member
    Objects, // a list of objects
    Other,   // anything else: a value that is not a list, or a list holding something not an object
};

struct DocumentSites
{
    // Every byte is what layoutDocument writes for this document.
    bool inLayout = false;
    QString baseCurrency = QStringLiteral("USD"); // settings.baseCurrency when it is a string
    ListShape transactions = ListShape::Absent;
    // Where a record added at the end of the transactions goes: right after the last one, or right
    // after the opening bracket of an empty list.
    qsizetype transactionsEnd = -1;
    bool transactionsEmpty = true;
    std::vector<WalletName> accounts; // file order; empty unless asked for and a list of objects
    std::vector<GoalSite> goals;      // file order; empty unless asked for and a list of objects
};

// The lists a write reads besides the settings and the transactions' end.
enum SiteParts : unsigned
{
    NoLists = 0,
    Accounts = 1u << 0,
    Goals = 1u << 1,
};

// Fails, naming the fault, for anything the application would not read as a document.
Result<DocumentSites> findSites(QByteArrayView bytes, unsigned parts);

} // namespace kv::mcp
