// A write another program made (QuorbMCP, another device), merged in by the store's next save: the
// store holds what sorting the whole merge gives, row for row, and announces only the rows that came
// in, went or changed, so the screens and the figures take those rather than starting over.
#include "StoreTestSupport.h"

#include "core/store/DocumentMerge.h"
#include "core/store/TransactionOrder.h"

#include <QLockFile>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kMergedDay(QDate(2026, 5, 20), QTime(18, 0), Qt::UTC);

// Three hundred rows newest first, three to an instant, so ties decide places too.
AppData mergedBase()
{
    AppData d;
    for (int i = 0; i < 300; ++i)
        d.transactions.append(makeTx(QStringLiteral("T%1").arg(i), kMergedDay.addSecs(-3600 * qint64(i / 3)), 1 + i));
    d.fxRates.insert(QStringLiteral("USD"), 1);
    return d;
}

// A row as QuorbMCP's add_transaction appends it: at the end of the list, whatever its date.
void append(AppData& d, const QString& payee, const QDateTime& date)
{
    d.transactions.append(makeTx(payee, date, 7));
}

qsizetype at(const AppData& d, const QString& payee)
{
    for (qsizetype i = 0; i < d.transactions.size(); ++i) {
        if (d.transactions.at(i).payee == payee)
            return i;
    }
    return -1;
}

struct OtherWrite
{
    const char* name;
    std::function<void(AppData&)> write;
    QStringList added;
    QStringList removed;
    QStringList changed;
};

const OtherWrite kOtherWrites[] = {
    {"QuorbMCP's add_transaction: one row at the end",
     [](AppData& d) { append(d, QStringLiteral("MCP"), kMergedDay.addSecs(qint64(-3600) * 40 - 60)); },
     {"MCP"},
     {},
     {}},
    {"several rows at the end, one on an instant already stored",
     [](AppData& d) {
         append(d, QStringLiteral("MCP newest"), kMergedDay.addDays(3));
         append(d, QStringLiteral("MCP tie"), kMergedDay.addSecs(qint64(-3600) * 7));
         append(d, QStringLiteral("MCP oldest"), kMergedDay.addYears(-2));
     },
     {"MCP newest", "MCP tie", "MCP oldest"},
     {},
     {}},
    {"a row deleted", [](AppData& d) { d.transactions.removeAt(at(d, QStringLiteral("T10"))); }, {}, {"T10"}, {}},
    {"a note changed",
     [](AppData& d) { d.transactions[at(d, QStringLiteral("T20"))].note = QStringLiteral("there"); },
     {},
     {},
     {"T20"}},
    {"a row moved to another day",
     [](AppData& d) {
         Transaction& t = d.transactions[at(d, QStringLiteral("T30"))];
         t.date = t.date.addDays(-20);
     },
     {},
     {},
     {"T30"}},
    {"all of these at once",
     [](AppData& d) {
         d.transactions.removeAt(at(d, QStringLiteral("T10")));
         d.transactions[at(d, QStringLiteral("T20"))].amount = 999;
         Transaction& t = d.transactions[at(d, QStringLiteral("T30"))];
         t.date = t.date.addDays(2);
         append(d, QStringLiteral("MCP"), kMergedDay.addSecs(qint64(-3600) * 5));
     },
     {"MCP"},
     {"T10"},
     {"T20", "T30"}},
};

// The payees of these ids, in either document, sorted and joined for a readable comparison.
std::string payeesOf(const AppData& d, const QSet<QUuid>& ids, const AppData& alsoIn)
{
    QStringList out;
    for (const AppData* doc : {&d, &alsoIn}) {
        for (const Transaction& t : doc->transactions) {
            if (ids.contains(t.id) && !out.contains(t.payee))
                out << t.payee;
        }
    }
    out.sort();
    return out.join(QStringLiteral(", ")).toStdString();
}

std::string sorted(QStringList payees)
{
    payees.sort();
    return payees.join(QStringLiteral(", ")).toStdString();
}

QList<QUuid> idsOf(const AppData& d)
{
    QList<QUuid> out;
    for (const Transaction& t : d.transactions)
        out << t.id;
    return out;
}

class MergedChange : public StoreFixture, public ::testing::WithParamInterface<OtherWrite>
{
};

void PrintTo(const OtherWrite& w, std::ostream* os)
{
    *os << w.name;
}

} // namespace

TEST_P(MergedChange, TheDocumentIsWhatSortingGivesAndTheChangeNamesOnlyWhatCameIn)
{
    const OtherWrite& other = GetParam();
    auto store = makeStore(60000); // saves only when asked
    store->setData(mergedBase());
    store->saves().saveNow();
    ASSERT_TRUE(settle(*store));
    const AppData base = store->data();

    {
        QLockFile lock(dataDir() + QStringLiteral("/data.json.lock"));
        ASSERT_TRUE(lock.tryLock(5000));
        AppData disk = decodeFile(localFile());
        other.write(disk);
        ASSERT_TRUE(fileops::writeAtomically(localFile(), DataFile::encode(disk).value()).ok());
    }
    // A Quick Add here meanwhile; its save finds the file changed and merges.
    store->add(makeTx(QStringLiteral("Quick"), kMergedDay.addSecs(qint64(-3600) * 12)));
    const AppData mine = store->data();
    std::optional<DocumentChange> announced;
    QObject::connect(store.get(), &AppStore::documentChanged, [&](const DocumentChange& c) { announced = c; });
    store->saves().saveNow();
    ASSERT_TRUE(settle(*store));
    ASSERT_TRUE(announced.has_value()) << "the merge was not taken in";

    // Row for row what the merge sorted whole gives, in the store and in the file.
    AppData expected = mergeDocuments(base, mine, decodeFile(localFile())).value();
    txorder::sort(expected.transactions);
    EXPECT_EQ(idsOf(store->data()), idsOf(expected));
    EXPECT_EQ(store->data().transactions, expected.transactions);
    EXPECT_EQ(decodeFile(localFile()).transactions, store->data().transactions);

    // Exactly what came in, went and changed, by id.
    ASSERT_TRUE(announced->transactionsExact());
    EXPECT_EQ(payeesOf(store->data(), announced->addedTransactions(), mine), sorted(other.added));
    EXPECT_EQ(payeesOf(store->data(), announced->removedTransactions(), mine), sorted(other.removed));
    EXPECT_EQ(payeesOf(store->data(), announced->changedTransactions(), mine), sorted(other.changed));
    EXPECT_EQ(announced->parts() & ~DocumentChange::Parts(DocumentChange::Transactions), DocumentChange::Parts());
    EXPECT_TRUE(store->transactionsInOrder());
    EXPECT_FALSE(store->saves().hasUnsavedChanges());
}

INSTANTIATE_TEST_SUITE_P(OtherWrites, MergedChange, ::testing::ValuesIn(kOtherWrites),
                         [](const ::testing::TestParamInfo<OtherWrite>& info) { return caseName(info.param.name); });
