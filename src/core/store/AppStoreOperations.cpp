/*
 * Keeps the document's transaction list ordered newest first while rows are added, edited, removed
 * and restored, and reports each edit through changed() with the ids added, removed or touched.
 * The optional m_txInOrder caches whether the list is sorted: unknown is checked once, false leads
 * to a whole-list stable sort, and true lets each edit place rows exactly where a stable sort
 * would, rotating rows near the top instead of shifting the rest. Public edits return early when
 * mayChange() refuses, and deleteWithUndo keeps the removed rows for undoDelete. Exchange-rate
 * lookup and fetching, money text, and choosing AI keys and a default model from settings sit
 * alongside.
 */
#include "core/store/AppStore.h"

#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/store/NetworkText.h"
#include "core/store/RateReplies.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace kv {

// ---------------------------------------------------------------- transactions

namespace {

// Within this many rows of the top one transaction goes in or out by moving the rows above it.
constexpr qsizetype kNearTop = 4096;

// Later dates come first; rows of equal date compare equivalent, so the stable algorithms below
// keep their relative order.
bool newerFirst(const Transaction& a, const Transaction& b)
{
    return a.date > b.date;
}

qsizetype indexOf(const QList<Transaction>& transactions, const QUuid& id)
{
    const auto it =
        std::find_if(transactions.cbegin(), transactions.cend(), [&](const Transaction& t) { return t.id == id; });
    // First match by a linear scan, or -1 when no row has the id.
    return it == transactions.cend() ? -1 : it - transactions.cbegin();
}

} // namespace

void AppStore::sortTx()
{
    std::stable_sort(m_data.transactions.begin(), m_data.transactions.end(), newerFirst);
    m_txInOrder = true;
}

// The cached answer stands until it is reset or set; only an unknown state costs a full scan.
bool AppStore::transactionsInOrder()
{
    if (!m_txInOrder) {
        const QList<Transaction>& txs = m_data.transactions;
        m_txInOrder = std::is_sorted(txs.cbegin(), txs.cend(), newerFirst);
    }
    return *m_txInOrder;
}

// The ids are gathered before the batch is moved into the list, since they are what the change
// report needs.
void AppStore::insertInOrder(QList<Transaction> batch)
{
    QSet<QUuid> ids;
    ids.reserve(batch.size());
    for (const Transaction& tx : std::as_const(batch))
        ids.insert(tx.id);
    if (!transactionsInOrder()) {
        // A list read in another order is sorted whole once; its rows all move.
        m_data.transactions.append(std::move(batch));
        sortTx();
        // Every row may have moved, so the whole list is reported as changed rather than single
        // ids.
        changed(DocumentChange::of(DocumentChange::Transactions));
        m_txInOrder = true;
        return;
    }
    // The result of appending and sorting stably: each new one after every stored one of the same
    // instant, and after the new ones before it in the batch.
    std::stable_sort(batch.begin(), batch.end(), newerFirst);
    QList<Transaction>& txs = m_data.transactions;
    if (batch.size() == 1) {
        // upper_bound with newerFirst finds the first row strictly older, so the new row lands
        // after all rows of its own date: dates 5,3,3,1 and a new 3 give index 3.
        const auto at = std::upper_bound(txs.cbegin(), txs.cend(), batch.constFirst(), newerFirst);
        const qsizetype index = at - txs.cbegin();
        // An index equal to the size means an append, which goes through the plain insert.
        if (index < kNearTop && index < txs.size()) {
            // Near the top the few above move up one instead of every one below moving down: the
            // list keeps room in front, so the new one goes in front and is turned into place.
            txs.prepend(std::move(batch.first()));
            // For index 2 the list reads new,a,b,c after the prepend; rotating the first three
            // leaves a,b,new,c.
            std::rotate(txs.begin(), txs.begin() + 1, txs.begin() + index + 1);
        } else {
            txs.insert(index, std::move(batch.first()));
        }
    } else if (!batch.isEmpty()) {
        QList<Transaction> merged;
        merged.reserve(txs.size() + batch.size());
        // std::merge takes from the stored range first when dates tie, and the batch was stably
        // sorted, which matches appending and then sorting.
        std::merge(std::make_move_iterator(txs.begin()), std::make_move_iterator(txs.end()),
                   std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()),
                   std::back_inserter(merged), newerFirst);
        txs = std::move(merged);
    }
    changed(DocumentChange::transactions(std::move(ids), {}, {}));
}

// The ChangeBatch lives until return, so the insert and the round-up both happen within it.
void AppStore::add(const Transaction& tx)
{
    if (!mayChange())
        return;
    ChangeBatch batch(*this);
    insertInOrder({tx});
    applyRoundUp(tx);
}

void AppStore::addTransactions(const QList<Transaction>& transactions)
{
    if (!mayChange())
        return;
    // Unlike add, no round-up is applied to these rows.
    insertInOrder(transactions);
}

void AppStore::update(const Transaction& tx)
{
    const qsizetype index = indexOf(m_data.transactions, tx.id);
    // An unknown id is ignored silently, before mayChange() is even asked.
    if (index < 0 || !mayChange())
        return;
    if (!transactionsInOrder()) {
        m_data.transactions[index] = tx;
        sortTx();
        changed(DocumentChange::of(DocumentChange::Transactions));
        m_txInOrder = true;
        return;
    }
    QList<Transaction>& txs = m_data.transactions;
    // The row stays put when its new date still sits between its neighbours: the one above is not
    // older and the one below is not newer.
    const bool stays = (index == 0 || !(txs.at(index - 1).date < tx.date)) &&
                       (index == txs.size() - 1 || !(tx.date < txs.at(index + 1).date));
    if (stays) {
        txs[index] = tx;
    } else {
        // Where a stable sort puts it: among the others of its instant, by its old position.
        txs.removeAt(index);
        const auto lo =
            std::partition_point(txs.cbegin(), txs.cend(), [&](const Transaction& t) { return t.date > tx.date; });
        // lo is the first row not newer than tx and hi the first row strictly older, so [lo, hi)
        // holds the rows of its instant.
        const auto hi = std::partition_point(lo, txs.cend(), [&](const Transaction& t) { return !(t.date < tx.date); });
        // Clamping the old index into that block keeps its place among equals: a block 2..5 and an
        // old index 7 give 5, an old index 3 stays 3.
        const qsizetype at = std::clamp(index, qsizetype(lo - txs.cbegin()), qsizetype(hi - txs.cbegin()));
        txs.insert(at, tx);
    }
    changed(DocumentChange::transactions({}, {}, {tx.id}));
}

// mayChange() is not checked here; callers do it. removedOut receives rows in list order.
void AppStore::removeTransactions(const QSet<QUuid>& ids, QList<Transaction>* removedOut)
{
    QSet<QUuid> removed;
    if (!ids.isEmpty()) {
        QList<Transaction>& txs = m_data.transactions;
        const auto first =
            std::find_if(txs.cbegin(), txs.cend(), [&](const Transaction& t) { return ids.contains(t.id); });
        const qsizetype firstIndex = first - txs.cbegin();
        // With one id found at index 3, rows a,b,c,x become x,a,b,c, and then x is dropped from
        // the front.
        if (ids.size() == 1 && first != txs.cend() && firstIndex < kNearTop) {
            // One near the top: the few above move down one and the front is dropped, instead of
            // every one below moving up.
            std::rotate(txs.begin(), txs.begin() + firstIndex, txs.begin() + firstIndex + 1);
            removed.insert(txs.constFirst().id);
            if (removedOut)
                removedOut->append(std::move(txs.first()));
            txs.removeFirst();
        } else if (first != txs.cend()) {
            // One stable pass from the first match: kept rows slide down over removed ones, write
            // trailing read, and the tail is cut off afterwards.
            qsizetype write = first - txs.cbegin();
            for (qsizetype read = write; read < txs.size(); ++read) {
                if (ids.contains(txs.at(read).id)) {
                    removed.insert(txs.at(read).id);
                    if (removedOut)
                        removedOut->append(std::move(txs[read]));
                    continue;
                }
                if (read != write)
                    txs[write] = std::move(txs[read]);
                ++write;
            }
            txs.resize(write);
        }
    }
    // Announced also when nothing matched: a save is scheduled all the same.
    changed(DocumentChange::transactions({}, std::move(removed), {}));
}

void AppStore::deleteTransactions(const QSet<QUuid>& ids)
{
    if (!mayChange())
        return;
    removeTransactions(ids, nullptr);
}

void AppStore::deleteWithUndo(const QSet<QUuid>& ids)
{
    if (!mayChange())
        return;
    // Only the most recent deletion can be undone; earlier removed rows are discarded here.
    m_lastDeleted.clear();
    removeTransactions(ids, &m_lastDeleted);
    const qsizetype n = m_lastDeleted.size();
    // The count is of rows actually found, so it can be 0 when no id matched.
    setUndoBanner(QStringLiteral("Deleted %1 transaction%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
}

void AppStore::undoDelete()
{
    if (m_lastDeleted.isEmpty() || !mayChange())
        return;
    // exchange empties the saved rows, so a second undo does nothing; restored rows go after any
    // stored rows of the same date.
    insertInOrder(std::exchange(m_lastDeleted, {}));
    setUndoBanner(std::nullopt);
}

void AppStore::bulkRecategorize(const QSet<QUuid>& ids, const QString& category)
{
    if (!mayChange())
        return;
    QSet<QUuid> touched;
    if (!ids.isEmpty()) {
        // Only ids found in the list are reported as touched; an empty set still announces a
        // change.
        for (qsizetype i = 0; i < m_data.transactions.size(); ++i) {
            if (!ids.contains(m_data.transactions.at(i).id))
                continue;
            Transaction& t = m_data.transactions[i];
            t.category = category;
            t.subcategory.clear();
            touched.insert(t.id);
        }
    }
    changed(DocumentChange::transactions({}, {}, std::move(touched)));
}

// ---------------------------------------------------------------- currencies and money text

double AppStore::rate(const QString& code) const
{
    return money::rate(m_data, code);
}

void AppStore::ensureBaseRate()
{
    // The base currency always gets rate 1.0, overwriting any stored value.
    edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates.insert(d.settings.baseCurrency, 1.0); });
}

QString AppStore::format(double value, const QString& symbol)
{
    return money::format(value, symbol);
}

void AppStore::useGroupedMoneyLocale()
{
    // Only a default left at the C locale is replaced by US English; any other default stays.
    if (QLocale().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QString AppStore::fxServiceBase()
{
    // A non-empty environment variable overrides the service base address.
    const QByteArray env = qgetenv("QUORB_URL_FX");
    return env.isEmpty() ? QStringLiteral("https://open.er-api.com") : QString::fromUtf8(env);
}

void AppStore::fetchFXRates()
{
    const QString base = m_data.settings.baseCurrency;
    QUrl url(fxServiceBase());
    url.setPath(QStringLiteral("/v6/latest/") + QString::fromLatin1(QUrl::toPercentEncoding(base)), QUrl::TolerantMode);
    // A base address that gives no valid URL ends the fetch without setting an error.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    QNetworkReply* reply = network()->get(QNetworkRequest(url));
    // base is captured so the reply is read for the currency asked for, even if settings change
    // meanwhile.
    connect(reply, &QNetworkReply::finished, this, [this, reply, base] {
        reply->deleteLater();
        if (network::transportFailed(reply)) {
            setLastError(QStringLiteral("Rate fetch failed: ") + network::describeError(reply->error()));
            return;
        }
        const Result<QMap<QString, double>> read = rates::readExchangeRates(reply->readAll(), base);
        if (!read.ok()) {
            setLastError(read.error().message);
            return;
        }
        QMap<QString, double> fetched = read.value();
        // Fetched rates win; currencies stored but absent from the reply keep their old rate:
        // stored EUR 0.9 and XYZ 2 with fetched EUR 0.92 give EUR 0.92 and XYZ 2.
        edit(DocumentChange::FxRates, [&](AppData& d) {
            for (auto it = d.fxRates.cbegin(); it != d.fxRates.cend(); ++it) {
                if (!fetched.contains(it.key()))
                    fetched.insert(it.key(), it.value());
            }
            d.fxRates = fetched;
        });
    });
}

// ---------------------------------------------------------------- AI keys

AIService::Keys AppStore::aiKeys() const
{
    const AppSettings& s = m_data.settings;
    return AIService::Keys{s.apiKey, s.openAIKey, s.googleKey};
}

bool AppStore::anyAIKey() const
{
    const AppSettings& s = m_data.settings;
    return !s.apiKey.isEmpty() || !s.openAIKey.isEmpty() || !s.googleKey.isEmpty();
}

namespace {

// Anthropic, and any value outside the switch, falls through to apiKey.
const QString& keyOf(const AppSettings& s, AIProvider provider)
{
    switch (provider) {
    case AIProvider::OpenAI:
        return s.openAIKey;
    case AIProvider::Google:
        return s.googleKey;
    case AIProvider::Anthropic:
        break;
    }
    return s.apiKey;
}

} // namespace

bool AppStore::hasKey(const QString& modelId) const
{
    return !keyOf(m_data.settings, AIModel::providerFor(modelId)).isEmpty();
}

// Acts only when some key exists but the default model's provider has none; it then takes the
// first model of the first keyed provider, in the order Anthropic, OpenAI, Google.
void AppStore::ensureUsableModel()
{
    if (!anyAIKey() || hasKey(m_data.settings.defaultModel))
        return;
    for (AIProvider provider : {AIProvider::Anthropic, AIProvider::OpenAI, AIProvider::Google}) {
        if (keyOf(m_data.settings, provider).isEmpty())
            continue;
        for (const AIModel& model : AIModel::all()) {
            if (model.provider == provider) {
                const QString id = model.id;
                edit(DocumentChange::Settings, [&](AppData& d) { d.settings.defaultModel = id; });
                return;
            }
        }
    }
}

} // namespace kv
