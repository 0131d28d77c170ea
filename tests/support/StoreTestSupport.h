#pragma once

#include "EventLoop.h"
#include "ScopedEnv.h"
#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/model/DataFile.h"
#include "core/store/AIOperations.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/FileOps.h"
#include "core/store/LogoService.h"
#include "core/store/PricesService.h"
#include "core/store/RatesService.h"
#include "core/store/RecurringPoster.h"
#include "core/store/SecretsService.h"
#include "core/store/StoredFiles.h"
#include "core/store/SyncFolderService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace kv::test {

// Counts emissions of a signal of `sender` from now on.
template <typename Sender, typename Signal>
std::shared_ptr<int> countSignal(Sender* sender, Signal signal)
{
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, sender, [count] { ++*count; });
    return count;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

inline int modeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

inline AppData decodeFile(const QString& path)
{
    auto decoded = DataFile::decode(readFile(path));
    EXPECT_TRUE(decoded.ok()) << path.toStdString();
    return decoded ? decoded.value().data : AppData();
}

inline Transaction makeTx(const QString& payee, const QDateTime& date, double amount = 10)
{
    Transaction t;
    t.payee = payee;
    t.date = date;
    t.amount = amount;
    return t;
}

// A coin priced at 7, whose price the prices service fetches.
inline Holding bitcoinHolding()
{
    Holding h;
    h.name = h.symbol = QStringLiteral("bitcoin");
    h.kind = HoldingKind::Crypto;
    h.currentPrice = 7;
    return h;
}

// A rule that files payees containing "market" under Groceries › Produce, with Produce listed
// under Groceries.
inline void addMarketRule(AppData& d)
{
    CategoryRule rule;
    rule.contains = QStringLiteral("market");
    rule.category = QStringLiteral("Groceries");
    rule.subcategory = QStringLiteral("Produce");
    d.rules = {rule};
    d.settings.subcategories[QStringLiteral("Groceries")] = {QStringLiteral("Produce")};
}

// A parameterised case's name as GoogleTest takes it: its description with letters and digits kept.
inline std::string caseName(const char* description)
{
    std::string name = description;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

// A temporary local data folder, user-defaults file and sync folder, plus a store factory.
class StoreFixture : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

    QString dataDir() const { return tmp.filePath(QStringLiteral("data/Kestrelvault")); }
    QString defaultsFile() const { return tmp.filePath(QStringLiteral("config/com.local.kestrelvault.conf")); }
    QString localFile() const { return dataDir() + QStringLiteral("/data.json"); }
    QString backups() const { return dataDir() + QStringLiteral("/backups"); }
    QString syncDir(const QString& name = QStringLiteral("Cloud")) const
    {
        QString p = tmp.filePath(QStringLiteral("sync/") + name);
        QDir().mkpath(p);
        return p;
    }

    // How long a store of these suites waits after a change before it saves.
    static constexpr int kSaveDelayMs = 20;

    AppStore::Options options(int saveDelayMs = kSaveDelayMs) const
    {
        AppStore::Options o;
        o.locations = StoreLocations{dataDir(), defaultsFile()};
        o.secrets = secrets;
        o.saveDelayMs = saveDelayMs;
        return o;
    }

    std::unique_ptr<AppStore> makeStore(int saveDelayMs = kSaveDelayMs)
    {
        return std::make_unique<AppStore>(options(saveDelayMs));
    }

    // Waits until every save and sync operation has finished and nothing is pending.
    static bool settle(AppStore& store, int timeoutMs = 10000)
    {
        return waitUntil(
                   [&] {
                       return !store.saves().isSaving() && !store.saves().hasUnsavedChanges() &&
                              !store.syncFolder().busy();
                   },
                   timeoutMs) &&
               waitUntil([&] { return !store.saves().isSaving(); }, timeoutMs);
    }

    void TearDown() override { fileops::setWriteFaultForTesting({}); }
};

// A store that does not save during the test, with the clock stopped at noon on 10 June 2026 so
// that "now" never moves between two figures a test compares.
class StillStoreFixture : public StoreFixture
{
protected:
    static inline const QDateTime kNow = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

    ScopedClock clock{kNow};
    std::unique_ptr<AppStore> store = makeStore(5000);
};

// Runs a sync-folder operation and waits until the service says it has finished.
inline bool runSync(AppStore& store, const std::function<void()>& op, int timeoutMs = 5000)
{
    bool done = false;
    auto c = QObject::connect(&store.syncFolder(), &SyncFolderService::operationFinished, [&] { done = true; });
    op();
    const bool ok = waitUntil([&] { return done; }, timeoutMs);
    QObject::disconnect(c);
    return ok;
}

// Runs a copy of a chosen file to its end, as the row that asked would see it: the stored name, or
// none (the failure is in lastError). `start(done)` starts the copy.
inline std::optional<QString> runCopy(const std::function<PickedFileCopy(StoredFiles::Stored)>& start)
{
    std::optional<Result<QString>> got;
    const PickedFileCopy copy = start([&](Result<QString> name) { got = std::move(name); });
    if (!copy.isRunning())
        return std::nullopt;
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
    return got && got->ok() ? std::optional<QString>(got->value()) : std::nullopt;
}

inline std::optional<QString> storeAttachment(AppStore& store, const QString& path, const QUuid& id)
{
    return runCopy([&](StoredFiles::Stored done) { return store.files().storeAttachment(path, id, nullptr, done); });
}

inline std::optional<QString> storeImageFile(AppStore& store, const QString& path)
{
    return runCopy([&](StoredFiles::Stored done) { return store.files().storeImageFile(path, nullptr, done); });
}

inline std::optional<QString> storeImageData(AppStore& store, const QByteArray& bytes, const QString& ext)
{
    return runCopy([&](StoredFiles::Stored done) { return store.files().storeImageData(bytes, ext, nullptr, done); });
}

inline void setLogoFile(AppStore& store, const QString& path, const LogoTarget& target)
{
    runCopy([&](StoredFiles::Stored done) {
        return store.logos().setFile(path, target, nullptr, [done](const Status& set) {
            done(set ? Result<QString>(QString()) : Result<QString>(set.error()));
        });
    });
}

inline void setLogoData(AppStore& store, const QByteArray& bytes, const LogoTarget& target)
{
    runCopy([&](StoredFiles::Stored done) {
        return store.logos().setData(bytes, QStringLiteral("png"), target, nullptr, [done](const Status& set) {
            done(set ? Result<QString>(QString()) : Result<QString>(set.error()));
        });
    });
}

} // namespace kv::test
