#pragma once

#include "core/model/AppData.h"
#include "core/model/Section.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace kv {

struct SearchHit
{
    QUuid id; // new for every hit of every search
    QString kind;
    QString title;
    QString subtitle;
    Section section = Section::Transactions;
};

// Read-only questions about the stored records: import duplicates, the global search, contact
// suggestions and the merchant list. Letter case is ignored with Unicode simple case folding.
class Search
{
public:
    Search() = delete;

    static constexpr int kTransactionHitCap = 40; // the scan stops once the list holds more
    static constexpr int kTotalHitCap = 80;       // checked after each contact hit

    // One flag per candidate: a stored transaction of the same type, on the same local day, within
    // 0.01 in the base currency, whose payee is empty, or contains or is contained in the candidate's.
    // `cancelled` is asked every few thousand comparisons (seconds of work on a large import into a
    // large ledger); true stops it, and the list then ends at the candidate it stopped at.
    static QList<bool> duplicateFlags(const AppData& data, const QList<Transaction>& candidates,
                                      const std::function<bool()>& cancelled = {});

    // Empty for a trimmed query shorter than two user-perceived characters.
    static QList<SearchHit> search(const AppData& data, const QString& query);

    // A negative limit counts as 0.
    static QList<Contact> contactSuggestions(const AppData& data, const QString& query, int limit);

    // Distinct payees (by trimmed, lower-cased text; the newest spelling wins), sorted ignoring case.
    static QStringList knownMerchants(const AppData& data);
};

} // namespace kv
