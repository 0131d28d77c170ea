// What a data file from another device or an older version may hold beyond what the program lets in
// at its other doors: absurd numbers cost their record, repeated ids are made unique, and texts of
// megabytes are held shortened while the file keeps them whole.
#include "CpuTime.h"
#include "ModelTestUtil.h"

#include "core/model/LongTexts.h"
#include "core/model/Plausible.h"

#include <QUuid>

#include <algorithm>
#include <functional>

using namespace kv;
using kv::test::decodeOk;
using kv::test::encodeOk;
using kv::test::wrap;

namespace {

QByteArray plausibilityId(int i)
{
    return QStringLiteral("0E8F7D6C-5B4A-4321-8FED-%1").arg(i, 12, 10, QLatin1Char('0')).toLatin1();
}

// One number field of one list: the element holding `value`, its id the i-th test id.
struct NumberField
{
    const char* name;
    const char* list;
    std::function<QByteArray(const QByteArray& value, const QByteArray& id)> element;
};

void PrintTo(const NumberField& c, std::ostream* os)
{
    *os << c.name;
}

#define DATE "\"2025-01-01T00:00:00Z\""
QByteArray accountWith(const char* field, const QByteArray& v, const QByteArray& id)
{
    QByteArray balance = "0", limit = "0";
    (QByteArray(field) == "openingBalance" ? balance : limit) = v;
    return "{\"id\":\"" + id + "\",\"name\":\"Cash\",\"type\":\"Cash\",\"openingBalance\":" + balance +
           ",\"currency\":\"USD\",\"creditLimit\":" + limit +
           ",\"includeInNetWorth\":true,\"archived\":false,\"note\":\"\"}";
}

QByteArray holdingWith(const char* field, const QByteArray& v, const QByteArray& id)
{
    QByteArray quantity = "1", cost = "1", price = "1";
    const QByteArray f(field);
    (f == "quantity" ? quantity : f == "costBasis" ? cost : price) = v;
    return "{\"id\":\"" + id +
           "\",\"name\":\"BTC\",\"symbol\":\"bitcoin\",\"kind\":\"Crypto\",\"quantity\":" + quantity +
           ",\"costBasis\":" + cost + ",\"currentPrice\":" + price + ",\"currency\":\"USD\"}";
}

// clang-format off
const NumberField kNumberFields[] = {
    {"TransactionAmount", "transactions", [](auto v, auto id) { return "{\"id\":\"" + id + "\",\"amount\":" + v + "}"; }},
    {"SplitAmount", "transactions", [](auto v, auto id) {
         return "{\"id\":\"" + id + "\",\"splits\":[{\"id\":\"" + id + "\",\"category\":\"Food\",\"subcategory\":\"\",\"amount\":" + v + "}]}"; }},
    {"BudgetLimit", "budgets", [](auto v, auto id) { return "{\"id\":\"" + id + "\",\"monthlyLimit\":" + v + "}"; }},
    {"WishPrice", "wishlist", [](auto v, auto id) { return "{\"id\":\"" + id + "\",\"price\":" + v + "}"; }},
    {"WishSaved", "wishlist", [](auto v, auto id) { return "{\"id\":\"" + id + "\",\"saved\":" + v + "}"; }},
    {"RecurringAmount", "recurring", [](auto v, auto id) {
         return "{\"id\":\"" + id + "\",\"name\":\"Gym\",\"amount\":" + v + ",\"type\":\"Expense\",\"category\":\"Health\","
                "\"frequency\":\"Monthly\",\"nextDate\":" DATE ",\"enabled\":true}"; }},
    {"GoalTarget", "goals", [](auto v, auto id) { return "{\"id\":\"" + id + "\",\"target\":" + v + "}"; }},
    {"GoalSaved", "goals", [](auto v, auto id) { return "{\"id\":\"" + id + "\",\"saved\":" + v + "}"; }},
    {"WalletOpeningBalance", "accounts", [](auto v, auto id) { return accountWith("openingBalance", v, id); }},
    {"WalletCreditLimit", "accounts", [](auto v, auto id) { return accountWith("creditLimit", v, id); }},
    {"DebtPrincipal", "debts", [](auto v, auto id) { return "{\"id\":\"" + id + "\",\"principal\":" + v + "}"; }},
    {"DebtInstallment", "debts", [](auto v, auto id) { return "{\"id\":\"" + id + "\",\"installmentAmount\":" + v + "}"; }},
    {"DebtPayment", "debts", [](auto v, auto id) {
         return "{\"id\":\"" + id + "\",\"payments\":[{\"id\":\"" + id + "\",\"date\":" DATE ",\"amount\":" + v + ",\"note\":\"\"}]}"; }},
    {"HoldingQuantity", "holdings", [](auto v, auto id) { return holdingWith("quantity", v, id); }},
    {"HoldingCostBasis", "holdings", [](auto v, auto id) { return holdingWith("costBasis", v, id); }},
    {"HoldingPrice", "holdings", [](auto v, auto id) { return holdingWith("currentPrice", v, id); }},
};
// clang-format on
#undef DATE

qsizetype listSize(const AppData& d, const QByteArray& list)
{
    const std::pair<const char*, qsizetype> sizes[] = {
        {"transactions", d.transactions.size()},
        {"budgets", d.budgets.size()},
        {"wishlist", d.wishlist.size()},
        {"recurring", d.recurring.size()},
        {"goals", d.goals.size()},
        {"accounts", d.accounts.size()},
        {"debts", d.debts.size()},
        {"holdings", d.holdings.size()},
    };
    for (const auto& [name, size] : sizes) {
        if (list == name)
            return size;
    }
    ADD_FAILURE() << "no list " << list.toStdString();
    return -1;
}

class AbsurdNumber : public testing::TestWithParam<NumberField>
{
};

// 1e308 is finite, so it passed as a number; two of them made every total infinite.
TEST_P(AbsurdNumber, CostsItsRecordLikeAnUnreadableValue)
{
    const NumberField& c = GetParam();
    for (const QByteArray value : {"1e308", "-1e308", "1.0000001e12", "-2e12", "1.7976931348623157e308"}) {
        SCOPED_TRACE(value.toStdString());
        const QByteArray json =
            wrap(c.list, "[" + c.element("12.5", plausibilityId(1)) + "," + c.element(value, plausibilityId(2)) + "]");
        const DecodedDocument doc = decodeOk(json);
        EXPECT_EQ(listSize(doc.data, c.list), 1);
        EXPECT_EQ(doc.faults.recordsLeftOut(c.list), 1);
        EXPECT_TRUE(doc.faults.describe().endsWith(QStringLiteral(" could not be read and was left out")))
            << doc.faults.describe().toStdString();
    }
    // The bounds themselves are what the forms let a user type.
    for (const QByteArray value : {"1e12", "-1e12", "0", "0.01"}) {
        SCOPED_TRACE(value.toStdString());
        const DecodedDocument doc = decodeOk(wrap(c.list, "[" + c.element(value, plausibilityId(3)) + "]"));
        EXPECT_EQ(listSize(doc.data, c.list), 1);
        EXPECT_TRUE(doc.clean()) << doc.faults.describe().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(DataFile, AbsurdNumber, testing::ValuesIn(kNumberFields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFilePlausibility, AbsurdSettingsTakeTheirDefaults)
{
    for (const char* key : {"roundUpTo", "monthlyIncomeHint"}) {
        SCOPED_TRACE(key);
        const DecodedDocument doc = decodeOk(QByteArray(R"({"settings":{"userName":"Ama",")") + key + R"(":1e308}})");
        EXPECT_EQ(doc.data.settings.roundUpTo, AppSettings().roundUpTo);
        EXPECT_EQ(doc.data.settings.monthlyIncomeHint, AppSettings().monthlyIncomeHint);
        EXPECT_EQ(doc.data.settings.userName, "Ama");
        EXPECT_EQ(
            doc.faults.describe(),
            QStringLiteral("the setting “%1” could not be read and is back to its default").arg(QLatin1String(key)));
    }
}

// One exchange rate the program cannot convert with is left out alone and named; every other rate
// keeps converting. A stored 0 is a rate (its currency counts for nothing) and is kept, as are the
// bounds of any quote. A table that is not an object at all is still unreadable as a whole.
TEST(DataFilePlausibility, ARateThatCannotBeUsedIsLeftOutAloneAndNamed)
{
    struct Case
    {
        const char* name;
        QByteArray rates; // beside "USD": 1 and "EUR": 0.5
        QMap<QString, double> kept;
        QString faults; // empty: read clean
    };
    const QMap<QString, double> good = {{"USD", 1.0}, {"EUR", 0.5}};
    const auto with = [&good](const QMap<QString, double>& more) {
        QMap<QString, double> out = good;
        out.insert(more);
        return out;
    };
    const Case cases[] = {
        {"a stored 0", R"("ZZZ":0)", with({{"ZZZ", 0.0}}), ""},
        {"a stored -0", R"("ZZZ":-0.0)", with({{"ZZZ", 0.0}}), ""},
        {"the bounds of a quote", R"("IRR":1e-9,"XAU":1e9)", with({{"IRR", 1e-9}, {"XAU", 1e9}}), ""},
        {"a negative rate", R"("ZZZ":-1.1)", good, "the exchange rate of “ZZZ” could not be used and was left out"},
        {"past the largest quote", R"("ZZZ":1e10)", good,
         "the exchange rate of “ZZZ” could not be used and was left out"},
        {"below the smallest quote", R"("ZZZ":9e-10)", good,
         "the exchange rate of “ZZZ” could not be used and was left out"},
        {"not finite in a double", R"("ZZZ":1e400)", good,
         "the exchange rate of “ZZZ” could not be used and was left out"},
        {"written as text", R"("ZZZ":"0.5")", good, "the exchange rate of “ZZZ” could not be used and was left out"},
        {"null, a list, an object", R"("AAA":null,"BBB":[1],"CCC":{"x":1},"DDD":2)", with({{"DDD", 2.0}}),
         "the exchange rates of “AAA”, “BBB” and “CCC” could not be used and were left out"},
        {"one of each beside a 0", R"("NEG":-1,"BIG":1e10,"TXT":"x","ZZZ":0)", with({{"ZZZ", 0.0}}),
         "the exchange rates of “NEG”, “BIG” and “TXT” could not be used and were left out"},
        {"a long code, named in part", R"("ABCDEFGHIJKLMNOPQRSTUVWXYZ":-1)", good,
         "the exchange rate of “ABCDEFGHIJKLMNO…” could not be used and was left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedDocument doc = decodeOk(R"({"fxRates":{"USD":1,"EUR":0.5,)" + c.rates + "}}");
        EXPECT_EQ(doc.data.fxRates, c.kept);
        EXPECT_EQ(doc.faults.describe(), c.faults);
        EXPECT_EQ(doc.faults.places(), c.faults.isEmpty() ? QStringList() : QStringList{"fxRates"});
        // What is kept is written back as it was read, and read again clean.
        const DecodedDocument again = decodeOk(encodeOk(doc.data));
        EXPECT_TRUE(again.clean()) << again.faults.describe().toStdString();
        EXPECT_EQ(again.data.fxRates, c.kept);
    }

    // Thousands of entries left out name a few dozen and count the rest, in one sentence.
    QByteArray many = R"({"fxRates":{"USD":1)";
    for (int i = 0; i < 5000; ++i)
        many += ",\"C" + QByteArray::number(i) + "\":-1";
    const DecodedDocument flood = decodeOk(many + "}}");
    EXPECT_EQ(flood.data.fxRates, (QMap<QString, double>{{"USD", 1.0}}));
    EXPECT_EQ(flood.faults.entriesLeftOut("fxRates").size(), 32);
    EXPECT_TRUE(flood.faults.describe().endsWith("“C31” and 4968 more could not be used and were left out"))
        << flood.faults.describe().toStdString();

    const DecodedDocument notAnObject = decodeOk(R"({"fxRates":[1,2],"settings":{"userName":"Ama"}})");
    EXPECT_TRUE(notAnObject.data.fxRates.isEmpty());
    EXPECT_EQ(notAnObject.faults.describe(), "the exchange rates could not be read");
}

// What the program writes, it reads back without a fault: the read bounds are the doors' bounds.
TEST(DataFilePlausibility, TheLargestValuesTheDoorsLetInRoundTrip)
{
    AppData d;
    Transaction t;
    t.amount = plausible::maxAmount;
    t.splits = {Split{QUuid::createUuid(), "Food", "", -plausible::maxAmount}};
    d.transactions = {t};
    Holding h;
    h.quantity = plausible::maxAmount;
    h.currentPrice = plausible::maxPrice;
    h.costBasis = plausible::maxAmount;
    d.holdings = {h};
    d.fxRates = {{"USD", 1.0}, {"AAA", plausible::minQuote}, {"BBB", plausible::maxQuote}};
    d.settings.roundUpTo = plausible::maxAmount;
    const QByteArray file = encodeOk(d);
    const DecodedDocument back = decodeOk(file);
    EXPECT_TRUE(back.clean()) << back.faults.describe().toStdString();
    EXPECT_EQ(back.data.holdings.size(), 1);
    EXPECT_EQ(encodeOk(back.data), file);
}

// ---------------------------------------------------------------- repeated ids

struct RepeatedIdList
{
    const char* list;
    std::function<QByteArray(const QByteArray& id, const QByteArray& name)> element;
    std::function<QList<QUuid>(const AppData&)> ids;
    const char* noun;
};

void PrintTo(const RepeatedIdList& c, std::ostream* os)
{
    *os << c.list;
}

template <typename Records>
QList<QUuid> idsOf(const Records& records)
{
    using T = typename Records::value_type;
    QList<QUuid> ids;
    for (const T& r : records)
        ids.append(r.id);
    return ids;
}

// clang-format off
const RepeatedIdList kRepeatedIdLists[] = {
    {"transactions", [](auto id, auto n) { return "{\"id\":\"" + id + "\",\"payee\":\"" + n + "\"}"; },
     [](const AppData& d) { return idsOf(d.transactions); }, "transaction"},
    {"budgets", [](auto id, auto n) { return "{\"id\":\"" + id + "\",\"category\":\"" + n + "\"}"; },
     [](const AppData& d) { return idsOf(d.budgets); }, "budget"},
    {"goals", [](auto id, auto n) { return "{\"id\":\"" + id + "\",\"name\":\"" + n + "\"}"; },
     [](const AppData& d) { return idsOf(d.goals); }, "savings goal"},
    {"accounts", [](auto id, auto n) { return accountWith("openingBalance", "0", id).replace("\"Cash\",\"type\"", "\"" + n + "\",\"type\""); },
     [](const AppData& d) { return idsOf(d.accounts); }, "wallet"},
    {"holdings", [](auto id, auto n) { return holdingWith("quantity", "1", id).replace("\"BTC\"", "\"" + n + "\""); },
     [](const AppData& d) { return idsOf(d.holdings); }, "holding"},
    {"contacts", [](auto id, auto n) {
         return "{\"id\":\"" + id + "\",\"name\":\"" + n + "\",\"email\":\"\",\"phone\":\"\",\"source\":\"manual\",\"googleResourceName\":\"\"}"; },
     [](const AppData& d) { return idsOf(d.contacts); }, "contact"},
};
// clang-format on

class RepeatedId : public testing::TestWithParam<RepeatedIdList>
{
};

// The store acts by id: deleting or recategorising one of a pair changed its twin too.
TEST_P(RepeatedId, GetsANewIdTheSameOnEveryRead)
{
    const RepeatedIdList& c = GetParam();
    const QByteArray same = plausibilityId(7);
    const QByteArray json = wrap(c.list, "[" + c.element(same, "A") + "," + c.element(plausibilityId(8), "B") + "," +
                                             c.element(same, "C") + "," + c.element(same.toLower(), "D") + "]");
    const DecodedDocument doc = decodeOk(json);
    const QList<QUuid> ids = c.ids(doc.data);
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids[0], QUuid::fromString(QLatin1String(same))); // the first keeps it, and what refers to it
    EXPECT_EQ(ids[1], QUuid::fromString(QLatin1String(plausibilityId(8))));
    EXPECT_EQ(QSet<QUuid>(ids.cbegin(), ids.cend()).size(), 4);
    EXPECT_EQ(doc.faults.newIds(c.list), 2);
    EXPECT_EQ(doc.faults.describe(),
              QStringLiteral("2 %1s had the same id as another and were given new ones").arg(QLatin1String(c.noun)));

    // Read again (a disk version read for a merge), the same ids; written, the file reads cleanly.
    EXPECT_EQ(c.ids(decodeOk(json).data), ids);
    const DecodedDocument saved = decodeOk(encodeOk(doc.data));
    EXPECT_TRUE(saved.clean()) << saved.faults.describe().toStdString();
    EXPECT_EQ(c.ids(saved.data), ids);
}

INSTANTIATE_TEST_SUITE_P(DataFile, RepeatedId, testing::ValuesIn(kRepeatedIdLists),
                         [](const auto& info) { return std::string(info.param.list); });

TEST(DataFilePlausibility, RepeatedIdsInsideARecordGetNewOnesToo)
{
    const QByteArray a = plausibilityId(1);
    const DecodedDocument doc = decodeOk(R"({"transactions":[{"payee":"t","splits":[{"id":")" + a +
                                         R"(","category":"A","subcategory":"","amount":1},)" + R"({"id":")" + a +
                                         R"(","category":"B","subcategory":"","amount":2}]}],)" +
                                         R"("debts":[{"title":"d","payments":[{"id":")" + a +
                                         R"(","date":"2025-01-01T00:00:00Z","amount":1,"note":""},)" + R"({"id":")" +
                                         a + R"(","date":"2025-01-02T00:00:00Z","amount":2,"note":""}]}]})");
    ASSERT_EQ(doc.data.transactions.size(), 1);
    const QList<Split>& splits = doc.data.transactions[0].splits;
    ASSERT_EQ(splits.size(), 2);
    EXPECT_NE(splits[0].id, splits[1].id);
    ASSERT_EQ(doc.data.debts.size(), 1);
    const QList<DebtPayment>& payments = doc.data.debts[0].payments;
    ASSERT_EQ(payments.size(), 2);
    EXPECT_NE(payments[0].id, payments[1].id);
    EXPECT_EQ(doc.faults.describe(), "1 split of a transaction had the same id as another and was given a new one; "
                                     "1 debt payment had the same id as another and was given a new one");
}

TEST(DataFilePlausibility, ManyRepeatsOfOneIdEachGetTheirOwn)
{
    for (const QByteArray& id : {plausibilityId(5), QByteArray("00000000-0000-0000-0000-000000000000")}) {
        SCOPED_TRACE(id.toStdString());
        QByteArray list = "[";
        for (int i = 0; i < 300; ++i)
            list += (i ? ",{\"id\":\"" : "{\"id\":\"") + id + "\",\"category\":\"C" + QByteArray::number(i) + "\"}";
        const DecodedDocument doc = decodeOk(wrap("budgets", list + "]"));
        const QList<QUuid> ids = idsOf(doc.data.budgets);
        ASSERT_EQ(ids.size(), 300);
        EXPECT_EQ(ids[0], QUuid::fromString(QLatin1String(id)));
        EXPECT_EQ(QSet<QUuid>(ids.cbegin(), ids.cend()).size(), 300);
        EXPECT_EQ(doc.faults.newIds("budgets"), 299);
        EXPECT_EQ(idsOf(decodeOk(wrap("budgets", list + "]")).data.budgets), ids);
    }
}

// ---------------------------------------------------------------- long texts

// A text of about seven megabytes, as a hostile client wrote into a payee.
QString hugeText(QChar fill, qsizetype size = qsizetype{7} * 1024 * 1024)
{
    return QStringLiteral("Start ") + QString(size, fill) + QStringLiteral(" end");
}

bool isHeldShortened(const QString& held, const QString& original, qsizetype max = plausible::maxTextChars)
{
    return held.size() <= max && held.endsWith(QChar(0x2026)) && original.startsWith(held.chopped(1));
}

TEST(DataFilePlausibility, MegabyteTextsAreHeldShortenedAndWrittenBackWhole)
{
    const QString payee = hugeText(u'p');
    const QString note = hugeText(u'n', 5000);
    const QString tag = hugeText(u't', 4001);
    const QString category = hugeText(u'c', 20000);
    const QString report = hugeText(u'r', 150'000);
    const QString longReport = hugeText(u'l', 60'000); // a long report the program could write stays whole

    AppData d;
    Transaction t;
    t.payee = payee;
    t.note = note;
    t.tags = {QStringLiteral("work"), tag};
    t.category = category;
    t.splits = {Split{QUuid::createUuid(), category, QString(), 1}};
    d.transactions = {t};
    d.settings.customExpenseCategories = {category};
    d.settings.subcategories.insert(category, {note});
    d.settings.subcategories.insert(QStringLiteral("Food"), {QStringLiteral("Coffee")});
    SavedReport r1;
    r1.body = report;
    r1.title = payee;
    SavedReport r2;
    r2.body = longReport;
    d.reports = {r1, r2};
    const QByteArray file = encodeOk(d);

    const DecodedDocument doc = decodeOk(file);
    EXPECT_TRUE(doc.clean()) << doc.faults.describe().toStdString();
    ASSERT_EQ(doc.data.transactions.size(), 1);
    const Transaction& held = doc.data.transactions[0];
    EXPECT_TRUE(isHeldShortened(held.payee, payee));
    EXPECT_TRUE(isHeldShortened(held.note, note));
    EXPECT_EQ(held.tags.value(0), "work");
    EXPECT_TRUE(isHeldShortened(held.tags.value(1), tag));
    EXPECT_TRUE(isHeldShortened(held.category, category));
    // One text, one shortened form: a category matches wherever it is named.
    EXPECT_EQ(held.splits.value(0).category, held.category);
    EXPECT_EQ(doc.data.settings.customExpenseCategories.value(0), held.category);
    EXPECT_TRUE(doc.data.settings.subcategories.contains(held.category));
    EXPECT_TRUE(isHeldShortened(doc.data.reports[0].body, report, 100'000));
    EXPECT_TRUE(isHeldShortened(doc.data.reports[0].title, payee));
    EXPECT_EQ(doc.data.reports[1].body, longReport);

    // Written back byte for byte, however often it is read and written.
    EXPECT_EQ(encodeOk(doc.data), file);
    EXPECT_EQ(encodeOk(decodeOk(file).data), file);
    // A record merged through its JSON form keeps the text too.
    const auto merged = DataFile::fromJsonObject<Transaction>(DataFile::toJsonObject(held).value());
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged.value(), held);

    // An edit of the field replaces the text; the other fields keep theirs.
    AppData edited = doc.data;
    edited.transactions[0].payee = QStringLiteral("Corner shop");
    const AppData reread = decodeOk(encodeOk(edited)).data;
    EXPECT_EQ(reread.transactions[0].payee, "Corner shop");
    EXPECT_EQ(longtexts::original(reread.transactions[0].note), note);
}

TEST(DataFilePlausibility, LongTextsThatStartAlikeKeepTheirOwnEnds)
{
    const QString start(6000, u'x');
    AppData d;
    for (const char* end : {"one", "two", "three"}) {
        Transaction t;
        t.payee = start + QLatin1String(end);
        d.transactions.append(t);
    }
    const QByteArray file = encodeOk(d);
    const AppData held = decodeOk(file).data;
    QSet<QString> shown;
    for (const Transaction& t : held.transactions) {
        EXPECT_LE(t.payee.size(), plausible::maxTextChars);
        shown.insert(t.payee);
    }
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(encodeOk(held), file);
}

namespace {

// A data file of `count` payees past the bound that share a start of 4,500 characters and differ in
// their ends; a start no earlier file of the run had.
QByteArray fileOfPayeesAlike(int count)
{
    const QString start = QUuid::createUuid().toString() + QString(4500, u'p');
    AppData d;
    for (int i = 0; i < count; ++i) {
        Transaction t;
        t.payee = start + QString::number(i);
        d.transactions.append(t);
    }
    return encodeOk(d);
}

} // namespace

// A file of thousands of long payees alike (written by another tool, or damaged) reads in time in
// proportion to their number: each one's shortened form is found at once, not by trying shorter
// starts against every earlier one.
TEST(DataFilePlausibility, ThousandsOfLongTextsAlikeReadInLinearTime)
{
    QList<QByteArray> small;
    for (int i = 0; i < 10; ++i)
        small.append(fileOfPayeesAlike(200));
    const QByteArray large = fileOfPayeesAlike(2000);
    // Once unmeasured, so the memory the large reading needs is the process's already for both.
    ASSERT_EQ(decodeOk(fileOfPayeesAlike(2000)).data.transactions.size(), 2000);

    const auto smallStart = test::threadCpuTime();
    for (const QByteArray& file : small)
        ASSERT_EQ(decodeOk(file).data.transactions.size(), 200);
    const qint64 smallMs = std::max<qint64>((test::threadCpuTime() - smallStart).count(), 1);
    const auto largeStart = test::threadCpuTime();
    const AppData held = decodeOk(large).data;
    const qint64 largeMs = (test::threadCpuTime() - largeStart).count();

    // Ten files of 200 and one of 2,000 hold as many payees: linear work takes about as long for both
    // (the larger file's allocations cost up to about three times as much), work that grows with the
    // square of the count ten times as long and more.
    EXPECT_LT(largeMs, 5 * smallMs + 50) << "2,000 payees alike: " << largeMs << " ms; 10 x 200: " << smallMs << " ms";

    ASSERT_EQ(held.transactions.size(), 2000);
    QSet<QString> shown;
    for (const Transaction& t : held.transactions) {
        EXPECT_LE(t.payee.size(), plausible::maxTextChars);
        EXPECT_TRUE(t.payee.endsWith(QChar(0x2026)));
        shown.insert(t.payee);
    }
    EXPECT_EQ(shown.size(), 2000);
    EXPECT_EQ(encodeOk(held), large);
}

TEST(DataFilePlausibility, ALongTextNeverSplitsACharacter)
{
    // A character outside the basic plane is two UTF-16 units; the cut never falls between them.
    QString text;
    while (text.size() < 9000)
        text += QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString held = longtexts::shortened(text, plausible::maxTextChars);
    EXPECT_TRUE(held.isValidUtf16());
    EXPECT_TRUE(held.endsWith(QChar(0x2026)));
    EXPECT_EQ(longtexts::original(held), text);
    EXPECT_EQ(longtexts::shortened(QStringLiteral("short"), plausible::maxTextChars), "short");
}

} // namespace
