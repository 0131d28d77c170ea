#include "Snapshot.h"

#include "DataFile.h"
#include "FileBytes.h"
#include "JsonScanner.h"

#include <limits>
#include <string_view>
#include <unordered_map>

namespace kv::mcp {

namespace {

using Kind = JsonScanner::Kind;
using Part = SnapshotRequest::Part;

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
    SnapshotReader(QByteArrayView bytes, const SnapshotRequest& request)
        : m_scanner(bytes)
        , m_request(request)
    {
    }

    Result<DataSnapshot> read()
    {
        if (m_scanner.peek() != Kind::Object) {
            m_scanner.skipValue();
            if (m_scanner.atEnd()) {
                return Result<DataSnapshot>::failure(QStringLiteral("its root is not a JSON object"));
            }
            return Result<DataSnapshot>::failure(m_scanner.errorText());
        }
        m_scanner.beginObject();
        std::string_view key;
        while (m_scanner.nextKey(key)) {
            readMember(key);
        }
        if (!m_scanner.atEnd()) {
            return Result<DataSnapshot>::failure(m_scanner.errorText());
        }
        return Result<DataSnapshot>::success(std::move(m_data));
    }

private:
    void readMember(std::string_view key)
    {
        if (key == "settings" && m_request.wants(Part::Settings)) {
            readObject([this](std::string_view name) {
                if (name == "baseCurrency") {
                    readText(m_data.baseCurrency);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else if (key == "fxRates" && m_request.wants(Part::FxRates)) {
            readObject([this](std::string_view name) {
                double rate = 0;
                readNumber(rate);
                m_data.fxRates.insert(QString::fromUtf8(name.data(), qsizetype(name.size())), rate);
            });
        } else if (key == "accounts" && m_request.wants(Part::Accounts)) {
            readListOfObjects(m_data.accounts, [this](AccountRecord& account, std::string_view name) {
                if (name == "id") {
                    readText(account.id);
                } else if (name == "name") {
                    readText(account.name);
                } else if (name == "type") {
                    readText(account.type);
                } else if (name == "currency") {
                    readText(account.currency);
                } else if (name == "openingBalance") {
                    readNumber(account.openingBalance);
                } else if (name == "archived") {
                    readBool(account.archived);
                } else if (name == "includeInNetWorth") {
                    readBool(account.includeInNetWorth);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else if (key == "transactions" && m_request.wants(Part::Transactions)) {
            if (!readListOfObjects(m_data.transactions,
                                   [this](TxRecord& tx, std::string_view name) { readTransactionMember(tx, name); })) {
                m_data.splits.clear();
            }
            std::vector<TxKind> kinds;
            kinds.reserve(m_data.texts.size());
            for (const QString& text : m_data.texts) {
                kinds.push_back(kindOf(text));
            }
            for (TxRecord& tx : m_data.transactions) {
                tx.kind = kinds[tx.type];
            }
        } else if (key == "budgets" && m_request.wants(Part::Budgets)) {
            readListOfObjects(m_data.budgets, [this](BudgetRecord& budget, std::string_view name) {
                if (name == "category") {
                    readText(budget.category);
                } else if (name == "subcategory") {
                    readText(budget.subcategory);
                } else if (name == "monthlyLimit") {
                    readNumber(budget.monthlyLimit);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else if (key == "goals" && m_request.wants(Part::Goals)) {
            readListOfObjects(m_data.goals, [this](GoalRecord& goal, std::string_view name) {
                if (name == "name") {
                    readText(goal.name);
                } else if (name == "currency") {
                    readText(goal.currency);
                } else if (name == "saved") {
                    readNumber(goal.saved);
                } else if (name == "target") {
                    readNumber(goal.target);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else {
            m_scanner.skipValue();
        }
    }

    void readTransactionMember(TxRecord& tx, std::string_view name)
    {
        if (name == "type") {
            readText(tx.type);
        } else if (name == "amount") {
            readNumber(tx.amount);
        } else if (name == "currency") {
            readText(tx.currency);
        } else if (name == "date") {
            readDate(tx.date);
        } else if (m_request.wants(Part::TxWallets) && name == "accountID") {
            readText(tx.accountID);
        } else if (m_request.wants(Part::TxWallets) && name == "transferAccountID") {
            readText(tx.transferAccountID);
        } else if (m_request.wants(Part::TxText) && name == "payee") {
            readText(tx.payee);
        } else if (m_request.wants(Part::TxText) && name == "category") {
            readText(tx.category);
        } else if (m_request.wants(Part::TxSubcategory) && name == "subcategory") {
            readText(tx.subcategory);
        } else if (m_request.wants(Part::TxSplits) && name == "splits") {
            readSplits(tx);
        } else {
            m_scanner.skipValue();
        }
    }

    // The splits go to the shared list; a value that is not a list of objects leaves none.
    void readSplits(TxRecord& tx)
    {
        const size_t first = m_data.splits.size();
        tx.firstSplit = -1;
        tx.splitCount = 0;
        if (!m_scanner.beginArray()) {
            m_scanner.skipValue();
            return;
        }
        bool usable = true;
        while (m_scanner.nextElement()) {
            if (usable && m_scanner.beginObject()) {
                SplitRecord& split = m_data.splits.emplace_back();
                std::string_view member;
                while (m_scanner.nextKey(member)) {
                    if (member == "category") {
                        readText(split.category);
                    } else if (member == "amount") {
                        readNumber(split.amount);
                    } else {
                        m_scanner.skipValue();
                    }
                }
                continue;
            }
            usable = false;
            m_scanner.skipValue();
        }
        if (!usable || m_scanner.failed()) {
            m_data.splits.resize(first);
            return;
        }
        tx.firstSplit = std::int32_t(first);
        tx.splitCount = std::uint32_t(m_data.splits.size() - first);
    }

    // Members of an object value; anything else is skipped and leaves the defaults.
    template <typename ReadMember>
    void readObject(ReadMember readMember)
    {
        if (!m_scanner.beginObject()) {
            m_scanner.skipValue();
            return;
        }
        std::string_view name;
        while (m_scanner.nextKey(name)) {
            readMember(name);
        }
    }

    // False, with `rows` empty, when the value is not a list of objects.
    template <typename Rows, typename ReadMember>
    bool readListOfObjects(Rows& rows, ReadMember readMember)
    {
        if (!m_scanner.beginArray()) {
            m_scanner.skipValue();
            return false;
        }
        bool usable = true;
        while (m_scanner.nextElement()) {
            if (usable && m_scanner.beginObject()) {
                typename Rows::value_type& row = rows.emplace_back();
                std::string_view name;
                while (m_scanner.nextKey(name)) {
                    readMember(row, name);
                }
                continue;
            }
            if (usable) {
                usable = false;
                Rows().swap(rows);
            }
            m_scanner.skipValue();
        }
        return usable && !m_scanner.failed();
    }

    void readText(TextId& out)
    {
        std::string_view utf8;
        bool inPlace = true;
        if (!m_scanner.readString(utf8, &inPlace)) {
            m_scanner.skipValue();
            return;
        }
        if (utf8.empty()) {
            out = 0;
            return;
        }
        // Texts repeat across thousands of rows: each distinct one is decoded and kept once.
        if (inPlace) {
            const auto [it, added] = m_textIds.try_emplace(utf8, TextId(m_data.texts.size()));
            if (added) {
                m_data.texts.push_back(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
            }
            out = it->second;
            return;
        }
        // Escapes resolved: the bytes live only until the next read, so the key is the text itself.
        const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        auto it = m_escapedTextIds.constFind(text);
        if (it == m_escapedTextIds.constEnd()) {
            it = m_escapedTextIds.insert(text, TextId(m_data.texts.size()));
            m_data.texts.push_back(text);
        }
        out = it.value();
    }

    void readText(QString& out)
    {
        TextId id = std::numeric_limits<TextId>::max();
        readText(id);
        if (id != std::numeric_limits<TextId>::max()) {
            out = m_data.text(id);
        }
    }

    void readNumber(double& out)
    {
        if (m_scanner.readNumber(out)) {
            return;
        }
        bool flag = false;
        if (m_scanner.readBool(flag)) {
            out = flag ? 1.0 : 0.0;
            return;
        }
        m_scanner.skipValue();
    }

    void readBool(std::optional<bool>& out)
    {
        bool flag = false;
        if (m_scanner.readBool(flag)) {
            out = flag;
            return;
        }
        m_scanner.skipValue();
    }

    void readDate(std::optional<Instant>& out)
    {
        std::string_view text;
        if (!m_scanner.readString(text)) {
            m_scanner.skipValue();
            return;
        }
        if (text.size() != 10) {
            out = parseIsoInstant(text);
            return;
        }
        // A bare day needs the zone's rules; the few distinct ones are worked out once each.
        const std::string key(text);
        auto it = m_days.find(key);
        if (it == m_days.end()) {
            it = m_days.emplace(key, parseDate(text, m_request.zone)).first;
        }
        out = it->second;
    }

    JsonScanner m_scanner;
    const SnapshotRequest& m_request;
    DataSnapshot m_data;
    std::unordered_map<std::string_view, TextId> m_textIds;
    QHash<QString, TextId> m_escapedTextIds;
    std::unordered_map<std::string, std::optional<Instant>> m_days;
};

} // namespace

Result<DataSnapshot> readSnapshot(QByteArrayView bytes, const SnapshotRequest& request)
{
    return SnapshotReader(bytes, request).read();
}

Result<DataSnapshot> loadSnapshot(const QString& path, const SnapshotRequest& request)
{
    const Result<std::optional<FileBytes>> bytes = FileBytes::read(path);
    if (!bytes.ok()) {
        return Result<DataSnapshot>::failure(unreadableDataFileText(bytes.error()));
    }
    if (!bytes.value()) {
        return Result<DataSnapshot>::success(DataSnapshot());
    }
    Result<DataSnapshot> snapshot = readSnapshot(bytes.value()->view(), request);
    if (!snapshot.ok()) {
        return Result<DataSnapshot>::failure(unreadableDataFileText(snapshot.error()));
    }
    return snapshot;
}

} // namespace kv::mcp
