/*
 * Reads in one pass over a document's bytes what the write tools need: the base currency, the
 * transactions' shape and where a new record goes, and, when `parts` asks for them, the accounts'
 * names and ids and the goals with the byte span of each `saved` value. SiteReader drives a
 * JsonScanner in Check layout through LenientValues. read() hands readMember to readRoot, which
 * calls it once for each root key. readMember either reads a member into m_sites or skips its
 * value whole, so the scanner stays in step. Any fault the strict reading finds ends the pass as
 * the failure.
 */
#include "DocumentSites.h"

#include "JsonScanner.h"
#include "LenientValues.h"

#include <string_view>

namespace kv::mcp {

namespace {

using Kind = JsonScanner::Kind;

class SiteReader
{
public:
    SiteReader(QByteArrayView bytes, unsigned parts)
        : m_scanner(bytes, JsonScanner::Layout::Check)
        , m_values(m_scanner)
        , m_parts(parts)
    {
    }

    Result<DocumentSites> read()
    {
        const Status root = m_values.readRoot([this](std::string_view key) { readMember(key); });
        if (!root.ok()) {
            return Result<DocumentSites>::failure(root.error());
        }
        // The scanner can say whether every byte was in the layout only after it has passed them
        // all, so this is taken once readRoot has returned.
        m_sites.inLayout = m_scanner.inLayout();
        return Result<DocumentSites>::success(std::move(m_sites));
    }

private:
    void readMember(std::string_view key)
    {
        // Other settings are skipped; a baseCurrency that is not a string leaves the default "USD"
        // standing, since readText does not touch its output then.
        if (key == "settings") {
            m_values.readObject([this](std::string_view name) {
                if (name == "baseCurrency") {
                    readText(m_sites.baseCurrency);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else if (key == "transactions") {
            readTransactionsEnd();
        } else if (key == "accounts" && (m_parts & Accounts) != 0) {
            m_values.readListOfObjects(m_sites.accounts, [this](WalletName& wallet, std::string_view name) {
                if (name == "name") {
                    readText(wallet.name);
                } else if (name == "id") {
                    readText(wallet.id);
                } else {
                    m_scanner.skipValue();
                }
            });
        } else if (key == "goals" && (m_parts & Goals) != 0) {
            m_values.readListOfObjects(m_sites.goals, [this](GoalSite& goal, std::string_view name) {
                if (name == "name") {
                    readText(goal.name);
                } else if (name == "currency") {
                    readText(goal.currency);
                } else if (name == "saved") {
                    // The offset is taken after a peek at the value, so the recorded span covers
                    // the number itself; a splice can later replace just [savedFrom, savedTo).
                    m_scanner.peek();
                    goal.savedFrom = m_scanner.offset();
                    m_values.readNumber(goal.saved);
                    goal.savedTo = m_scanner.offset();
                } else if (name == "target") {
                    m_values.readNumber(goal.target);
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
        // A transactions value that is not a list is skipped whole; it reads as Other and
        // transactionsEnd keeps -1.
        if (!m_scanner.beginArray()) {
            m_scanner.skipValue();
            m_sites.transactions = ListShape::Other;
            return;
        }
        bool objects = true;
        // Starting at the offset right after the bracket places a record added to an empty list
        // there. For [{…},{…}], end becomes the offset right after the second object's closing
        // brace.
        qsizetype end = m_scanner.offset();
        while (m_scanner.nextElement()) {
            m_sites.transactionsEmpty = false;
            // Once one element is not an object the list is Other, yet every element is still
            // skipped so the scan reaches the closing bracket.
            objects = objects && m_scanner.peek() == Kind::Object;
            m_scanner.skipValue();
            end = m_scanner.offset();
        }
        m_sites.transactions = objects ? ListShape::Objects : ListShape::Other;
        m_sites.transactionsEnd = end;
    }

    // A value that is not a string is skipped and `out` keeps what it held.
    void readText(QString& out)
    {
        std::string_view utf8;
        if (m_scanner.readString(utf8)) {
            out = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            return;
        }
        m_scanner.skipValue();
    }

    JsonScanner m_scanner;
    LenientValues m_values;
    unsigned m_parts;
    DocumentSites m_sites;
};

} // namespace

Result<DocumentSites> findSites(QByteArrayView bytes, unsigned parts)
{
    return SiteReader(bytes, parts).read();
}

} // namespace kv::mcp
