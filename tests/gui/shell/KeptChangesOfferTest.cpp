// The changes an earlier Quit kept in a file of their own are offered at the next start, once the
// window shows the document: brought in, they merge with what another device wrote meanwhile and
// are not offered again; left, they are offered again at the start after.
#include "EventLoop.h"
#include "ScopedEnv.h"
#include "ScopedZone.h"
#include "StartSteps.h"

#include "core/model/DataFile.h"
#include "core/store/AppStore.h"
#include "core/store/FileOps.h"
#include "core/store/KeptChanges.h"
#include "core/store/KeptChangesFile.h"
#include "core/store/UnsavedChanges.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/shell/OnboardingView.h"
#include "gui/shell/ShellApp.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kKeptAt = QDateTime(QDate(2026, 3, 4), QTime(10, 15, 30), Qt::UTC);

// The folders of a user of the whole application: data, settings and home in one temporary folder.
class UserFolders
{
public:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data/Kestrelvault")); }
    QString dataFile() const { return dataDir() + QStringLiteral("/data.json"); }

private:
    QTemporaryDir m_dir;
    ScopedEnv m_data{"XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8()};
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8()};
    ScopedEnv m_home{"HOME", m_dir.filePath(QStringLiteral("home")).toUtf8()};
};

Transaction offeredTx(const QString& name, int day)
{
    Transaction tx;
    tx.payee = name;
    tx.date = QDateTime(QDate(2026, 3, 1 + day), QTime(9, 0), Qt::UTC);
    tx.amount = 10 + day;
    return tx;
}

bool holdsPayee(const AppData& doc, const QString& name)
{
    return std::any_of(doc.transactions.cbegin(), doc.transactions.cend(),
                       [&](const Transaction& tx) { return tx.payee == name; });
}

// Answers every offer as `bringIn` says, on the next turn of the event loop.
class ScriptedOffers : public Confirmations
{
public:
    explicit ScriptedOffers(bool bringIn)
        : m_bringIn(bringIn)
    {
    }
    QList<Confirmation> asked;

    void ask(QWidget*, const Confirmation& question, std::function<void(bool)> answered) override
    {
        asked.append(question);
        QTimer::singleShot(0, qApp, [answered = std::move(answered), yes = m_bringIn] { answered(yes); });
    }

private:
    bool m_bringIn;
};

// One start of the program, run until its steps are over and the offer, if any, has been looked for.
struct Start
{
    Start()
    {
        OnboardingView::setOnboarded(app.store(), true);
        EXPECT_TRUE(app.start());
        EXPECT_TRUE(waitForStep(app.startUp(), StartStep::ChecksRun));
        // The kept files are looked for on the save thread; its answer then comes in the event loop.
        app.store().saves().pool()->waitForDone();
        settle();
    }
    ~Start() { QApplication::setQuitOnLastWindowClosed(false); }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    ShellApp app{QElapsedTimer()};
};

} // namespace

TEST(KeptChangesOffer, OfferedAtTheStartBroughtInOnceOrLeftForTheNext)
{
    const ScopedZone zone("UTC");
    const ScopedLocale english;
    for (const bool bringIn : {true, false}) {
        SCOPED_TRACE(bringIn ? "Bring In" : "Leave Them");
        UserFolders folders;
        QDir().mkpath(folders.dataDir());
        // As the data file was when the changes were kept, and as another device left it since.
        AppData inFile;
        inFile.transactions = {offeredTx(QStringLiteral("Rent"), 0)};
        inFile.fxRates = {{QStringLiteral("USD"), 1.0}};
        AppData here = inFile;
        here.transactions.prepend(offeredTx(QStringLiteral("Bakery"), 2));
        AppData elsewhere = inFile;
        elsewhere.transactions.prepend(offeredTx(QStringLiteral("Cinema"), 3));
        {
            QFile file(folders.dataFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(DataFile::encode(elsewhere).value());
        }
        KeptChanges kept = KeptChanges::between(&inFile, here, DerivedInBulk());
        kept.keptAt = kKeptAt;
        kept.dataFile = folders.dataFile();
        kept.dataDirectory = folders.dataDir();
        const auto keptFile =
            unsaved::keep(KeptChangesFile::encode(kept).value(), folders.dataFile(), folders.dataDir(), kKeptAt);
        ASSERT_TRUE(keptFile.ok());
        const QString keptPath = keptFile.value().path;

        ScriptedOffers offers(bringIn);
        Confirmations::setForTesting(&offers);
        {
            Start start;
            ASSERT_TRUE(waitUntil([&] { return !offers.asked.isEmpty(); })) << "no start mentioned the kept file";
            const Confirmation& offer = offers.asked.first();
            EXPECT_EQ(offer.title, QStringLiteral("Bring in the changes kept when Quorb quit?"));
            EXPECT_TRUE(offer.message.startsWith(QStringLiteral("When Quorb quit on Mar 4, 2026, 10:15")) &&
                        offer.message.contains(QDir::toNativeSeparators(keptPath)))
                << offer.message.toStdString();
            EXPECT_EQ(offer.confirmText, QStringLiteral("Bring In"));
            EXPECT_EQ(offer.cancelText, QStringLiteral("Leave Them"));
            EXPECT_FALSE(offer.destroys);
            AppStore& store = start.app.store();
            if (bringIn) {
                ASSERT_TRUE(waitUntil([&] { return holdsPayee(store.data(), QStringLiteral("Bakery")); }));
                // Saved once the save delay is over, and the kept file has done its work then.
                ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(keptPath); }));
                const AppData saved = DataFile::decode(fileops::readAll(folders.dataFile()).value()).value().data;
                EXPECT_TRUE(holdsPayee(saved, QStringLiteral("Bakery")));
                EXPECT_TRUE(holdsPayee(saved, QStringLiteral("Cinema")));
                EXPECT_TRUE(holdsPayee(saved, QStringLiteral("Rent")));
            } else {
                store.saves().pool()->waitForDone();
                settle();
                EXPECT_FALSE(holdsPayee(store.data(), QStringLiteral("Bakery")));
                EXPECT_TRUE(QFileInfo::exists(keptPath));
            }
            EXPECT_TRUE(holdsPayee(store.data(), QStringLiteral("Cinema")));
            EXPECT_EQ(offers.asked.size(), 1);
        }
        {
            Start again;
            EXPECT_EQ(offers.asked.size(), bringIn ? 1 : 2);
        }
        Confirmations::setForTesting(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
