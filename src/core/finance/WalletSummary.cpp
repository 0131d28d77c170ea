/*
 * Builds the wallets-screen summary panel: the active wallet count, the biggest non-liability
 * wallet, base-currency totals per account type, the most-named wallet and an insight sentence.
 * The one-argument form counts wallet mentions and balances itself, then hands them to the
 * four-argument form that does the work. The tie-breaking in mostNamedWallet gives the same answer
 * regardless of QHash iteration order.
 */
#include "core/finance/WalletSummary.h"

#include "core/finance/Balances.h"
#include "core/finance/FinanceDetail.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace kv {

using namespace finance_detail;

namespace {

struct MostNamed
{
    std::optional<QUuid> id;
    int count = 0;
};

MostNamed mostNamedWallet(const AppData& data, const QHash<QUuid, int>& counts)
{
    if (counts.isEmpty())
        return {};

    // Rank for ties: stored position of the first wallet with the id; unknown ids after all of them.
    QHash<QUuid, qsizetype> position;
    // Walks backwards so that, for a duplicated id, the earliest index is written last and wins.
    for (qsizetype i = data.accounts.size() - 1; i >= 0; --i)
        position.insert(data.accounts.at(i).id, i);
    auto rank = [&](const QUuid& id) { return position.value(id, std::numeric_limits<qsizetype>::max()); };

    MostNamed best;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QUuid& id = it.key();
        const int count = it.value();
        bool better = !best.id || count > best.count;
        if (!better && count == best.count) {
            const qsizetype a = rank(id);
            const qsizetype b = rank(*best.id);
            // A higher count wins. On equal counts the lower stored position wins, and two ids of
            // no stored wallet share the maximum rank and fall back to comparing ids.
            better = a < b || (a == b && id < *best.id);
        }
        if (better) {
            best.id = id;
            best.count = count;
        }
    }
    return best;
}

} // namespace

AccountSummary WalletSummary::accountSummary(const AppData& data)
{
    QHash<QUuid, int> named;
    int unlinked = 0;
    for (const Transaction& tx : data.transactions)
        countWalletMentions(tx, named, unlinked);
    return accountSummary(data, Balances::currentBalances(data), named, unlinked);
}

AccountSummary WalletSummary::accountSummary(const AppData& data, const QList<double>& balances,
                                             const QHash<QUuid, int>& named, int unlinked)
{
    AccountSummary s;
    const RateTable rates(data);

    // Starts below any real value, so the first active non-liability wallet always becomes the
    // candidate.
    double best = std::numeric_limits<double>::lowest();
    QList<AccountTypeTotal> byType;
    for (qsizetype i = 0; i < data.accounts.size(); ++i) {
        const Account& a = data.accounts.at(i);
        if (a.archived)
            continue;
        ++s.count;
        const double v = balances.at(i) * rates(a.currency);
        if (!isLiability(a.type) && v > best) {
            best = v;
            s.biggest = a;
        }
        // Types are kept in the order their first active wallet appears, and each type's total is
        // signed in base currency.
        auto it =
            std::find_if(byType.begin(), byType.end(), [&](const AccountTypeTotal& t) { return t.type == a.type; });
        if (it == byType.end())
            byType.append({a.type, v});
        else
            it->total += v;
    }
    // When no asset wallet is positive, `biggest` is still set but its value reads 0.
    s.biggestValue = (s.biggest && best > 0) ? best : 0.0;
    // Sorted by magnitude. Checking at 500 and Credit Card at -800 puts Credit Card first, and
    // equal magnitudes keep first-wallet order.
    std::stable_sort(byType.begin(), byType.end(), [](const AccountTypeTotal& x, const AccountTypeTotal& y) {
        return std::abs(x.total) > std::abs(y.total);
    });
    s.byType = byType;

    const MostNamed most = mostNamedWallet(data, named);
    // The count is recorded even when the most-named id belongs to an archived wallet. In that
    // case mostActive stays empty and no activity sentence is written.
    if (most.id) {
        s.mostActiveCount = most.count;
        for (const Account& a : data.accounts) {
            if (a.id == *most.id && !a.archived) {
                s.mostActive = a;
                break;
            }
        }
    }

    if (s.mostActive) {
        s.insight = QStringLiteral("Most of your activity (%1 transactions) runs through %2.")
                        .arg(QString::number(s.mostActiveCount), s.mostActive->name);
    }
    if (unlinked > 0) {
        if (!s.insight.isEmpty())
            s.insight += QLatin1Char(' ');
        // Pluralises on the count, so 1 gives "1 transaction aren't linked…" and 3 gives "3
        // transactions aren't linked…".
        s.insight += QString::number(unlinked) + QStringLiteral(" transaction") +
                     (unlinked == 1 ? QString() : QStringLiteral("s")) +
                     QStringLiteral(" aren't linked to a wallet \u2014 assign them for accurate balances.");
    }
    return s;
}

} // namespace kv
