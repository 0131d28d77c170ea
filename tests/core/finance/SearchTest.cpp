/*
 * Checks Search on small documents built by hand. It covers the search across transactions,
 * budgets, debts, wishlist items, goals, accounts and contacts, the duplicate flags for incoming
 * transactions, contact suggestions, the list of known merchants, and finance_detail::CiMatcher.
 * The tests compare hit texts, sections, counts or flags exactly. Hits come grouped by kind in a
 * fixed order, and tests that format money run under test::ScopedLocale. The matcher test checks
 * CiMatcher against QString::contains with Qt::CaseInsensitive on chosen and random text.
 */
#include "FinanceTestUtil.h"

#include "core/finance/FinanceDetail.h"
#include "core/finance/Search.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Flattens each hit into kind|title|subtitle so a whole result list can be compared in one
// assertion.
QStringList titles(const QList<SearchHit>& hits)
{
    QStringList out;
    for (const SearchHit& h : hits)
        out << h.kind + QLatin1Char('|') + h.title + QLatin1Char('|') + h.subtitle;
    return out;
}

TEST(Search, ShortQueriesFindNothing)
{
    AppData data;
    Transaction t = test::expense(5, test::local(2026, 1, 1), QStringLiteral("a"));
    t.payee = QStringLiteral("ab");
    data.transactions = {t};
    // The query is trimmed first, so a single letter padded with blanks still counts as too short
    // and finds nothing.
    EXPECT_TRUE(Search::search(data, QStringLiteral("a")).isEmpty());
    EXPECT_TRUE(Search::search(data, QStringLiteral(" \ta\t ")).isEmpty());
    EXPECT_TRUE(Search::search(data, QStringLiteral("e\u0301")).isEmpty()); // one user-perceived character
    // Two letters after trimming match the payee ab ignoring case, giving one hit for the one
    // transaction.
    EXPECT_EQ(Search::search(data, QStringLiteral(" AB ")).size(), 1);
}

TEST(Search, HitTextsOfEveryKind)
{
    test::ScopedLocale us;
    AppData data;
    data.fxRates[QStringLiteral("EUR")] = 2;
    Transaction t =
        test::expense(1234.5, test::local(2026, 3, 4, 22), QStringLiteral("Groceries"), QStringLiteral("EUR"));
    t.payee = QStringLiteral("Fresh Market");
    // With no payee the title falls back to the category, which is also where fresh matches.
    Transaction nameless = test::income(12, test::local(2026, 3, 5), QStringLiteral("Fresh fees"));
    Transaction tagged = test::expense(1, test::local(2026, 3, 6), QStringLiteral("Other"));
    // Matches only through a tag; its title and subtitle show the category Other.
    tagged.tags = {QStringLiteral("x"), QStringLiteral("FRESHEST")};
    Transaction companion = test::expense(1, test::local(2026, 3, 7), QStringLiteral("Other"));
    // Matches only through a companion's name.
    companion.companions = {QStringLiteral("Fresh Prince")};
    // The last transaction matches nothing and gives no hit.
    data.transactions = {t, nameless, tagged, companion, test::expense(1, test::local(2026, 3, 8))};

    Budget b;
    b.category = QStringLiteral("Dining");
    // Matches through the subcategory; the title joins category and subcategory with ›.
    b.subcategory = QStringLiteral("Fresh juice");
    b.monthlyLimit = 80;
    Budget plain;
    // Refresh contains fresh in the middle of the word.
    plain.category = QStringLiteral("Refresh");
    plain.monthlyLimit = 10;
    data.budgets = {b, plain};

    Debt d;
    d.counterparty = QStringLiteral("Fresh Bank");
    d.principal = 500;
    // Settled, with 600 paid against a principal of 500; the amount shown is $0.00.
    d.settled = true;
    d.currency = QStringLiteral("EUR");
    d.payments = {DebtPayment{QUuid::createUuid(), test::local(2026, 1, 1), 200, {}},
                  DebtPayment{QUuid::createUuid(), test::local(2026, 1, 1), 400, {}}};
    data.debts = {d};

    WishlistItem w;
    w.name = QStringLiteral("Bike");
    // Bike matches through its note.
    w.note = QStringLiteral("fresh paint");
    w.price = 300;
    w.currency = QStringLiteral("GBP");
    data.wishlist = {w};

    SavingsGoal g;
    g.name = QStringLiteral("Fresh start");
    g.saved = 10;
    g.target = 1000;
    // XOF is shown by its code, not by a symbol.
    g.currency = QStringLiteral("XOF");
    data.goals = {g};

    Account acc = test::wallet(QStringLiteral("Fresh Wallet"), AccountType::Cash, 25, QStringLiteral("GHS"));
    Account archived = test::wallet(QStringLiteral("Fresh old"), AccountType::Cash, 1);
    // Archived accounts are left out of the results.
    archived.archived = true;
    data.accounts = {acc, archived};

    Contact c;
    c.name = QStringLiteral("Freshta");
    c.email = QStringLiteral("f@example.org");
    data.contacts = {c};

    const QList<SearchHit> hits = Search::search(data, QStringLiteral("fresh"));
    EXPECT_EQ(titles(hits), (QStringList{
                                "Transaction|Fresh Market \u2014 \u20AC1,234.50|2026-03-04 \u00B7 Groceries",
                                "Transaction|Fresh fees \u2014 $12.00|2026-03-05 \u00B7 Fresh fees",
                                "Transaction|Other \u2014 $1.00|2026-03-06 \u00B7 Other",
                                "Transaction|Other \u2014 $1.00|2026-03-07 \u00B7 Other",
                                "Budget|Dining \u203A Fresh juice|$80.00/mo",
                                "Budget|Refresh|$10.00/mo",
                                "Debt|Fresh Bank|I Owe \u00B7 $0.00",
                                "Wishlist|Bike|\u00A3300.00",
                                "Goal|Fresh start|XOF 10.00 / XOF 1,000.00",
                                "Account|Fresh Wallet|\u20B525.00",
                                "Contact|Freshta|f@example.org",
                            }));
    // Each hit also names the section it belongs to, in the same order as the kinds above.
    const QList<Section> sections = {Section::Transactions, Section::Transactions, Section::Transactions,
                                     Section::Transactions, Section::Budgets,      Section::Budgets,
                                     Section::Debts,        Section::Wishlist,     Section::Goals,
                                     Section::Accounts,     Section::Contacts};
    for (int i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits.at(i).section, sections.at(i)) << i;
    // Hits carry their item's id, so the two transactions give different ids.
    EXPECT_NE(hits.at(0).id, hits.at(1).id);
}

TEST(Search, AccountTypeMatches)
{
    test::ScopedLocale us;
    AppData data;
    data.accounts = {test::wallet(QStringLiteral("Visa"), AccountType::CreditCard, 0),
                     test::wallet(QStringLiteral("Amex"), AccountType::CreditCard, 0),
                     test::wallet(QStringLiteral("Cash"), AccountType::Cash, 0)};
    // Credit matches the account type of the two credit cards, though neither name contains it.
    EXPECT_EQ(Search::search(data, QStringLiteral("Credit")).size(), 2);
}

TEST(Search, Caps)
{
    AppData data;
    for (int i = 0; i < 60; ++i) {
        Transaction t = test::expense(1, test::local(2026, 1, 1));
        t.payee = QStringLiteral("Shop %1").arg(i);
        data.transactions.append(t);
    }
    Budget b;
    b.category = QStringLiteral("Shopping");
    data.budgets = {b};
    for (int i = 0; i < 60; ++i) {
        Contact c;
        c.name = QStringLiteral("Shop person %1").arg(i);
        data.contacts.append(c);
    }
    const QList<SearchHit> hits = Search::search(data, QStringLiteral("shop"));
    // 81 hits in all. First come 41 transactions in stored order (Shop 0 to Shop 40), then the
    // budget. Last come the first 39 contacts (Shop person 0 to 38).
    ASSERT_EQ(hits.size(), 81);
    EXPECT_EQ(hits.at(40).title.left(7), QStringLiteral("Shop 40"));
    EXPECT_EQ(hits.at(41).kind, QStringLiteral("Budget"));
    EXPECT_EQ(hits.at(42).kind, QStringLiteral("Contact"));
    EXPECT_EQ(hits.last().title, QStringLiteral("Shop person 38"));
}

TEST(Search, DuplicateFlags)
{
    AppData data;
    // At a rate of 1.1 the stored EUR 10 is worth 11 in base currency, and candidates are compared
    // in base currency.
    data.fxRates[QStringLiteral("EUR")] = 1.1;
    Transaction stored = test::expense(10, test::local(2026, 5, 3, 9), QStringLiteral("Dining"), QStringLiteral("EUR"));
    stored.payee = QStringLiteral("Cafe Nero");
    Transaction storedIncome = test::income(50, test::local(2026, 5, 4, 9));
    storedIncome.payee = QStringLiteral("Acme Ltd");
    data.transactions = {stored, storedIncome};

    auto cand = [](TxType type, double amount, const QDateTime& when, const QString& payee,
                   const QString& currency = QStringLiteral("USD")) {
        Transaction t = test::tx(type, amount, when, QStringLiteral("Other"), currency);
        t.payee = payee;
        return t;
    };
    // A candidate is flagged when a stored transaction has the same type, the same local day,
    // nearly the same base amount, and a payee that contains the other's or the candidate's payee
    // is empty. Letter case is ignored and containment works either way. An amount 0.005 off
    // counts as the same; 0.011 off does not.
    const struct
    {
        const char* name;
        Transaction candidate;
        bool flagged;
    } cases[] = {
        {"same value in base currency", cand(TxType::Expense, 11.005, test::local(2026, 5, 3, 23), "cafe nero"), true},
        {"letter case and an extra word", cand(TxType::Expense, 11, test::local(2026, 5, 3, 0), "CAFE NERO LONDON"),
         true},
        {"empty candidate payee", cand(TxType::Expense, 11, test::local(2026, 5, 3, 12), ""), true},
        {"another day", cand(TxType::Expense, 11, test::local(2026, 5, 4, 0), "Cafe Nero"), false},
        {"another type", cand(TxType::Income, 11, test::local(2026, 5, 3, 12), "Cafe Nero"), false},
        {"differs by a cent", cand(TxType::Expense, 11.011, test::local(2026, 5, 3, 12), "Cafe Nero"), false},
        {"other payee", cand(TxType::Expense, 11, test::local(2026, 5, 3, 12), "Starbucks"), false},
        {"stored payee inside candidate's", cand(TxType::Income, 50, test::local(2026, 5, 4, 1), "ACME"), true},
    };
    QList<Transaction> candidates;
    for (const auto& c : cases)
        candidates << c.candidate;
    candidates << candidates.last(); // candidates never flag each other
    // One flag per candidate, in candidate order.
    const QList<bool> flags = Search::duplicateFlags(data, candidates);
    ASSERT_EQ(flags.size(), candidates.size());
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        EXPECT_EQ(flags.at(i), cases[i].flagged) << cases[i].name;
    // The copied last candidate is flagged against the stored income, just like the original.
    EXPECT_TRUE(flags.last());

    AppData empty;
    // When nothing is stored, nothing is flagged.
    EXPECT_EQ(Search::duplicateFlags(empty, {candidates.first()}), QList<bool>{false});
}

TEST(Search, DuplicateDayFollowsTheLocalZone)
{
    // Days are local calendar days, so the zone decides which stored date a candidate falls on.
    test::ScopedZone berlin("Europe/Berlin");
    AppData data;
    data.transactions = {test::expense(5, test::local(2026, 3, 29, 0, 30))};
    // 23:30 the day before in Berlin is another day, though only an hour earlier.
    EXPECT_EQ(Search::duplicateFlags(data, {test::expense(5, test::local(2026, 3, 28, 23, 30)),
                                            test::expense(5, test::local(2026, 3, 29, 23, 59))}),
              (QList<bool>{false, true}));
}

TEST(Search, ContactSuggestions)
{
    AppData data;
    for (const char* name : {"Abena", "Kofi Annan", "Nana", "Zoe"}) {
        Contact c;
        c.name = QString::fromLatin1(name);
        data.contacts << c;
    }
    auto names = [](const QList<Contact>& list) {
        QStringList out;
        for (const Contact& c : list)
            out << c.name;
        return out;
    };
    // A blank query lists the first contacts in stored order, up to the limit.
    EXPECT_EQ(names(Search::contactSuggestions(data, QStringLiteral("  "), 2)), (QStringList{"Abena", "Kofi Annan"}));
    // NA matches anywhere in the name, ignoring case; six are allowed and three are found.
    EXPECT_EQ(names(Search::contactSuggestions(data, QStringLiteral("NA"), 6)),
              (QStringList{"Abena", "Kofi Annan", "Nana"}));
    // The limit keeps only the first match.
    EXPECT_EQ(names(Search::contactSuggestions(data, QStringLiteral("na"), 1)), (QStringList{"Abena"}));
    // A negative limit returns nothing.
    EXPECT_TRUE(Search::contactSuggestions(data, QString(), -1).isEmpty());
}

TEST(Search, KnownMerchants)
{
    AppData data;
    // Starbucks padded with blanks and STARBUCKS count as one merchant, as do amazon and Amazon.
    // The spelling met first is kept, and the empty payee is dropped.
    const char* payees[] = {"  Starbucks ", "amazon", "", "STARBUCKS", "Amazon", "   ", "zara", "Aldi"};
    for (const char* p : payees) {
        Transaction t = test::expense(1, test::local(2026, 1, 1));
        t.payee = QString::fromLatin1(p);
        data.transactions << t;
    }
    // Sorted ignoring case by the kept spelling, with leading blanks sorting before letters.
    EXPECT_EQ(Search::knownMerchants(data), (QStringList{"   ", "  Starbucks ", "Aldi", "amazon", "zara"}));
}

TEST(Search, MatcherAgreesWithQtCaseInsensitiveContains)
{
    // The haystacks include characters with unusual case mappings: the Kelvin sign, sharp s, long
    // s, dotted capital I, Greek sigma, and an emoji outside the Basic Multilingual Plane.
    const QStringList haystacks = {QStringLiteral("Caf\u00E9 Kelvin \u212A"),
                                   QStringLiteral("STRA\u00DFE"),
                                   QStringLiteral("stra\u017Fse"),
                                   QStringLiteral("\U0001F600 emoji"),
                                   QStringLiteral("\u0130stanbul"),
                                   QStringLiteral("ISTANBUL"),
                                   QStringLiteral(""),
                                   QStringLiteral("k"),
                                   QStringLiteral("\u00C9COLE"),
                                   QStringLiteral("Groceries"),
                                   QStringLiteral("\u03A3\u03BF\u03C6\u03AF\u03B1")};
    // The empty needle is included and must agree as well.
    const QStringList needles = {QStringLiteral("k"),      QStringLiteral("KELVIN k"),
                                 QStringLiteral("ss"),     QStringLiteral("\u00DF"),
                                 QStringLiteral("s"),      QStringLiteral("istanbul"),
                                 QStringLiteral("\u00E9"), QStringLiteral("\u00E9cole"),
                                 QStringLiteral("GROC"),   QStringLiteral("\u03C3\u03BF\u03C6"),
                                 QStringLiteral("emoji"),  QStringLiteral("")};
    for (const QString& n : needles) {
        const finance_detail::CiMatcher m(n);
        for (const QString& h : haystacks)
            EXPECT_EQ(m.in(h), h.contains(n, Qt::CaseInsensitive)) << n.toStdString() << " in " << h.toStdString();
    }
    // Random ASCII-and-Latin-1 texts.
    QRandomGenerator rng(7);
    const QString alphabet = QStringLiteral("abcABC \u00E9\u00C9\u212A\u017Fks");
    // 2000 pairs: haystacks of 0 to 11 characters and needles of 1 to 3, drawn from an alphabet
    // that mixes ASCII with é, É, the Kelvin sign and long s.
    for (int i = 0; i < 2000; ++i) {
        QString h;
        QString n;
        for (int k = int(rng.bounded(12)); k > 0; --k)
            h += alphabet.at(rng.bounded(alphabet.size()));
        for (int k = 1 + int(rng.bounded(3)); k > 0; --k)
            n += alphabet.at(rng.bounded(alphabet.size()));
        EXPECT_EQ(finance_detail::CiMatcher(n).in(h), h.contains(n, Qt::CaseInsensitive))
            << n.toStdString() << " in " << h.toStdString();
    }
}

} // namespace
