#include "DocumentSites.h"

#include "JsonScanner.h"

#include <string_view>

namespace kv::mcp {

namespace {

using Kind = JsonScanner::Kind;

class SiteReader
{
public:
    SiteReader(QByteArrayView bytes, unsigned parts)
        : m_scanner(bytes, JsonScanner::Layout::Check)
        , m_parts(parts)
    {
    }

    Result<DocumentSites> read()
    {
        if (m_scanner.peek() != Kind::Object) {
            m_scanner.skipValue();
            if (m_scanner.atEnd()) {
                return Result<DocumentSites>::failure(QStringLiteral("its root is not a JSON object"));
            }
            return Result<DocumentSites>::failure(m_scanner.errorText());
        }
        m_scanner.beginObject();
        std::string_view key;
        while (m_scanner.nextKey(key)) {
            readMember(key);
        }
        if (!m_scanner.atEnd()) {
            return Result<DocumentSites>::failure(m_scanner.errorText());
        }
        m_sites.inLayout = m_scanner.inLayout();
        return Result<DocumentSites>::success(std::move(m_sites));
    }

private:
    void readMember(std::string_view key)
    {
        if (key == "settings") {
            readObject([this](std::string_view name) {
                if (name == "baseCurrency") {
                    readText(m_sites.baseCurrency);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else if (key == "transactions") {
            readTransactionsEnd();
        } else if (key == "accounts" && (m_parts & Accounts) != 0) {
            readListOfObjects(m_sites.accounts, [this](WalletName& wallet, std::string_view name) {
                if (name == "name") {
                    readText(wallet.name);
                } else if (name == "id") {
                    readText(wallet.id);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else if (key == "goals" && (m_parts & Goals) != 0) {
            readListOfObjects(m_sites.goals, [this](GoalSite& goal, std::string_view name) {
                if (name == "name") {
                    readText(goal.name);
                } else if (name == "currency") {
                    readText(goal.currency);
                } else if (name == "saved") {
                    m_scanner.peek();
                    goal.savedFrom = m_scanner.offset();
                    readNumber(goal.saved);
                    goal.savedTo = m_scanner.offset();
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

    // The records themselves are only checked; what matters is that they are objects and where the
    // last one ends.
    void readTransactionsEnd()
    {
        if (!m_scanner.beginArray()) {
            m_scanner.skipValue();
            m_sites.transactions = ListShape::Other;
            return;
        }
        bool objects = true;
        qsizetype end = m_scanner.offset();
        while (m_scanner.nextElement()) {
            m_sites.transactionsEmpty = false;
            objects = objects && m_scanner.peek() == Kind::Object;
            m_scanner.skipValue();
            end = m_scanner.offset();
        }
        m_sites.transactions = objects ? ListShape::Objects : ListShape::Other;
        m_sites.transactionsEnd = end;
    }

    void readText(QString& out)
    {
        std::string_view utf8;
        if (m_scanner.readString(utf8)) {
            out = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            return;
        }
        m_scanner.skipValue();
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

    // Leaves `rows` empty when the value is not a list of objects.
    template <typename Row, typename ReadMember>
    void readListOfObjects(std::vector<Row>& rows, ReadMember readMember)
    {
        if (!m_scanner.beginArray()) {
            m_scanner.skipValue();
            return;
        }
        bool objects = true;
        while (m_scanner.nextElement()) {
            if (objects && m_scanner.beginObject()) {
                Row& row = rows.emplace_back();
                std::string_view name;
                while (m_scanner.nextKey(name)) {
                    readMember(row, name);
                }
                continue;
            }
            if (objects) {
                objects = false;
                rows.clear();
            }
            m_scanner.skipValue();
        }
    }

    JsonScanner m_scanner;
    unsigned m_parts;
    DocumentSites m_sites;
};

} // namespace

Result<DocumentSites> findSites(QByteArrayView bytes, unsigned parts)
{
    return SiteReader(bytes, parts).read();
}

} // namespace kv::mcp
