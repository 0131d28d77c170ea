// A save past the file-size limit (ulimit -f) fails like a full disk: the program goes on and says
// so, the file on disk keeps its last saved content, and no temporary file is left behind.
#include "StoreTestSupport.h"

#include <sys/resource.h>

using namespace kv;
using namespace kv::test;

namespace {

// Lowers the soft file-size limit of this process, and puts it back.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~ScopedFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool set() const { return m_set; }

private:
    rlimit m_saved{};
    bool m_set = false;
};

QStringList temporaryCopiesIn(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (fileops::temporaryCopyTarget(name))
            found << name;
    }
    return found;
}

QList<Transaction> manyWithNotes(int count)
{
    QList<Transaction> out;
    for (int i = 0; i < count; ++i) {
        Transaction t = makeTx(QStringLiteral("Payee %1").arg(i), QDateTime(QDate(2026, 1, 1), QTime(), Qt::UTC));
        t.note = QString(1000, u'n');
        out.append(t);
    }
    return out;
}

} // namespace

using FileSizeLimit = StoreFixture;

// The kernel ended the program with SIGXFSZ halfway through the temporary file, taking every unsaved
// change with it and leaving the temporary file behind.
TEST_F(FileSizeLimit, ASaveBeyondItFailsLikeAFullDiskAndLeavesNoTemporaryFile)
{
    auto store = makeStore();
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Before"); });
    ASSERT_TRUE(settle(*store));
    const QByteArray saved = readFile(localFile());
    {
        const ScopedFileSizeLimit limit(rlim_t(saved.size()) + 4096);
        ASSERT_TRUE(limit.set());
        store->setLastError(std::nullopt);
        store->addTransactions(manyWithNotes(200)); // some 250 KB
        ASSERT_TRUE(waitUntil([&] { return store->lastError().has_value(); }));
        ASSERT_TRUE(waitUntil([&] { return !store->saves().isSaving(); }));
        EXPECT_TRUE(store->lastError()->startsWith(QStringLiteral("Save failed: ")))
            << store->lastError()->toStdString();
        EXPECT_TRUE(store->lastError()->contains(QStringLiteral("File too large")))
            << store->lastError()->toStdString();
        EXPECT_EQ(readFile(localFile()), saved);
        EXPECT_EQ(temporaryCopiesIn(dataDir()), QStringList());
        EXPECT_EQ(store->data().transactions.size(), 200); // the changes wait for the next save
    }
    // With room again the next save writes them.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("After"); });
    ASSERT_TRUE(settle(*store));
    const AppData onDisk = decodeFile(localFile());
    EXPECT_EQ(onDisk.transactions.size(), 200);
    EXPECT_EQ(onDisk.settings.userName, QStringLiteral("After"));
}
