// What QuorbMCP writes, the application reads back: every write below starts from a document the
// application's own encoder made, and the application's decoder must read the result without a
// single fault, with every value as sent. What QuorbMCP refuses leaves the file byte for byte.
#include "McpTestSupport.h"

#include "core/model/DataFile.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

// Builds an instant in UTC; the expected dates in the cases below are written this way, so they
// compare equal to what the tool stores whatever zone the clock is pinned to.
QDateTime utcTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// A document with odd but valid values everywhere, as the application writes it: numbers at the
// edges of the bounds it keeps.
kv::AppData oddDocument()
{
    kv::AppData data;
    data.settings.baseCurrency = QStringLiteral("EUR");
    data.fxRates.insert(QStringLiteral("USD"), 0.9);
    // Rates many orders of magnitude apart must come back as the same doubles after the write.
    data.fxRates.insert(QStringLiteral("TINY"), 1e-9);
    data.fxRates.insert(QStringLiteral("HUGE"), 1e9);
    kv::Account account;
    account.name = QStringLiteral("Checking");
    // The negative of 1e12, which the number cases below treat as the largest amount a write
    // accepts.
    account.openingBalance = -1e12;
    data.accounts.append(account);
    kv::SavingsGoal goal;
    goal.name = QStringLiteral("Trip \U0001F3D6");
    goal.saved = 0.1;
    goal.target = 1e12;
    // The last millisecond of year 9999, the top of the date range the date cases test.
    goal.targetDate = utcTime(9999, 12, 31, 23, 59, 59, 999);
    data.goals.append(goal);
    // Three dates: the first second of year 1, the last second of 9999, and one with milliseconds,
    // which must survive the write.
    for (const QDateTime& date :
         {utcTime(1, 1, 1), utcTime(9999, 12, 31, 23, 59, 59), utcTime(2025, 3, 14, 12, 0, 0, 123)}) {
        kv::Transaction tx;
        tx.date = date;
        // Embedded NUL, a tab, U+2028 and the non-character U+FFFF all need escaping or exact
        // carrying in the encoded text.
        tx.payee = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b\t\u2028\uFFFF");
        // A subnormal double; equality checks later need it read back bit for bit.
        tx.amount = 2.5e-310;
        tx.accountID = account.id;
        // A quote and a backslash, both of which JSON has to escape.
        tx.tags = {QStringLiteral("\"quoted\""), QStringLiteral("back\\slash")};
        data.transactions.append(tx);
    }
    return data;
}

class RoundTrip : public DataFileFixture
{
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        // The starting bytes come from the application's encoder, so any difference after a write
        // is the tool's doing.
        const kv::Result<QByteArray> bytes = kv::DataFile::encode(oddDocument());
        ASSERT_TRUE(bytes.ok());
        m_bytes = bytes.value();
        // Kept in m_bytes so each case can restore the file and check a refusal left it byte for
        // byte.
        writeBytes(m_path, m_bytes);
        // The baseline is the application's own reading of its file.
        m_before = decoded();
        // Guards the baseline: decoded() returns an empty document after a failed read, which
        // would make later comparisons pass for the wrong reason.
        ASSERT_EQ(m_before.transactions.size(), 3);
    }

    // The application's reading of the file now; fails the test on any fault.
    kv::AppData decoded() const
    {
        const kv::Result<kv::DecodedDocument> document = kv::DataFile::decode(readBytes(m_path));
        EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error().message.toStdString());
        if (!document.ok()) {
            // Returns an empty document so the caller keeps going after the expectation records
            // the failure.
            return {};
        }
        // A decode can succeed yet report faults; clean() demands none at all.
        EXPECT_TRUE(document.value().clean()) << document.value().faults.describe().toStdString();
        return document.value().data;
    }

    kv::AppData m_before;
    QByteArray m_bytes;
};

// `units` UTF-16 units of text with accents and characters outside the basic plane.
QString longText(qsizetype units)
{
    QString text;
    while (text.size() < units) {
        // Each chunk is 9 UTF-16 units: "long " (5), é (1), the emoji as a surrogate pair (2), and
        // a space (1).
        text += QStringLiteral("long \u00e9\U0001F600 ");
    }
    text.truncate(units);
    // Truncating can split a pair. For example, units = 7 ends on the emoji's high surrogate at
    // index 6. Replacing it with 'x' keeps the text valid and its length exactly units.
    if (text.back().isHighSurrogate()) {
        text.back() = u'x';
    }
    return text;
}

// Fixed offsets used as the pinned clock's zone, which decides the UTC instant of a date given
// without a time.
const QTimeZone kPlusOne(3600);
const QTimeZone kMinusFive(-5 * 3600);
const QTimeZone kPlusFourteen(14 * 3600);

enum class Outcome
{
    // Saved and read back with every value as sent.
    Written,
    // Refused with the exact year-range message.
    DateRefused,
    // Refused for any other reason; only the shared message ending is checked.
    ValueRefused,
};

struct AddCase
{
    const char* label;
    QJsonObject args;
    // The zone handed to pinnedTime for this case.
    QTimeZone zone;
    Outcome outcome;
    // Expected in UTC; when empty, the stored date must equal the pinned now.
    std::optional<QDateTime> date = std::nullopt; // the date written; none: "now"
};

std::vector<AddCase> addCases()
{
    const QString loneHigh = QStringLiteral("x") + QChar(0xD800);
    const QString loneLow = QChar(0xDC00) + QStringLiteral("x");
    const QString reversedPair = QString(QChar(0xDC00)) + QChar(0xD800);
    const QJsonObject base{{"amount", 12.5}, {"payee", "Shop"}};
    // insert replaces a key already in base, so a case can override amount or payee.
    const auto with = [&base](std::initializer_list<std::pair<const char*, QJsonValue>> members) {
        QJsonObject args = base;
        for (const auto& [key, value] : members) {
            args.insert(QLatin1String(key), value);
        }
        return args;
    };
    const QTimeZone utcZone = QTimeZone::utc();
    using enum Outcome;
    // Worked offsets: 9999-12-31T23:30-05:00 is 10000-01-01T04:30Z, so it is refused. 0001-01-01
    // at midnight in +01:00 is 0000-12-31T23:00Z, also refused. 9999-12-31 at midnight in +14:00
    // is 9999-12-30T10:00Z.
    return {
        // Dates at the year edges, in several zones.
        {"last second", with({{"date", "9999-12-31T23:59:59Z"}}), utcZone, Written, utcTime(9999, 12, 31, 23, 59, 59)},
        {"last second west", with({{"date", "9999-12-31T18:59:59-05:00"}}), utcZone, Written,
         utcTime(9999, 12, 31, 23, 59, 59)},
        {"past the last year in UTC", with({{"date", "9999-12-31T23:30:00-05:00"}}), utcZone, DateRefused},
        {"first second", with({{"date", "0001-01-01T00:00:00Z"}}), utcZone, Written, utcTime(1, 1, 1)},
        {"first second east", with({{"date", "0001-01-01T01:00:00+01:00"}}), utcZone, Written, utcTime(1, 1, 1)},
        {"before the first year in UTC", with({{"date", "0001-01-01T00:30:00+01:00"}}), utcZone, DateRefused},
        {"first day at midnight east", with({{"date", "0001-01-01"}}), kPlusOne, DateRefused},
        {"first day at midnight west", with({{"date", "0001-01-01"}}), kMinusFive, Written, utcTime(1, 1, 1, 5)},
        {"last day at midnight east", with({{"date", "9999-12-31"}}), kPlusFourteen, Written,
         utcTime(9999, 12, 30, 10)},
        {"last day at midnight west", with({{"date", "9999-12-31"}}), kMinusFive, Written, utcTime(9999, 12, 31, 5)},
        {"leap day", with({{"date", "2024-02-29T12:00:00+14:00"}}), utcZone, Written, utcTime(2024, 2, 28, 22)},
        // Text.
        {"lone high surrogate payee", with({{"payee", loneHigh}}), utcZone, ValueRefused},
        {"lone low surrogate category", with({{"category", loneLow}}), utcZone, ValueRefused},
        {"reversed pair in the note", with({{"note", reversedPair}}), utcZone, ValueRefused},
        {"lone surrogate currency", with({{"currency", loneHigh}}), utcZone, ValueRefused},
        {"pair", with({{"payee", QStringLiteral("\U0001F600 caf\u00e9")}}), utcZone, Written},
        {"NUL and controls", with({{"note", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("\x01\n\t\r\x7f")}}),
         utcZone, Written},
        {"non-characters", with({{"category", QStringLiteral("\uFFFE\uFFFF\U0010FFFF")}}), utcZone, Written},
        {"longest text a field takes", with({{"note", longText(4000)}, {"payee", longText(4000)}}), utcZone, Written},
        {"longer note", with({{"note", longText(4001)}}), utcZone, ValueRefused},
        {"megabytes of payee", with({{"payee", longText(qsizetype{7} * 1024 * 1024)}}), utcZone, ValueRefused},
        {"longer category", with({{"category", longText(5000)}}), utcZone, ValueRefused},
        {"longer currency", with({{"currency", longText(4001)}}), utcZone, ValueRefused},
        {"longer account name", with({{"account", longText(4001)}}), utcZone, ValueRefused},
        {"JSON syntax in text", with({{"payee", R"(","amount":1e400,"x":")"}}), utcZone, Written},
        // Numbers.
        {"smallest subnormal", with({{"amount", 5e-324}}), utcZone, Written},
        {"largest amount", with({{"amount", 1e12}}), utcZone, Written},
        {"largest double", with({{"amount", 1.7976931348623157e308}}), utcZone, ValueRefused},
        {"not exactly decimal", with({{"amount", 0.1 + 0.2}}), utcZone, Written},
        {"beyond 2^53", with({{"amount", 9007199254740993.0}}), utcZone, ValueRefused},
        {"beyond the largest amount", with({{"amount", 1e21}}), utcZone, ValueRefused},
        {"infinity", with({{"amount", std::numeric_limits<double>::infinity()}}), utcZone, ValueRefused},
    };
}

} // namespace

TEST_F(RoundTrip, EveryAddedTransactionIsReadBackOrTheFileIsUntouched)
{
    // The pinned now, which every case without a date must store.
    const QDateTime now = utcTime(2025, 3, 20, 12);
    for (const AddCase& c : addCases()) {
        // Restores the starting file so each case begins from the same bytes and no additions pile
        // up.
        writeBytes(m_path, m_bytes);
        const Result<QString> result = tools(pinnedTime(now, c.zone)).addTransaction(c.args);
        if (c.outcome != Outcome::Written) {
            ASSERT_FALSE(result.ok()) << c.label;
            if (c.outcome == Outcome::DateRefused) {
                EXPECT_EQ(
                    result.error(),
                    QStringLiteral("The date must fall within the years 1 to 9999 in UTC, so nothing was written."))
                    << c.label;
            }
            // Both kinds of refusal share this ending, including the date message.
            EXPECT_TRUE(result.error().endsWith(QStringLiteral(", so nothing was written."))) << c.label;
            EXPECT_EQ(readBytes(m_path), m_bytes) << c.label;
            continue;
        }
        ASSERT_TRUE(result.ok()) << c.label << ": " << result.error().toStdString();
        kv::AppData after = decoded();
        ASSERT_EQ(after.transactions.size(), m_before.transactions.size() + 1) << c.label;
        // The new transaction is expected last; removing it leaves a document that must equal the
        // baseline.
        const kv::Transaction added = after.transactions.takeLast();
        // Everything else reads back exactly as the application wrote it.
        EXPECT_TRUE(after == m_before) << c.label;

        // An absent, non-string or empty argument falls back. With no category the result is
        // "Other"; with no currency it is "EUR", matching the baseline's base currency, and the
        // result is upper-cased.
        const auto text = [&c](const char* key, const QString& fallback) {
            const QJsonValue value = c.args.value(QLatin1String(key));
            return value.isString() && !value.toString().isEmpty() ? value.toString() : fallback;
        };
        // Compared with ==, so the double must come back exactly, e.g. 0.1 + 0.2 as
        // 0.30000000000000004.
        EXPECT_EQ(added.amount, c.args.value(u"amount").toDouble()) << c.label;
        EXPECT_EQ(added.payee, text("payee", QString())) << c.label;
        EXPECT_EQ(added.category, text("category", QStringLiteral("Other"))) << c.label;
        EXPECT_EQ(added.note, text("note", QString())) << c.label;
        EXPECT_EQ(added.currency, text("currency", QStringLiteral("EUR")).toUpper()) << c.label;
        EXPECT_EQ(added.type, kv::TxType::Expense) << c.label;
        EXPECT_EQ(added.date, c.date.value_or(now)) << c.label;
    }
}

TEST_F(RoundTrip, GoalTotalsAreReadBackOrTheFileIsUntouched)
{
    const struct
    {
        double amount;
        bool written;
    } cases[] = {
        {0.2, true},
        {5e-324, true},
        {5e11, true},
        {1e12, false}, // with the 0.1 already saved, a total past the largest amount
        {1e300, false},
        {1.7976931348623157e308, false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        writeBytes(m_path, m_bytes);
        // The lower-case "trip" still has to find the goal named "Trip", so the lookup ignores
        // case.
        const QJsonObject args{{"goal", "trip \U0001F3D6"}, {"amount", c.amount}};
        const Result<QString> result = tools().addToGoal(args);
        if (!c.written) {
            EXPECT_FALSE(result.ok()) << c.amount;
            EXPECT_EQ(readBytes(m_path), m_bytes) << c.amount;
            continue;
        }
        ASSERT_TRUE(result.ok()) << c.amount << ": " << result.error().toStdString();
        kv::AppData after = decoded();
        ASSERT_EQ(after.goals.size(), 1);
        // Exact sum with the 0.1 already saved; for 0.2 that is 0.30000000000000004.
        EXPECT_EQ(after.goals[0].saved, m_before.goals[0].saved + c.amount) << c.amount;
        // Puts the old total back so the rest of the document can be compared with the baseline
        // whole.
        after.goals[0].saved = m_before.goals[0].saved;
        EXPECT_TRUE(after == m_before) << c.amount;
    }
    // A total that would pass the largest amount is refused too.
    writeBytes(m_path, m_bytes);
    // 0.1 + 9e11 stays under 1e12, so this first addition is written.
    ASSERT_TRUE(tools().addToGoal(QJsonObject{{"goal", "Trip \U0001F3D6"}, {"amount", 9e11}}).ok());
    const QByteArray full = readBytes(m_path);
    // A second 9e11 would make about 1.8e12, past 1e12, so it is refused and the file must stay as
    // it was after the first.
    EXPECT_FALSE(tools().addToGoal(QJsonObject{{"goal", "Trip \U0001F3D6"}, {"amount", 9e11}}).ok());
    EXPECT_EQ(readBytes(m_path), full);
}
