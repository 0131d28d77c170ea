/*
 * Reads the data file's JSON in one pass, building a DataSnapshot without a JSON tree. A
 * JsonScanner walks the bytes and a LenientReader on top of it reads typed values, storing
 * transaction texts once each in the snapshot's text table. SnapshotReader hands each root member
 * to readMember, which fills only the parts the request asks for and skips the rest. After each
 * record list is read, records that readAmount marked unusable are dropped and their count put in
 * leftOut; unusable rates are counted one by one. loadSnapshot ties this to a path, reading a
 * missing file as empty data and wrapping read faults in a failure text.
 */
#include "Snapshot.h"

#include "Bounds.h"
#include "DataFile.h"
#include "FileBytes.h"
#include "JsonScanner.h"
#include "LenientReader.h"

#include <algorithm>
#include <string_view>

namespace kv::mcp {

namespace {

using Part = SnapshotRequest::Part;

// Leaves out the records a figure beyond the bounds made unusable; returns how many.
template <typename Rows>
int dropUnusable(Rows& rows)
{
    // Five records with two unusable return 2 and keep the other three in their order.
    const size_t before = rows.size();
    std::erase_if(rows, [](const auto& row) { return !row.usable; });
    return int(before - rows.size());
}

// Exact and case-sensitive: "expense" is Other.
TxKind kindOf(const QString& type)
{
    if (type == u"Expense") {
        return TxKind::Expense;
    }
    if (type == u"Income") {
        return TxKind::Income;
    }
    if (type == u"Transfer") {
        return TxKind::Transfer;
    }
    return TxKind::Other;
}

// One pass over the document, filling only the parts asked for.
class SnapshotReader
{
public:
    // m_values takes m_scanner and m_data.texts; members are built in declaration order, so both
    // exist before m_values is constructed.
    SnapshotReader(QByteArrayView bytes, const SnapshotRequest& request)
        : m_scanner(bytes)
        , m_request(request)
        , m_values(m_scanner, m_data.texts, request.zone)
    {
    }

    Result<DataSnapshot> read()
    {
        // readRoot calls readMember once per root key and reports faults such as a root that is
        // not an object.
        const Status root = m_values.readRoot([this](std::string_view key) { readMember(key); });
        if (!root.ok()) {
            return Result<DataSnapshot>::failure(root.error());
        }
        // m_data is moved out, so a reader serves one read.
        return Result<DataSnapshot>::success(std::move(m_data));
    }

private:
    void readMember(std::string_view key)
    {
        if (key == "settings" && m_request.wants(Part::Settings)) {
            m_values.readObject([this](std::string_view name) {
                if (name == "baseCurrency") {
                    // Only baseCurrency is taken; every other setting is skipped.
                    m_values.readText(m_data.baseCurrency);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else if (key == "fxRates" && m_request.wants(Part::FxRates)) {
            // One rate that cannot be used is left out alone, so every other currency keeps its
            // rate; a code left out has no rate and counts at 1, as one the table never held.
            m_values.readObject([this](std::string_view name) {
                // The code is kept as written, an empty one included.
                QString code = QString::fromUtf8(name.data(), qsizetype(name.size()));
                double rate = 0;
                const bool number = m_scanner.readNumber(rate);
                if (number && bounds::isStoredRate(rate)) {
                    m_data.fxRates.insert(code, rate == 0 ? 0.0 : rate); // -0 is the rate 0
                    return;
                }
                // A failed readNumber left the value unread, so it is skipped here; an
                // out-of-bounds number was already consumed.
                if (!number) {
                    m_scanner.skipValue();
                }
                LeftOut& leftOut = m_data.leftOut;
                // With 13 unusable rates, the first 10 codes are kept and rates reaches 13.
                if (leftOut.rateCodes.size() < LeftOut::kNamedRates) {
                    leftOut.rateCodes << std::move(code);
                }
                ++leftOut.rates;
            });
        } else if (key == "accounts" && m_request.wants(Part::Accounts)) {
            m_values.readListOfObjects(m_data.accounts, [this](AccountRecord& account, std::string_view name) {
                if (name == "id") {
                    m_values.readText(account.id);
                } else if (name == "name") {
                    m_values.readText(account.name);
                } else if (name == "type") {
                    m_values.readText(account.type);
                } else if (name == "currency") {
                    m_values.readText(account.currency);
                } else if (name == "openingBalance") {
                    readAmount(account.openingBalance, account.usable);
                } else if (name == "creditLimit") {
                    // The credit limit is read only for its bounds: its value is discarded, yet an
                    // absurd one still leaves the account out.
                    double limit = 0;
                    readAmount(limit, account.usable);
                } else if (name == "archived") {
                    m_values.readBool(account.archived);
                } else if (name == "includeInNetWorth") {
                    m_values.readBool(account.includeInNetWorth);
                } else {
                    m_scanner.skipValue();
                }
            });
            m_data.leftOut.accounts = dropUnusable(m_data.accounts);
        } else if (key == "transactions" && m_request.wants(Part::Transactions)) {
            // When the list is not taken, the splits gathered for its rows are cleared with it, so
            // no split outlives its transaction.
            if (!m_values.readListOfObjects(m_data.transactions, [this](TxRecord& tx, std::string_view name) {
                    readTransactionMember(tx, name);
                })) {
                m_data.splits.clear();
            }
            // The kind is worked out once per distinct text, after the whole list is read so every
            // TextId a transaction holds has an entry.
            std::vector<TxKind> kinds;
            kinds.reserve(m_data.texts.size());
            for (const QString& text : m_data.texts) {
                kinds.push_back(kindOf(text));
            }
            for (TxRecord& tx : m_data.transactions) {
                tx.kind = kinds[tx.type];
            }
            // Dropped transactions leave their splits in place; firstSplit is an absolute
            // position, so kept rows still find theirs.
            m_data.leftOut.transactions = dropUnusable(m_data.transactions);
        } else if (key == "budgets" && m_request.wants(Part::Budgets)) {
            m_values.readListOfObjects(m_data.budgets, [this](BudgetRecord& budget, std::string_view name) {
                if (name == "category") {
                    m_values.readText(budget.category);
                } else if (name == "subcategory") {
                    m_values.readText(budget.subcategory);
                } else if (name == "monthlyLimit") {
                    readAmount(budget.monthlyLimit, budget.usable);
                } else {
                    m_scanner.skipValue();
                }
            });
            m_data.leftOut.budgets = dropUnusable(m_data.budgets);
        } else if (key == "goals" && m_request.wants(Part::Goals)) {
            m_values.readListOfObjects(m_data.goals, [this](GoalRecord& goal, std::string_view name) {
                if (name == "name") {
                    m_values.readText(goal.name);
                } else if (name == "currency") {
                    m_values.readText(goal.currency);
                } else if (name == "saved") {
                    readAmount(goal.saved, goal.usable);
                } else if (name == "target") {
                    readAmount(goal.target, goal.usable);
                } else {
                    m_scanner.skipValue();
                }
            });
            m_data.leftOut.goals = dropUnusable(m_data.goals);
        } else {
            m_scanner.skipValue();
        }
    }

    void readTransactionMember(TxRecord& tx, std::string_view name)
    {
        if (name == "type") {
            m_values.readText(tx.type);
        } else if (name == "amount") {
            readAmount(tx.amount, tx.usable);
        } else if (name == "currency") {
            m_values.readText(tx.currency);
        } else if (name == "date") {
            m_values.readDate(tx.date);
        } else if (m_request.wants(Part::TxWallets) && name == "accountID") {
            m_values.readText(tx.accountID);
        } else if (m_request.wants(Part::TxWallets) && name == "transferAccountID") {
            m_values.readText(tx.transferAccountID);
        } else if (m_request.wants(Part::TxText) && name == "payee") {
            m_values.readText(tx.payee);
        } else if (m_request.wants(Part::TxText) && name == "category") {
            m_values.readText(tx.category);
        } else if (m_request.wants(Part::TxSubcategory) && name == "subcategory") {
            m_values.readText(tx.subcategory);
        } else if (name == "splits") {
            // Splits are always scanned, since their amounts decide whether the transaction is
            // usable.
            readSplits(tx, m_request.wants(Part::TxSplits));
        } else {
            m_scanner.skipValue();
        }
    }

    // A number that is no amount the application takes makes its record unusable.
    void readAmount(double& out, bool& usable)
    {
        // usable only ever goes from true to false: a later valid amount never restores a record.
        m_values.readNumber(out);
        usable = usable && bounds::isAmount(out);
    }

    // The splits go to the shared list when `keep`; a value that is not a list of objects leaves
    // none. Their amounts count towards the transaction's being usable either way, as the
    // application leaves out a transaction with an absurd split whatever a tool reads of it.
    void readSplits(TxRecord& tx, bool keep)
    {
        // Where this transaction's splits start, and the point to cut back to when they are not
        // kept.
        const size_t first = m_data.splits.size();
        tx.firstSplit = -1;
        tx.splitCount = 0;
        if (!m_scanner.beginArray()) {
            m_scanner.skipValue();
            return;
        }
        bool listOfObjects = true;
        while (m_scanner.nextElement()) {
            // Once an element is not an object, every later one is skipped unread; amounts of
            // splits read before it have already counted towards usable.
            if (listOfObjects && m_scanner.beginObject()) {
                SplitRecord split;
                std::string_view member;
                while (m_scanner.nextKey(member)) {
                    if (keep && member == "category") {
                        m_values.readText(split.category);
                    } else if (member == "amount") {
                        readAmount(split.amount, tx.usable);
                    } else {
                        m_scanner.skipValue();
                    }
                }
                if (keep) {
                    m_data.splits.push_back(split);
                }
                continue;
            }
            listOfObjects = false;
            m_scanner.skipValue();
        }
        // Cuts back the splits pushed for this transaction when they are not kept, the list was
        // not all objects, or the scanner failed.
        if (!keep || !listOfObjects || m_scanner.failed()) {
            m_data.splits.resize(first);
            return;
        }
        // With 40 splits already stored and 3 added, firstSplit is 40 and splitCount 3.
        tx.firstSplit = std::int32_t(first);
        tx.splitCount = std::uint32_t(m_data.splits.size() - first);
    }

    JsonScanner m_scanner;
    const SnapshotRequest& m_request;
    DataSnapshot m_data;
    LenientReader m_values;
};

} // namespace

Result<DataSnapshot> readSnapshot(QByteArrayView bytes, const SnapshotRequest& request)
{
    return SnapshotReader(bytes, request).read();
}

Result<DataSnapshot> loadSnapshot(const QString& path, const SnapshotRequest& request)
{
    const Result<std::optional<FileBytes>> bytes = readDataFileBytes(path);
    if (!bytes.ok()) {
        return Result<DataSnapshot>::failure(bytes.error());
    }
    if (!bytes.value()) {
        // A missing file gives a default snapshot: no records, no rates, base currency USD.
        return Result<DataSnapshot>::success(DataSnapshot());
    }
    Result<DataSnapshot> snapshot = readSnapshot(bytes.value()->view(), request);
    if (!snapshot.ok()) {
        // The reader's fault is wrapped in a text saying the data file could not be read.
        return Result<DataSnapshot>::failure(unreadableDataFileText(snapshot.error()));
    }
    return snapshot;
}

} // namespace kv::mcp
