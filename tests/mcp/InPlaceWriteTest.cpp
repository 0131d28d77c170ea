// A write to a file the application wrote puts its change into the file's bytes and leaves every
// other byte as it was: the file is then byte for byte what a whole rewrite in the application's
// layout gives for the changed document. A file in any other layout is rewritten whole, as before.
// Every promise of a write holds on both routes.
#include "DataFile.h"
#include "DataFileLock.h"
#include "JsonLayout.h"
#include "McpTestSupport.h"

#include "CountedPauses.h"

#include "core/model/DataFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cstring>
#include <future>
#include <mutex>

using namespace kv::mcp;
using namespace kv::mcp::test;

namespace {

const QUuid kChecking = QUuid::fromString(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));

// `units` UTF-16 units of text with accents, quotes, a line break and characters beyond U+FFFF.
QString textToEscape(qsizetype units)
{
    QString text;
    while (text.size() < units) {
        text += QStringLiteral("caf\u00e9 \"q\" \\ line\n\U0001F600 ");
    }
    text.truncate(units);
    if (text.back().isHighSurrogate()) {
        text.back() = u'x';
    }
    return text;
}

// A document the application writes, at realistic extremes: the longest texts a field takes,
// nine-digit amounts, splits, tags, keys beyond ASCII, and lists after the transactions.
kv::AppData applicationDocument(int transactions)
{
    kv::AppData doc;
    doc.settings.baseCurrency = QStringLiteral("EUR");
    doc.settings.userName = QStringLiteral("Zo\u00eb \"Q\" \\ tab\there \U0001F600 \x01 end");
    doc.settings.subcategories = {{QStringLiteral("Caf\u00e9"), {QStringLiteral("Espresso")}},
                                  {QStringLiteral("\uFFFF"), {}},
                                  {QStringLiteral("\U00010000"), {QStringLiteral("a")}}};
    doc.fxRates.insert(QStringLiteral("USD"), 0.92);
    doc.fxRates.insert(QStringLiteral("JPY"), 0.0061);
    kv::Account checking;
    checking.id = kChecking;
    checking.name = QStringLiteral("Checking");
    checking.openingBalance = 999999999.99;
    doc.accounts.append(checking);
    for (const auto& [name, saved] : {std::pair{"Trip \U0001F3D6", 450.0}, std::pair{"House", 123456789.5}}) {
        kv::SavingsGoal goal;
        goal.name = QString::fromUtf8(name);
        goal.currency = QStringLiteral("EUR");
        goal.saved = saved;
        goal.target = 987654321.25;
        doc.goals.append(goal);
    }
    for (int i = 0; i < transactions; ++i) {
        kv::Transaction tx;
        tx.date = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC).addSecs(-3600 * qint64(i));
        tx.payee = i % 7 == 0 ? textToEscape(4000) : QStringLiteral("Shop %1").arg(i);
        tx.note = i % 5 == 0 ? textToEscape(4000) : QString();
        tx.amount = i % 3 == 0 ? 123456789.12 : 0.01 * (i + 1);
        tx.accountID = kChecking;
        tx.tags = {QStringLiteral("\"quoted\"")};
        if (i % 4 == 0) {
            kv::Split split;
            split.category = QStringLiteral("Rent");
            split.amount = 12.25;
            tx.splits.append(split);
        }
        doc.transactions.append(tx);
    }
    kv::WishlistItem wish;
    wish.name = QStringLiteral("Bike");
    wish.price = 1200;
    doc.wishlist.append(wish);
    return doc;
}

QByteArray encoded(const kv::AppData& doc)
{
    const kv::Result<QByteArray> bytes = kv::DataFile::encode(doc);
    EXPECT_TRUE(bytes.ok());
    return bytes.ok() ? bytes.value() : QByteArray();
}

// Where two byte strings first differ, for a message that shows it.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
           std::to_string(at) + ": …" + a.mid(std::max<qsizetype>(0, at - 40), 80).toStdString() + "…";
}

// The routes the writes took while it lived.
class RouteLog
{
public:
    RouteLog()
    {
        setWriteRouteProbeForTesting([this](WriteRoute route) {
            const std::lock_guard lock(m_mutex);
            m_routes.push_back(route);
        });
    }
    ~RouteLog() { setWriteRouteProbeForTesting({}); }
    RouteLog(const RouteLog&) = delete;
    RouteLog& operator=(const RouteLog&) = delete;

    std::vector<WriteRoute> take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_routes, {});
    }

private:
    std::mutex m_mutex;
    std::vector<WriteRoute> m_routes;
};

// The document after an addition as a whole rewrite writes it: the document before, with the
// record the tool wrote (its id and moment are its own) appended to the transactions.
QByteArray wholeRewriteWithAddition(const QByteArray& before, const QByteArray& after)
{
    QJsonObject document = QJsonDocument::fromJson(before).object();
    QJsonArray transactions = document.value(u"transactions").toArray();
    transactions.append(QJsonDocument::fromJson(after).object().value(u"transactions").toArray().last());
    document.insert(QStringLiteral("transactions"), transactions);
    return layoutDocument(document);
}

QByteArray wholeRewriteWithSaved(const QByteArray& before, qsizetype goal, double saved)
{
    QJsonObject document = QJsonDocument::fromJson(before).object();
    QJsonArray goals = document.value(u"goals").toArray();
    QJsonObject changed = goals.at(goal).toObject();
    changed.insert(QStringLiteral("saved"), saved);
    goals.replace(goal, changed);
    document.insert(QStringLiteral("goals"), goals);
    return layoutDocument(document);
}

class InPlaceWrite : public DataFileFixture
{
protected:
    RouteLog m_routes;
};

} // namespace

// The application's file, with few or many rows or none, and additions of every shape: the file is
// what a whole rewrite gives, its bytes before the new record and after it are the application's,
// and the application reads it back with the new record last.
TEST_F(InPlaceWrite, AnAdditionToTheApplicationsFileIsItsWholeRewriteByteForByte)
{
    const struct
    {
        const char* label;
        int rows;
        const char* args;
    } cases[] = {
        {"a few rows", 30, R"({"amount":12.5,"payee":"Bakery","category":"Food","account":"checking"})"},
        {"one row", 1, R"({"amount":999999999.99,"type":"Income","currency":"usd","date":"2025-03-14"})"},
        {"no rows: an empty list", 0, R"({"amount":0.01,"note":"first"})"},
        {"text to escape", 5, R"({"amount":3,"payee":"Caf\u00e9 \"Q\" \\ \n\t\u0001 \ud83d\ude00","note":"\u007f"})"},
        {"an unknown wallet", 5, R"({"amount":3,"account":"Nowhere"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray before = encoded(applicationDocument(c.rows));
        writeBytes(m_path, before);
        const QString reply = answer(tools().addTransaction(json(c.args)));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Added: "))) << reply.toStdString();
        EXPECT_EQ(m_routes.take(), std::vector<WriteRoute>{WriteRoute::InPlace});

        const QByteArray after = readBytes(m_path);
        const QByteArray whole = wholeRewriteWithAddition(before, after);
        EXPECT_TRUE(after == whole) << firstDifference(after, whole);
        // Every byte of the application's file is still there, around the record put in: after the
        // last record, or inside the brackets of the empty list.
        const QByteArray emptyList = "\"transactions\" : [";
        const qsizetype empty = before.indexOf(emptyList + "]");
        const qsizetype end =
            empty >= 0 ? empty + emptyList.size() : before.lastIndexOf("\n  ]", before.indexOf("\n  \"wishlist\""));
        ASSERT_GT(end, 0);
        EXPECT_TRUE(after.startsWith(before.left(end)));
        EXPECT_TRUE(after.endsWith(before.mid(end)));

        const kv::Result<kv::DecodedDocument> decoded = kv::DataFile::decode(after);
        ASSERT_TRUE(decoded.ok());
        EXPECT_TRUE(decoded.value().clean()) << decoded.value().faults.describe().toStdString();
        ASSERT_EQ(decoded.value().data.transactions.size(), c.rows + 1);
        const QJsonObject args = json(c.args);
        EXPECT_EQ(decoded.value().data.transactions.last().amount, args.value(u"amount").toDouble());
        EXPECT_EQ(decoded.value().data.transactions.last().payee, args.value(u"payee").toString());
        EXPECT_EQ(decoded.value().data.transactions.last().accountID,
                  args.value(u"account") == QJsonValue("checking") ? std::optional<QUuid>(kChecking) : std::nullopt);
        EXPECT_EQ(decoded.value().data.wishlist.size(), 1);
    }
}

TEST_F(InPlaceWrite, AGoalsNewTotalInTheApplicationsFileIsItsWholeRewriteByteForByte)
{
    const struct
    {
        const char* goal;
        double amount;
        qsizetype index;
    } cases[] = {
        {"trip \U0001F3D6", 50, 0}, {"HOUSE", 0.25, 1}, {"House", 876543210.49, 1}, // a ten-digit total
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        const QByteArray before = encoded(applicationDocument(12));
        writeBytes(m_path, before);
        QJsonObject args = json(R"({})");
        args.insert(QStringLiteral("goal"), QString::fromUtf8(c.goal));
        args.insert(QStringLiteral("amount"), c.amount);
        const QString reply = answer(tools().addToGoal(args));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Added EUR "))) << reply.toStdString();
        EXPECT_EQ(m_routes.take(), std::vector<WriteRoute>{WriteRoute::InPlace});
        const double total = applicationDocument(0).goals[c.index].saved + c.amount;
        const QByteArray after = readBytes(m_path);
        const QByteArray whole = wholeRewriteWithSaved(before, c.index, total);
        EXPECT_TRUE(after == whole) << firstDifference(after, whole);
        const kv::Result<kv::DecodedDocument> decoded = kv::DataFile::decode(after);
        ASSERT_TRUE(decoded.ok());
        EXPECT_TRUE(decoded.value().clean());
        EXPECT_EQ(decoded.value().data.goals[c.index].saved, total);
    }
}

// A valid file in any other layout, or one without the list to extend, is rewritten whole in the
// application's layout, as every write was before; so is a goal without a saved total.
TEST_F(InPlaceWrite, AFileInAnotherLayoutIsRewrittenWholeInTheApplicationsLayout)
{
    const QByteArray application = encoded(applicationDocument(6));
    const auto replaced = [&application](const char* from, const char* to) {
        QByteArray bytes = application;
        const qsizetype at = bytes.indexOf(from);
        EXPECT_GE(at, 0) << from;
        return bytes.replace(at, qsizetype(std::strlen(from)), to);
    };
    QByteArray crlf = application;
    crlf.replace("\n", "\r\n");
    const struct
    {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"compact", QJsonDocument::fromJson(application).toJson(QJsonDocument::Compact)},
        {"Qt's indented layout", QJsonDocument::fromJson(application).toJson(QJsonDocument::Indented)},
        {"a line break at the end", application + "\n"},
        {"a byte-order mark", "\xEF\xBB\xBF" + application},
        {"CR LF line breaks", crlf},
        {"one amount written 12.250", replaced("\"amount\" : 12.25", "\"amount\" : 12.250")},
        {"an escaped letter", replaced("Shop 1", "Sh\\u006fp 1")},
        {"a zero written -0", replaced("\"cleared\" : false", "\"cleared\" : -0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(m_path, c.bytes);
        ASSERT_TRUE(tools().addTransaction(json(R"({"amount":4,"payee":"Kiosk"})")).ok());
        EXPECT_EQ(m_routes.take(), std::vector<WriteRoute>{WriteRoute::Whole});
        const QByteArray added = readBytes(m_path);
        const QByteArray whole = wholeRewriteWithAddition(c.bytes, added);
        EXPECT_TRUE(added == whole) << firstDifference(added, whole);

        writeBytes(m_path, c.bytes);
        ASSERT_TRUE(tools().addToGoal(json(R"({"goal":"house","amount":0.5})")).ok());
        EXPECT_EQ(m_routes.take(), std::vector<WriteRoute>{WriteRoute::Whole});
        const QByteArray saved = readBytes(m_path);
        const QByteArray wholeSaved = wholeRewriteWithSaved(c.bytes, 1, 123456790.0);
        EXPECT_TRUE(saved == wholeSaved) << firstDifference(saved, wholeSaved);
    }

    // In the layout, but without a list of transactions, or a goal without its saved total.
    writeBytes(m_path, "{\n  \"goals\" : [\n    {\n      \"name\" : \"Trip\"\n    }\n  ]\n}");
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":4})")).ok());
    EXPECT_EQ(readObject(m_path).value(u"transactions").toArray().size(), 1);
    ASSERT_TRUE(tools().addToGoal(json(R"({"goal":"trip","amount":4})")).ok());
    EXPECT_EQ(readObject(m_path).value(u"goals").toArray().at(0).toObject().value(u"saved"), QJsonValue(4));
    EXPECT_EQ(m_routes.take(), (std::vector<WriteRoute>{WriteRoute::Whole, WriteRoute::Whole}));
    // A missing file is made whole.
    QFile::remove(m_path);
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":4})")).ok());
    EXPECT_EQ(m_routes.take(), std::vector<WriteRoute>{WriteRoute::Whole});
}

namespace {

// Each promise of a write, on a file the application wrote (the change put in) and on the same
// document written compactly (the whole rewrite).
class WritePromises : public DataFileFixture, public ::testing::WithParamInterface<WriteRoute>
{
protected:
    void SetUp() override
    {
        DataFileFixture::SetUp();
        m_application = encoded(applicationDocument(8));
        m_start = GetParam() == WriteRoute::InPlace
                      ? m_application
                      : QJsonDocument::fromJson(m_application).toJson(QJsonDocument::Compact);
        writeBytes(m_path, m_start);
    }

    void TearDown() override { setDataFileBoundsForTesting(0, 0); }

    // The one route the writes since the last look took.
    void expectRoute() { EXPECT_EQ(m_routes.take(), std::vector<WriteRoute>{GetParam()}); }

    RouteLog m_routes;
    QByteArray m_application;
    QByteArray m_start;
};

} // namespace

TEST_P(WritePromises, AWriteWaitsForTheLockAndLosesNothing)
{
    ASSERT_TRUE(QDir().mkpath(localDataFolder()));
    QLockFile other(DataFileLock::lockPath());
    ASSERT_TRUE(other.tryLock(0));
    std::promise<void> waiting;
    kv::test::CountedPauses<DataFileLock> pauses([&waiting](int look) {
        if (look == 1)
            waiting.set_value();
    });
    auto call = std::async(std::launch::async,
                           [this] { return tools().addTransaction(json(R"({"amount":9,"payee":"Mine"})")); });
    waiting.get_future().wait();
    ASSERT_EQ(call.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the write did not wait";
    // The other program saves its own addition in the same layout, then lets go.
    kv::AppData theirs = applicationDocument(8);
    kv::Transaction added;
    added.payee = QStringLiteral("Theirs");
    theirs.transactions.append(added);
    const QByteArray saved = encoded(theirs);
    writeBytes(m_path, GetParam() == WriteRoute::InPlace
                           ? saved
                           : QJsonDocument::fromJson(saved).toJson(QJsonDocument::Compact));
    other.unlock();

    ASSERT_TRUE(call.get().ok());
    expectRoute();
    const QJsonArray after = readObject(m_path).value(u"transactions").toArray();
    ASSERT_EQ(after.size(), 10);
    EXPECT_EQ(after.at(8).toObject().value(u"payee"), QJsonValue("Theirs"));
    EXPECT_EQ(after.at(9).toObject().value(u"payee"), QJsonValue("Mine"));
}

TEST_P(WritePromises, ALinkedDataFileStaysALinkAndItsTargetChanges)
{
    const QString target = m_dir.filePath(QStringLiteral("sync/real.json"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    ASSERT_TRUE(QFile::rename(m_path, target));
    ASSERT_TRUE(QFile::link(QStringLiteral("sync/real.json"), m_path));
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":4})")).ok());
    expectRoute();
    EXPECT_TRUE(QFileInfo(m_path).isSymLink());
    EXPECT_EQ(readObject(target).value(u"transactions").toArray().size(), 9);
    EXPECT_EQ(modeOf(target), 0600u);

    // A whole rewrite leaves the file in the application's layout: start the goal from the layout
    // of the route again.
    writeBytes(target, m_start);
    ASSERT_TRUE(tools().addToGoal(json(R"({"goal":"House","amount":4})")).ok());
    expectRoute();
    EXPECT_TRUE(QFileInfo(m_path).isSymLink());
    EXPECT_EQ(readObject(target).value(u"goals").toArray().at(1).toObject().value(u"saved"), QJsonValue(123456793.5));
}

TEST_P(WritePromises, AFileMarkedReadOnlyIsNeitherAddedToNorChanged)
{
    ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::ReadOwner));
    const Result<QString> added = tools().addTransaction(json(R"({"amount":9})"));
    ASSERT_FALSE(added.ok());
    EXPECT_TRUE(added.error().endsWith(QStringLiteral(" is read-only."))) << added.error().toStdString();
    EXPECT_FALSE(tools().addToGoal(json(R"({"goal":"House","amount":4})")).ok());
    EXPECT_EQ(m_routes.take(), (std::vector<WriteRoute>{GetParam(), GetParam()}));
    EXPECT_EQ(readBytes(m_path), m_start);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The bounds count the bytes of the application's layout on both routes: an addition that would
// take the file past the keep bound adds nothing, and a change past the read bound changes nothing,
// each saying the same size whichever layout the file was in.
TEST_P(WritePromises, TheBoundsCountTheApplicationsLayoutOnBothRoutes)
{
    constexpr qint64 kMB = qint64(1) << 20;
    const qint64 size = m_application.size();
    ASSERT_LT(size + 2000, kMB);
    // One byte of room under the keep bound: no record fits.
    setDataFileBoundsForTesting(kMB, size + 1);
    const Result<QString> added = tools().addTransaction(json(R"({"amount":9,"payee":"One too many"})"));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().toStdString(), "The data file would be 1 MB, larger than the 1 MB Quorb keeps, so it "
                                           "was left as it was.");
    // One byte of room under the read bound: a goal's total three bytes longer does not fit.
    setDataFileBoundsForTesting(size + 1, size);
    const Result<QString> grown = tools().addToGoal(json(R"({"goal":"trip \ud83c\udfd6","amount":50.25})"));
    ASSERT_FALSE(grown.ok());
    EXPECT_EQ(grown.error().toStdString(), "The data file would be 1 MB, larger than the 1 MB Quorb reads, so it "
                                           "was left as it was.");
    EXPECT_EQ(m_routes.take(), (std::vector<WriteRoute>{GetParam(), GetParam()}));
    EXPECT_EQ(readBytes(m_path), m_start);

    // Room for exactly the record: it goes in, and the file is as large as the bound.
    setDataFileBoundsForTesting(kMB, kMB);
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":9,"payee":"Fits"})")).ok());
    expectRoute();
    const qint64 withRecord = QFileInfo(m_path).size();
    writeBytes(m_path, m_start);
    setDataFileBoundsForTesting(withRecord, withRecord);
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":9,"payee":"Fits"})")).ok());
    expectRoute();
    EXPECT_EQ(QFileInfo(m_path).size(), withRecord);
}

// What is written is private to the user, and nothing is left beside it.
TEST_P(WritePromises, TheFileIsPrivateAndNothingIsLeftBesideIt)
{
    ASSERT_TRUE(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(tools().addTransaction(json(R"({"amount":9})")).ok());
    expectRoute();
    EXPECT_EQ(modeOf(m_path), 0600u);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.json")});
    EXPECT_FALSE(QFileInfo::exists(DataFileLock::lockPath()));
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, WritePromises, ::testing::Values(WriteRoute::InPlace, WriteRoute::Whole),
                         [](const ::testing::TestParamInfo<WriteRoute>& info) {
                             return info.param == WriteRoute::InPlace ? std::string("InPlace") : std::string("Whole");
                         });
