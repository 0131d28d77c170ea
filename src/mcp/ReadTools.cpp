/*
 * Builds the plain-text replies of the read-only tools: an overview of balances, net worth and
 * this month's flow, a filtered list of transactions, spending per category, budget progress and
 * savings goals. Each tool calls load with only the snapshot parts it reads and returns a load
 * failure unchanged. Where amounts in different currencies are summed, a Converter turns them into
 * the base currency first. Rows are capped in count and length by a TextLines built from m_limits,
 * and every reply goes through withLeftOutNote so records the snapshot dropped are named on a last
 * line.
 */
#include "Bounds.h"
#include "JsonRead.h"
#include "McpTools.h"
#include "Money.h"
#include "TextLines.h"
#include "ToolArgs.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::mcp {

namespace {

// Prefix of each listed row in the overview, category, budget and goal replies.
const QString kBullet = QStringLiteral("  \u2022 ");
// U+2212, the typographic minus, shown before expense amounts by signFor.
const QChar kMinusSign(0x2212);

// Only an expense gets the minus; income, transfers and every other kind show "+".
QString signFor(TxKind kind)
{
    return kind == TxKind::Expense ? QString(kMinusSign) : QStringLiteral("+");
}

// counted(1, "budget", "budgets") gives "1 budget" and counted(3, ...) gives "3 budgets"; zero
// takes the plural form.
QString counted(int count, const char* one, const char* many)
{
    return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

// "the exchange rate of ZZZ", "the exchange rates of EUR, ZZZ and 3 others": the codes as the file
// holds them, a long one shortened and an empty one shown as "".
QString ratesNamed(const LeftOut& leftOut)
{
    QStringList codes;
    for (const QString& code : leftOut.rateCodes) {
        codes << (code.isEmpty() ? QStringLiteral("\"\"") : bounds::shownText(code));
    }
    // Rates counted beyond the named codes: 13 rates left out with 10 codes kept gives "3 others".
    const int others = leftOut.rates - int(codes.size());
    if (others > 0) {
        codes << counted(others, "other", "others");
    }
    // Called only when rates is above zero, so codes holds at least one entry for takeLast.
    const QString last = codes.takeLast();
    // One entry stands alone, two read "EUR and ZZZ", three read "EUR, GBP and ZZZ" with no comma
    // before "and".
    const QString named = codes.isEmpty() ? last : codes.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    // The wording follows the total count, not the number of codes named.
    return (leftOut.rates == 1 ? QStringLiteral("the exchange rate of ") : QStringLiteral("the exchange rates of ")) +
           named;
}

// The reply, with a last line naming what the figures leave out, when anything was.
QString withLeftOutNote(QStringList lines, const LeftOut& leftOut)
{
    // Nothing dropped: the reply is the lines alone.
    if (!leftOut.any()) {
        return lines.join(u'\n');
    }
    QStringList parts;
    if (leftOut.transactions > 0) {
        parts << counted(leftOut.transactions, "transaction", "transactions");
    }
    if (leftOut.accounts > 0) {
        parts << counted(leftOut.accounts, "account", "accounts");
    }
    if (leftOut.budgets > 0) {
        parts << counted(leftOut.budgets, "budget", "budgets");
    }
    if (leftOut.goals > 0) {
        parts << counted(leftOut.goals, "savings goal", "savings goals");
    }
    if (leftOut.rates > 0) {
        parts << ratesNamed(leftOut);
    }
    // any() being true means at least one count is above zero, so parts is not empty here.
    const QString last = parts.takeLast();
    const QString named = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    lines << QStringLiteral("Left out: ") + named + QStringLiteral(" (figures beyond what Quorb accepts).");
    return lines.join(u'\n');
}

} // namespace

McpTools::McpTools(std::function<QString()> dataFile)
    : McpTools(std::move(dataFile), TimeContext())
{
}

// m_dataFile is called on every load, so each tool call asks for the path anew rather than using
// one fixed at construction.
McpTools::McpTools(std::function<QString()> dataFile, TimeContext time, ToolLimits limits)
    : m_dataFile(std::move(dataFile))
    , m_time(std::move(time))
    , m_limits(limits)
{
}

// Every tool call reads and parses the file afresh; parts is a mask of SnapshotRequest::Part bits,
// and the zone from m_time decides how bare dates are read.
Result<DataSnapshot> McpTools::load(unsigned parts) const
{
    SnapshotRequest request;
    request.parts = parts;
    request.zone = m_time.zone;
    return loadSnapshot(m_dataFile(), request);
}

Result<QString> McpTools::overview() const
{
    using Part = SnapshotRequest::Part;
    const Result<DataSnapshot> loaded =
        load(Part::Settings | Part::FxRates | Part::Accounts | Part::Transactions | Part::TxWallets);
    if (!loaded.ok()) {
        return Result<QString>::failure(loaded.error());
    }
    const DataSnapshot& data = loaded.value();
    const Converter converter(data);
    const QString& base = converter.base();
    // balances is parallel to data.accounts, so balances[i] belongs to account i.
    const std::vector<double> balances = accountBalances(data, converter);

    double netWorth = 0;
    TextLines listing(m_limits.maxRows, m_limits.maxReplyChars);
    for (size_t i = 0; i < data.accounts.size(); ++i) {
        const AccountRecord& account = data.accounts[i];
        // An archived account is neither listed nor counted; a missing flag counts as not
        // archived.
        if (account.archived.value_or(false)) {
            continue;
        }
        const double balance = balances[i];
        // A missing flag counts as included; an excluded account is still listed below.
        if (account.includeInNetWorth.value_or(true)) {
            double worth = converter.convert(balance, account.currency, base);
            // A liability lowers the net worth whatever the sign its balance carries.
            if (account.type == u"Credit Card" || account.type == u"Loan") {
                // A Loan balance of 2000 and one of -2000 both add -2000 (after conversion) to the
                // net worth.
                worth = -std::abs(worth);
            }
            netWorth += worth;
        }
        // The listed balance stays in the account's own currency; only the net worth is converted.
        listing.add(kBullet + account.name + QStringLiteral(": ") + account.currency + u' ' + money2(balance));
    }

    // The month is half-open: a transaction at exactly end belongs to the next month.
    const auto [start, end] = monthBounds(m_time);
    double income = 0;
    double spending = 0;
    for (const TxRecord& tx : data.transactions) {
        // An undated transaction is in no month and counts nowhere.
        if (!tx.date || *tx.date < start || *tx.date >= end) {
            continue;
        }
        // Transfers and other kinds count as neither income nor spending.
        if (tx.kind == TxKind::Income) {
            income += converter.toBase(tx.amount, data.text(tx.currency));
        } else if (tx.kind == TxKind::Expense) {
            spending += converter.toBase(tx.amount, data.text(tx.currency));
        }
    }

    QStringList lines;
    lines << QStringLiteral("Base currency: ") + base;
    lines << QStringLiteral("Net worth: ") + base + u' ' + money2(netWorth);
    lines << QStringLiteral("This month \u2014 income: ") + base + u' ' + money2(income) +
                 QStringLiteral(", spending: ") + base + u' ' + money2(spending) + QStringLiteral(", net: ") + base +
                 u' ' + money2(income - spending);
    const QStringList accountLines = listing.withOmissionNote();
    // The "Accounts:" heading appears only when at least one line came back.
    if (!accountLines.isEmpty()) {
        lines << QStringLiteral("Accounts:");
        lines << accountLines;
    }
    return Result<QString>::success(withLeftOutNote(lines, data.leftOut));
}

Result<QString> McpTools::listTransactions(const QJsonObject& args) const
{

    // A missing limit gives 20, and so does one below 1: a limit of 0 or -5 lists up to 20 rows.
    std::int64_t limit = wholePart(numberArgument(args, u"limit").value_or(20));
    if (limit < 1) {
        limit = 20;
    }
    // A missing or empty type matches every transaction.
    QString type = stringValue(args, u"type");
    if (type.isEmpty()) {
        type = QStringLiteral("All");
    }
    // Lowercased once here and compared against lowercased texts, so the search ignores case.
    const QString search = stringValue(args, u"search").toLower();
    // A missing days, or one below 1, sets no age limit.
    const std::int64_t days = wholePart(numberArgument(args, u"days").value_or(0));
    // Without a days limit every transaction passes the age filter.
    const Instant cutoff = days >= 1 ? daysAgo(m_time, days) : std::numeric_limits<Instant>::min();

    using Part = SnapshotRequest::Part;
    const Result<DataSnapshot> loaded = load(Part::Transactions | Part::TxText);
    if (!loaded.ok()) {
        return Result<QString>::failure(loaded.error());
    }
    const DataSnapshot& data = loaded.value();
    // Whether each distinct text contains the search, worked out once rather than once per row.
    std::vector<bool> matchesSearch;
    if (!search.isEmpty()) {
        matchesSearch.reserve(data.texts.size());
        for (const QString& text : data.texts) {
            matchesSearch.push_back(text.toLower().contains(search));
        }
    }
    std::vector<const TxRecord*> kept;
    for (const TxRecord& tx : data.transactions) {
        // The type is matched exactly: "expense" matches nothing when the file writes "Expense".
        if (type != u"All" && data.text(tx.type) != type) {
            continue;
        }
        // A row passes when its payee or its category contains the search.
        if (!search.isEmpty() && !matchesSearch[tx.payee] && !matchesSearch[tx.category]) {
            continue;
        }
        // An undated transaction always passes the age filter; a future one does too.
        if (tx.date && *tx.date < cutoff) {
            continue;
        }
        kept.push_back(&tx);
    }
    // Newest first; undated ones count as the most distant past and keep their file order.
    std::stable_sort(kept.begin(), kept.end(), [](const TxRecord* a, const TxRecord* b) {
        const Instant left = a->date.value_or(std::numeric_limits<Instant>::min());
        const Instant right = b->date.value_or(std::numeric_limits<Instant>::min());
        return left > right;
    });

    const auto matched = std::int64_t(kept.size());
    // With limit 20 and 7 matches, 7 rows are wanted; with limit 20 and 300 matches, 20.
    const std::int64_t wanted = std::min(limit, matched);
    if (wanted == 0) {
        return Result<QString>::success(withLeftOutNote({QStringLiteral("No matching transactions.")}, data.leftOut));
    }
    // The row cap is the smaller of wanted and maxRows: wanted 500 with maxRows 200 caps at 200.
    TextLines rows(int(std::min<std::int64_t>(wanted, m_limits.maxRows)), m_limits.maxReplyChars);
    for (std::int64_t i = 0; i < wanted; ++i) {
        const TxRecord& tx = *kept[size_t(i)];
        const QString& payee = data.text(tx.payee);
        const QString& category = data.text(tx.category);
        const QString day = tx.date ? formatLocalDay(*tx.date, m_time.zone) : QStringLiteral("?");
        // With no payee, the category stands in its place as well as in the brackets.
        const QString line = day + QStringLiteral("  ") + signFor(tx.kind) + data.text(tx.currency) + u' ' +
                             money2(tx.amount) + QStringLiteral("  ") + (payee.isEmpty() ? category : payee) +
                             QStringLiteral(" [") + category + u']';
        // A false from add ends the listing, and the header then counts only the rows actually
        // kept.
        if (!rows.add(line)) {
            break;
        }
    }
    QStringList lines;
    // matched counts every transaction that passed the filters, not only those shown.
    lines << QStringLiteral("Showing %1 of %2:").arg(rows.lines().size()).arg(matched);
    lines << rows.lines();
    return Result<QString>::success(withLeftOutNote(lines, data.leftOut));
}

Result<QString> McpTools::spendingByCategory(const QJsonObject& args) const
{
    using Part = SnapshotRequest::Part;
    const Result<DataSnapshot> loaded =
        load(Part::Settings | Part::FxRates | Part::Transactions | Part::TxText | Part::TxSplits);
    if (!loaded.ok()) {
        return Result<QString>::failure(loaded.error());
    }
    const DataSnapshot& data = loaded.value();
    const Converter converter(data);
    // A missing days, or one below 1, gives the last 30 days.
    std::int64_t days = wholePart(numberArgument(args, u"days").value_or(30));
    if (days < 1) {
        days = 30;
    }
    // Only a lower bound: an expense dated in the future is counted too.
    const Instant cutoff = daysAgo(m_time, days);

    // Totals in the order categories first appear, so equal totals list deterministically.
    std::vector<std::pair<QString, double>> totals;
    QHash<QString, size_t> index;
    // index maps a category to its place in totals; a category seen for the first time is appended
    // at zero.
    const auto addTo = [&](const QString& category, double amount) {
        auto it = index.constFind(category);
        if (it == index.constEnd()) {
            it = index.insert(category, totals.size());
            totals.emplace_back(category, 0.0);
        }
        totals[it.value()].second += amount;
    };

    for (const TxRecord& tx : data.transactions) {
        // Undated transactions and every kind but expense are skipped.
        if (tx.kind != TxKind::Expense || !tx.date || *tx.date < cutoff) {
            continue;
        }
        const QString& currency = data.text(tx.currency);
        // A split transaction counts each split under the split's own category, converted with the
        // parent's currency, and its own amount is not counted; a split list left empty falls back
        // to the transaction's amount and category.
        if (tx.hasSplits() && tx.splitCount > 0) {
            for (std::uint32_t i = 0; i < tx.splitCount; ++i) {
                // The splits of one transaction sit together in data.splits from firstSplit on.
                const SplitRecord& split = data.splits[size_t(tx.firstSplit) + i];
                addTo(data.text(split.category), converter.toBase(split.amount, currency));
            }
        } else {
            addTo(data.text(tx.category), converter.toBase(tx.amount, currency));
        }
    }

    if (totals.empty()) {
        return Result<QString>::success(
            withLeftOutNote({QStringLiteral("No spending in the last %1 days.").arg(days)}, data.leftOut));
    }
    // Stable and descending, so equal totals keep their first-appearance order.
    std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    TextLines listing(m_limits.maxRows, m_limits.maxReplyChars);
    for (const auto& [category, total] : totals) {
        listing.add(kBullet + category + QStringLiteral(": ") + converter.base() + u' ' + money2(total));
    }
    QStringList lines;
    lines << QStringLiteral("Spending by category (last %1 days):").arg(days);
    lines << listing.withOmissionNote();
    return Result<QString>::success(withLeftOutNote(lines, data.leftOut));
}

Result<QString> McpTools::listBudgets() const
{
    using Part = SnapshotRequest::Part;
    const Result<DataSnapshot> loaded =
        load(Part::Settings | Part::FxRates | Part::Budgets | Part::Transactions | Part::TxText | Part::TxSubcategory);
    if (!loaded.ok()) {
        return Result<QString>::failure(loaded.error());
    }
    const DataSnapshot& data = loaded.value();
    // Checked before any conversion, as there is nothing to report against.
    if (data.budgets.empty()) {
        return Result<QString>::success(withLeftOutNote({QStringLiteral("No budgets set.")}, data.leftOut));
    }
    const Converter converter(data);
    const QString& base = converter.base();
    const auto [start, end] = monthBounds(m_time);

    // This month's expenses per category and per category and subcategory, each summed in
    // file order: the same figure a scan per budget gives, in one pass.
    QHash<QString, double> byCategory;
    // Keyed by the pair of category and subcategory texts.
    QHash<std::pair<QString, QString>, double> bySubcategory;
    for (const TxRecord& tx : data.transactions) {
        if (tx.kind != TxKind::Expense || !tx.date || *tx.date < start || *tx.date >= end) {
            continue;
        }
        const double amount = converter.toBase(tx.amount, data.text(tx.currency));
        const QString& category = data.text(tx.category);
        byCategory[category] += amount;
        // Every expense adds to both maps, so a category's total includes its subcategorised
        // expenses.
        bySubcategory[{category, data.text(tx.subcategory)}] += amount;
    }

    TextLines listing(m_limits.maxRows, m_limits.maxReplyChars);
    for (const BudgetRecord& budget : data.budgets) {
        const QString& category = budget.category;
        const QString& subcategory = budget.subcategory;
        const double limit = budget.monthlyLimit;
        // A budget with no subcategory takes the whole category; one with a subcategory takes only
        // that pair; a category with no expenses this month gives 0.
        const double spent =
            subcategory.isEmpty() ? byCategory.value(category, 0.0) : bySubcategory.value({category, subcategory}, 0.0);
        const double remaining = limit - spent;
        QString label = category;
        if (!subcategory.isEmpty()) {
            label += QStringLiteral(" \u203A ") + subcategory;
        }
        QString line = kBullet + label + QStringLiteral(": ") + base + u' ' + money2(spent) + QStringLiteral(" / ") +
                       base + u' ' + money2(limit) + QStringLiteral(" (") + base + u' ';
        // A limit of 100 with 120 spent gives remaining -20, shown as 20 over; exactly 0 remaining
        // shows as left.
        if (remaining >= 0) {
            line += money2(remaining) + QStringLiteral(" left)");
        } else {
            line += money2(spent - limit) + QStringLiteral(" over)");
        }
        listing.add(line);
    }
    QStringList lines;
    lines << QStringLiteral("Budgets this month:");
    lines << listing.withOmissionNote();
    return Result<QString>::success(withLeftOutNote(lines, data.leftOut));
}

Result<QString> McpTools::listGoals() const
{
    // Goals need no rates or transactions, so only they are read and nothing is converted.
    const Result<DataSnapshot> loaded = load(SnapshotRequest::Part::Goals);
    if (!loaded.ok()) {
        return Result<QString>::failure(loaded.error());
    }
    const DataSnapshot& data = loaded.value();
    const std::vector<GoalRecord>& goals = data.goals;
    if (goals.empty()) {
        return Result<QString>::success(withLeftOutNote({QStringLiteral("No savings goals.")}, data.leftOut));
    }
    TextLines listing(m_limits.maxRows, m_limits.maxReplyChars);
    for (const GoalRecord& goal : goals) {
        const double saved = goal.saved;
        const double target = goal.target;
        const QString& currency = goal.currency;
        // A saved of 250 against a target of 1000 gives 25; 1500 against 1000 is capped at 100; a
        // target of 0 or below gives 0 rather than dividing by it.
        const std::int64_t percent = target <= 0 ? 0 : wholePart(std::min(saved / target, 1.0) * 100);
        listing.add(kBullet + goal.name + QStringLiteral(": ") + currency + u' ' + money2(saved) +
                    QStringLiteral(" / ") + currency + u' ' + money2(target) + QStringLiteral(" (") +
                    QString::number(percent) + QStringLiteral("%)"));
    }
    QStringList lines;
    lines << QStringLiteral("Savings goals:");
    lines << listing.withOmissionNote();
    return Result<QString>::success(withLeftOutNote(lines, data.leftOut));
}

} // namespace kv::mcp
