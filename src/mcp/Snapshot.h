#pragma once

#include "LargeMemory.h"
#include "McpResult.h"
#include "McpTime.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <vector>

namespace kv::mcp {

// What the read tools take from the data file, typed. The file is read untyped and leniently: a
// member of the wrong JSON type reads as its default (a JSON Boolean counts as 1 or 0 where a
// number is wanted), and a list holding even one element that is not an object reads as empty,
// so a hand-edited or newer file never stops the server.
//
// A record holding an amount beyond the application's bounds (see Bounds.h), which the application
// keeps aside, is left out here too and counted in DataSnapshot::leftOut; so is an exchange rate that
// cannot be used (see bounds::isStoredRate), alone: every other rate keeps converting. Texts longer
// than a field takes read shortened.

enum class TxKind
{
    Expense,
    Income,
    Transfer,
    Other
};

// A text of the transactions, by its place in DataSnapshot::texts; 0 is the empty text. Rows hold
// these instead of strings so 100,000 transactions stay a few megabytes, and a payee or currency
// repeated on thousands of rows is decoded once.
using TextId = std::uint32_t;

struct SplitRecord
{
    TextId category = 0;
    double amount = 0;
};

// One transaction; the type is matched exactly and case-sensitively.
struct TxRecord
{
    double amount = 0;
    std::optional<Instant> date; // a date text that is no date reads as none
    TxKind kind = TxKind::Other;
    TextId type = 0;
    TextId currency = 0;
    TextId accountID = 0;
    TextId transferAccountID = 0;
    TextId payee = 0;
    TextId category = 0;
    TextId subcategory = 0;
    // Its splits in DataSnapshot::splits; a negative start: not a list of objects.
    std::int32_t firstSplit = -1;
    std::uint32_t splitCount = 0;
    bool usable = true; // while reading: no amount beyond the bounds

    bool hasSplits() const { return firstSplit >= 0; }
};

struct AccountRecord
{
    QString id;
    QString name;
    QString type;
    QString currency;
    double openingBalance = 0;
    std::optional<bool> archived;
    std::optional<bool> includeInNetWorth;
    bool usable = true;
};

struct BudgetRecord
{
    QString category;
    QString subcategory;
    double monthlyLimit = 0;
    bool usable = true;
};

struct GoalRecord
{
    QString name;
    QString currency;
    double saved = 0;
    double target = 0;
    bool usable = true;
};

// Records of the parts read that were left out, and the exchange rates that were.
struct LeftOut
{
    // How many codes of left-out rates are kept to be named; the rest are counted.
    static constexpr int kNamedRates = 10;

    int transactions = 0;
    int accounts = 0;
    int budgets = 0;
    int goals = 0;
    int rates = 0;
    QStringList rateCodes; // the first kNamedRates of them, in file order

    bool any() const { return transactions + accounts + budgets + goals + rates > 0; }
};

struct DataSnapshot
{
    QString baseCurrency = QStringLiteral("USD"); // settings.baseCurrency when it is a string
    QHash<QString, double> fxRates;               // every member that holds a rate (0 included)
    std::vector<AccountRecord> accounts;
    std::vector<TxRecord, LargeAllocator<TxRecord>> transactions; // file order
    std::vector<SplitRecord, LargeAllocator<SplitRecord>> splits;
    std::vector<BudgetRecord> budgets;
    std::vector<GoalRecord> goals;
    std::vector<QString> texts{QString()};
    LeftOut leftOut;

    const QString& text(TextId id) const { return texts[id]; }
};

// The parts of the document a tool reads; the others are only checked. Transactions always carry
// type, amount, currency and date; the flags add the rest.
struct SnapshotRequest
{
    enum Part : unsigned
    {
        Settings = 1u << 0,
        FxRates = 1u << 1,
        Accounts = 1u << 2,
        Transactions = 1u << 3,
        Budgets = 1u << 4,
        Goals = 1u << 5,
        TxWallets = 1u << 6, // accountID, transferAccountID
        TxText = 1u << 7,    // payee, category
        TxSubcategory = 1u << 8,
        TxSplits = 1u << 9,
    };
    unsigned parts = 0;
    QTimeZone zone = QTimeZone::utc(); // reads a bare yyyy-MM-dd date as local midnight there

    bool wants(Part part) const { return (parts & part) != 0; }
};

// Reads a whole document in one pass without building a JSON tree. Fails, naming the fault, for
// anything the application would not read as a document: bytes that are not strict JSON (see
// JsonScanner), a key repeated in any object, or a root that is not an object.
Result<DataSnapshot> readSnapshot(QByteArrayView bytes, const SnapshotRequest& request);

// The data file at `path`: a missing file reads as empty data; one that cannot be opened or read
// as a document is a failure whose text says so.
Result<DataSnapshot> loadSnapshot(const QString& path, const SnapshotRequest& request);

} // namespace kv::mcp
