/*
 * Builds a reproducible test document from one seeded random generator: eight fixed wallets, then
 * the requested number of transactions spread back over three years, then small fixed-size lists
 * of budgets, recurring rules, goals, wishes, debts, holdings, contacts, rules, reports, exchange
 * rates and settings. Gen wraps QRandomGenerator with helpers for bounded integers, percentages,
 * cent-rounded amounts, list picks and version-4 ids. Every random value, ids included, comes from
 * that one stream, so the order of draws fixes the document. Adding, removing or reordering any
 * call on g, even one inside a condition, shifts every value drawn after it.
 */
#include "DocumentGenerator.h"

#include "core/model/Catalogues.h"

#include <QRandomGenerator>

namespace kv::bench {
namespace {

class Gen
{
public:
    explicit Gen(quint32 seed)
        : m_rng(seed)
    {
    }

    // A value in [0, n), drawn with an unsigned bound.
    int below(int n) { return int(m_rng.bounded(quint32(n))); }
    // True on average for `percent` draws out of 100: chance(5) holds when below(100) gives 0 to
    // 4.
    bool chance(int percent) { return below(100) < percent; }
    // Uniform in [lo, hi), then rounded to cents: money(1, 400) with a draw of 0.12345 gives
    // 50.25655, which becomes 5026 cents and then 50.26.
    double money(double lo, double hi) { return std::round((lo + m_rng.generateDouble() * (hi - lo)) * 100) / 100; }
    QUuid id()
    {
        // Four 32-bit draws supply the 128 bits. The first word goes in whole, the second is split
        // into its top and low halves, and the third and fourth give one byte each, with the
        // version nibble and variant bits written over.
        quint32 w[4];
        m_rng.fillRange(w, 4);
        // Version 4, variant 1, like QUuid::createUuid, but reproducible.
        return QUuid(w[0], ushort(w[1] >> 16), ushort((w[1] & 0x0FFF) | 0x4000), uchar(0x80 | ((w[2] >> 24) & 0x3F)),
                     uchar(w[2] >> 16), uchar(w[2] >> 8), uchar(w[2]), uchar(w[3] >> 24), uchar(w[3] >> 16),
                     uchar(w[3] >> 8), uchar(w[3]));
    }
    template <typename T>
    const T& pick(const QList<T>& list)
    {
        // The list must not be empty, and each element is equally likely.
        return list.at(below(int(list.size())));
    }

private:
    QRandomGenerator m_rng;
};

const QList<QString> kMerchants{"Whole Foods",  "Trader Joe's",  "Starbucks", "Shell",    "Uber",
                                "Netflix",      "Spotify",       "Amazon",    "Target",   "Costco",
                                "Chipotle",     "Café de Flore", "Lyft",      "Apple",    "Delta Air Lines",
                                "CVS Pharmacy", "Home Depot",    "Airbnb",    "MTN MoMo", "Jumia",
                                "Safaricom",    "Waitrose",      "Tesco",     "IKEA",     "Zara"};
// Tags for transactions: one is added to a fifth of them, and a second to 30% of those.
const QList<QString> kTags{"work", "vacation", "reimbursable", "family", "gift", "tax", "weekend", "online"};
// Names used for income payees, companions, debt counterparties and contact names.
const QList<QString> kPeople{"Ama Mensah", "John Smith", "Akosua", "Kwame", "Léa Martin", "Priya", "Chen Wei"};
// USD fills four of the eight entries, so about half the transactions are in USD. The four other
// codes get one eighth each.
const QList<QString> kCurrencies{"USD", "USD", "USD", "USD", "EUR", "GBP", "GHS", "KES"};

} // namespace

AppData makeDocument(int transactions, quint32 seed)
{
    Gen g(seed);
    AppData d;
    // Every date in the document is placed relative to this fixed end, so the output does not
    // depend on when it is generated.
    const QDateTime end(QDate(2026, 11, 30), QTime(18, 0), Qt::UTC);
    // Three 365-day years in seconds: 94,608,000.
    const qint64 spanSecs = 3LL * 365 * 86400;

    const QList<std::pair<QString, AccountType>> wallets{
        {"Chase Checking", AccountType::Checking}, {"Ally Savings", AccountType::Savings},
        {"Amex Gold", AccountType::CreditCard},    {"Cash", AccountType::Cash},
        {"M-Pesa", AccountType::MobileMoney},      {"Vanguard", AccountType::Investment},
        {"Car Loan", AccountType::Loan},           {"Euro Account", AccountType::Checking}};
    for (const auto& [name, type] : wallets) {
        Account a;
        a.id = g.id();
        a.name = name;
        a.type = type;
        a.openingBalance = g.money(0, 20000);
        // The currency follows the wallet's name, not its type: two named wallets get EUR and KES,
        // and all the others get USD. Only credit cards get a limit.
        a.currency = name == "Euro Account" ? "EUR" : (name == "M-Pesa" ? "KES" : "USD");
        a.creditLimit = type == AccountType::CreditCard ? 15000 : 0;
        // About 5% of wallets come out archived and 30% carry the note. With only eight wallets,
        // the seed alone decides which ones.
        a.archived = g.chance(5);
        a.note = g.chance(30) ? "Primary" : "";
        d.accounts.append(a);
    }

    const auto& expense = Categories::defaultExpense();
    const auto& income = Categories::defaultIncome();
    // Reserved once, so appending `transactions` items does not reallocate the list as it grows.
    d.transactions.reserve(transactions);
    for (int i = 0; i < transactions; ++i) {
        Transaction t;
        t.id = g.id();
        // Newest first, as the store keeps them.
        t.date = end.addSecs(-(spanSecs * i) / qMax(1, transactions) - g.below(3600));
        const int kind = g.below(100);
        // below(100) splits 85 / 10 / 5: values 0–84 give expenses, 85–94 income and 95–99
        // transfers.
        t.type = kind < 85 ? TxType::Expense : (kind < 95 ? TxType::Income : TxType::Transfer);
        t.currency = g.pick(kCurrencies);
        t.amount = t.type == TxType::Income ? g.money(100, 5000) : g.money(1, 400);
        if (t.type == TxType::Expense) {
            t.payee = g.pick(kMerchants);
            t.category = g.pick(expense);
        } else if (t.type == TxType::Income) {
            t.payee = g.chance(50) ? "ACME Corp" : g.pick(kPeople);
            t.category = g.pick(income);
        } else {
            t.payee = "Transfer";
            t.category = "Transfer";
        }
        if (g.chance(20))
            t.subcategory = "Sub " + QString::number(g.below(5));
        if (g.chance(25))
            t.note = "Note for " + t.payee + (g.chance(10) ? "\nsecond line with \"quotes\"" : "");
        // One transaction in five keeps the default accountID. A transfer always draws a second
        // wallet, which can be the same one.
        if (g.chance(80))
            t.accountID = d.accounts.at(g.below(int(d.accounts.size()))).id;
        if (t.type == TxType::Transfer)
            t.transferAccountID = d.accounts.at(g.below(int(d.accounts.size()))).id;
        if (g.chance(20)) {
            t.tags.append(g.pick(kTags));
            if (g.chance(30))
                t.tags.append(g.pick(kTags));
        }
        if (t.type == TxType::Expense && g.chance(8)) {
            // 60% of the amount, to the cent, goes to the first split and the rest to the second.
            // For 10.05, first is 6.03 and the second gets 4.02, so the two splits add up to the
            // amount.
            const double first = std::round(t.amount * 60) / 100;
            Split a;
            a.id = g.id();
            a.category = g.pick(expense);
            a.amount = first;
            Split b;
            b.id = g.id();
            b.category = g.pick(expense);
            b.subcategory = g.chance(30) ? "Household" : "";
            b.amount = std::round((t.amount - first) * 100) / 100;
            t.splits = {a, b};
        }
        if (g.chance(3))
            t.attachment = t.id.toString(QUuid::WithoutBraces).toUpper() + ".jpg";
        t.cleared = g.chance(70);
        if (g.chance(10))
            t.companions.append(g.pick(kPeople));
        d.transactions.append(std::move(t));
    }

    // This needs at least 12 default expense categories. Every fourth budget (i = 0, 4, 8) has a
    // subcategory, and every third (0, 3, 6, 9) rolls over.
    for (int i = 0; i < 12; ++i) {
        Budget b;
        b.id = g.id();
        b.category = expense.at(i);
        b.subcategory = i % 4 == 0 ? "Sub 1" : "";
        b.monthlyLimit = g.money(50, 1500);
        b.rollover = i % 3 == 0;
        d.budgets.append(b);
    }
    for (int i = 0; i < 10; ++i) {
        RecurringRule r;
        r.id = g.id();
        // Names and categories alternate; only i = 9 is income and only i = 7 is disabled.
        // Frequencies cycle through the first four entries, and next dates fall 3 days apart from
        // end.
        r.name = i % 2 ? "Netflix" : "Rent";
        r.amount = g.money(10, 2000);
        r.type = i == 9 ? TxType::Income : TxType::Expense;
        r.category = i % 2 ? "Subscriptions" : "Rent";
        r.frequency = allRecurFrequencies().at(i % 4);
        r.nextDate = end.addDays(qint64{i} * 3);
        r.enabled = i != 7;
        d.recurring.append(r);
    }
    for (int i = 0; i < 5; ++i) {
        SavingsGoal s;
        s.id = g.id();
        s.name = i == 0 ? "Emergency Fund" : "Goal " + QString::number(i);
        s.target = g.money(1000, 20000);
        s.saved = g.money(0, 1000);
        // Only odd-numbered goals get a target date, 6 + i months after end. Only goal 3 is
        // recurring.
        if (i % 2)
            s.targetDate = end.addMonths(6 + i);
        s.recurring = i == 3;
        s.desc = "Saving up for something nice.";
        d.goals.append(s);
    }
    for (int i = 0; i < 8; ++i) {
        WishlistItem w;
        w.id = g.id();
        w.name = "Wish " + QString::number(i);
        w.price = g.money(20, 3000);
        w.saved = g.money(0, 20);
        w.priority = allWishPriorities().at(i % 4);
        // Wishes 0, 3 and 6 get a target date. Priorities cycle through the first four values.
        if (i % 3 == 0)
            w.targetDate = end.addMonths(i);
        w.url = "https://example.com/item/" + QString::number(i);
        d.wishlist.append(w);
    }
    for (int i = 0; i < 6; ++i) {
        Debt debt;
        debt.id = g.id();
        debt.counterparty = g.pick(kPeople);
        // Odd debts are owed to the user and even ones get a due date. Each debt has four
        // payments, one per month going back from end. Debts 0 and 3 are instalment loans of 250.
        debt.kind = i % 2 ? DebtKind::OwedToMe : DebtKind::IOwe;
        debt.title = "Loan " + QString::number(i);
        debt.principal = g.money(500, 10000);
        if (i % 2 == 0)
            debt.dueDate = end.addMonths(i + 1);
        for (int p = 0; p < 4; ++p) {
            DebtPayment pay;
            pay.id = g.id();
            pay.date = end.addMonths(-p);
            pay.amount = g.money(50, 300);
            debt.payments.append(pay);
        }
        debt.isInstallment = i % 3 == 0;
        debt.installmentAmount = debt.isInstallment ? 250 : 0;
        debt.installmentFrequency = allRecurFrequencies().at(i % 4);
        d.debts.append(debt);
    }
    const QList<std::tuple<QString, QString, HoldingKind>> assets{{"Apple", "AAPL", HoldingKind::Stock},
                                                                  {"Bitcoin", "bitcoin", HoldingKind::Crypto},
                                                                  {"Ethereum", "ethereum", HoldingKind::Crypto},
                                                                  {"Index Fund", "VTI", HoldingKind::Other}};
    for (const auto& [name, symbol, kind] : assets) {
        Holding h;
        h.id = g.id();
        h.name = name;
        h.symbol = symbol;
        h.kind = kind;
        h.quantity = g.money(0, 50);
        h.costBasis = g.money(100, 10000);
        h.currentPrice = g.money(10, 60000);
        d.holdings.append(h);
    }
    for (int i = 0; i < 40; ++i) {
        Contact c;
        c.id = g.id();
        c.name = kPeople.at(i % kPeople.size()) + " " + QString::number(i);
        c.email = "person" + QString::number(i) + "@example.com";
        c.phone = "+1 555 010" + QString::number(i % 10);
        // Every third contact (i = 0, 3, 6, …) gets the "google" source and a resource name
        // numbered 1000 + i. The others get an empty resource name.
        c.source = i % 3 == 0 ? "google" : "manual";
        c.googleResourceName = c.source == "google" ? "people/c" + QString::number(1000 + i) : "";
        d.contacts.append(c);
    }
    for (int i = 0; i < 10; ++i) {
        CategoryRule r;
        r.id = g.id();
        // This needs at least 10 merchants and 10 default expense categories. Rules 0, 3, 6 and 9
        // match on the payee field, and the others on any field.
        r.contains = kMerchants.at(i).toLower();
        r.field = i % 3 == 0 ? "payee" : "any";
        r.category = expense.at(i);
        d.rules.append(r);
    }
    for (int i = 0; i < 3; ++i) {
        SavedReport r;
        r.id = g.id();
        r.created = end.addMonths(-i);
        r.title = "Month " + QString::number(i) + " Report";
        r.body = "## Summary\n\nYou spent **less** than last month.\n\n- Dining: down 12%\n- Travel: up 4%";
        d.reports.append(r);
    }
    for (const auto& c : Currencies::all())
        d.fxRates.insert(c.code, c.code == "USD" ? 1.0 : g.money(0.001, 2));

    auto& s = d.settings;
    s.userName = "Alex";
    s.customExpenseCategories = {"Coffee", "Kids"};
    s.customIncomeCategories = {"Side hustle"};
    s.hiddenDefaultCategories = {"Pets"};
    s.subcategories = {{"Dining", {"Lunch", "Dinner"}}, {"Transport", {"Fuel", "Parking"}}};
    s.merchantLogos = {{"starbucks", "starbucks.png"}, {"netflix", "netflix.png"}};
    // Keyed by the first wallet's id in upper case without braces. Round-up savings point at the
    // first goal.
    s.accountLogos = {{d.accounts.first().id.toString(QUuid::WithoutBraces).toUpper(), "chase.png"}};
    s.roundUpEnabled = true;
    s.roundUpGoalID = d.goals.first().id;
    s.lastAutoReportMonth = "2026-10";
    s.notificationsEnabled = true;
    return d;
}

} // namespace kv::bench
