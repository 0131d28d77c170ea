// Contacts beside 100k transactions: a Google sync of 5,000 people in 5 pages (from a local fake of
// the People service), the import of a 5,000-card contacts file, opening the section with 5,000
// contacts, filtering by one typed letter, one contact's change with the page up, and the GUI
// thread's part in an import of 6,000 and of 600,000 cards.
#include "PageBench.h"

#include "core/contacts/ContactLists.h"
#include "core/store/GoogleContactsService.h"
#include "gui/contacts/ContactsPage.h"

#include <QEvent>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <time.h>

using namespace kv;

namespace {

constexpr int kContacts = 5000;
constexpr int kPeoplePerPage = 1000;
const QSize kPageSize(1000, 640);

const char* const kFirst[] = {"Ann", "Bea", "Cyril", "Dmitri", "Elif", "Farah", "Goran", "Hana", "Ivo", "Jun"};
const char* const kLast[] = {"Lee", "Moss", "Novak", "Okafor", "Park", "Quinn", "Reyes", "Silva", "Tanaka", "Ueda"};

QString nameOf(int i)
{
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(kFirst[i % 10]), QLatin1String(kLast[(i / 10) % 10])).arg(i);
}

// The People service: page n of 5, each 1000 people.
class FakePeople : public QObject
{
public:
    FakePeople()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        for (int page = 0; page < kContacts / kPeoplePerPage; ++page) {
            QJsonArray people;
            for (int i = page * kPeoplePerPage; i < (page + 1) * kPeoplePerPage; ++i) {
                people.append(QJsonObject{
                    {"resourceName", QStringLiteral("people/c%1").arg(i)},
                    {"names", QJsonArray{QJsonObject{{"displayName", nameOf(i)}}}},
                    {"emailAddresses", QJsonArray{QJsonObject{{"value", QStringLiteral("p%1@example.com").arg(i)}}}},
                    {"phoneNumbers", QJsonArray{QJsonObject{{"value", QStringLiteral("+1 555 %1").arg(i)}}}}});
            }
            QJsonObject body{{"connections", people}};
            if (page + 1 < kContacts / kPeoplePerPage)
                body.insert("nextPageToken", QStringLiteral("page%1").arg(page + 1));
            m_pages.append(QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const qsizetype at = buffer->indexOf("pageToken=page");
                    const int page = at < 0 ? 0 : buffer->mid(at + 14, 1).toInt();
                    const QByteArray& body = m_pages.at(page);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    buffer->clear();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QList<QByteArray> m_pages;
};

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<AppStore> store;
    FakePeople people;
    QString cardsFile;

    Fixture()
    {
        qputenv("QUORB_URL_PEOPLE", people.base());
        store = std::make_unique<AppStore>(bench::quietStoreOptions(dir));
        AppData doc = bench::newestFirst(bench::makeDocument(100000));
        for (int i = 0; i < kContacts; ++i) {
            Contact c;
            c.name = nameOf(i);
            c.email = i % 3 == 0 ? QString() : QStringLiteral("p%1@example.com").arg(i);
            c.phone = i % 4 == 0 ? QString() : QStringLiteral("+1 555 %1").arg(i);
            c.source = i % 2 == 0 ? QStringLiteral("google") : QStringLiteral("manual");
            doc.contacts.append(c);
        }
        contacts::sortByName(doc.contacts);
        doc.settings.googleRefreshToken = QStringLiteral("refresh");
        doc.settings.googleAccessToken = QStringLiteral("access");
        doc.settings.googleTokenExpiry = QDateTime::currentDateTimeUtc().addYears(1);
        store->setData(std::move(doc));

        // An address book's export: version 3.0, folded lines, two e-mails and phones per card.
        cardsFile = dir.filePath(QStringLiteral("contacts.vcf"));
        QFile file(cardsFile);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < kContacts; ++i) {
            file.write(
                QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//macOS 14.4//EN\r\n"
                               "N:%2;%1;;;\r\nFN:%3\r\nORG:Company %4;\r\n"
                               "item1.EMAIL;type=INTERNET;type=pref:person%4@exa\r\n mple.com\r\n"
                               "EMAIL;type=INTERNET;type=WORK:work%4@example.com\r\n"
                               "TEL;type=CELL;type=VOICE;type=pref:+1 (555) 010-%4\r\nTEL;type=HOME:+1 555 9%4\r\n"
                               "NOTE:Met at the conference\\, 2023\r\nX-ABUID:%5:ABPerson\r\nEND:VCARD\r\n")
                    .arg(QLatin1String(kFirst[i % 10]), QLatin1String(kLast[(i / 10) % 10]), nameOf(i))
                    .arg(i)
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                    .toUtf8());
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void runUntil(bool& done)
{
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_SyncGoogle5000In5Pages(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        bool done = false;
        store.google().syncGoogleContacts([&] { done = true; });
        runUntil(done);
    }
    if (store.google().status() != QStringLiteral("Synced 5000 Google contacts."))
        state.SkipWithError("the sync did not fetch every contact");
}

void BM_ImportFile5000Cards(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    for (auto _ : state) {
        bool done = false;
        store.google().importContactsFile(fixture().cardsFile, [&] { done = true; });
        runUntil(done);
    }
    if (store.google().status() != QStringLiteral("Imported 5000 contacts from a contacts file."))
        state.SkipWithError("the import did not read every card");
}

// Build, lay out and paint the page, as choosing the section does.
void BM_OpenPage(benchmark::State& state)
{
    bench::openPageWithEvents<ContactsPage>(state, kPageSize, *fixture().store);
}

// One typed letter in the search field until the filtered list is painted, then cleared again
// (untimed).
void BM_FilterOneLetter(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ContactsPage page(store);
    bench::showSettled(page, kPageSize);
    auto* search = page.findChild<QLineEdit*>(QStringLiteral("contactsSearch"));
    for (auto _ : state) {
        search->setText(QStringLiteral("q"));
        benchmark::DoNotOptimize(page.grab());
        state.PauseTiming();
        search->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// One contact renamed through the store with the page up: the store's change, the page's refresh,
// layout and paint.
void BM_ChangeOneContact(benchmark::State& state)
{
    AppStore& store = *fixture().store;
    ContactsPage page(store);
    bench::showSettled(page, kPageSize);
    bench::redrawAfterChange(state, page, bench::Events::Deliver, [&](int n) {
        Contact c = store.data().contacts.at(10);
        c.name = QStringLiteral("Renamed %1").arg(n - 1);
        store.google().upsertContact(c);
    });
}

// What the GUI thread gives to a contacts-file import. Beside 100,000 transactions, with the
// Contacts page up as the user imports from it; a file of n short cards as an address book exports
// them (name, e-mail, phone, key), each import replacing the one before.
// - longest_ms: the longest time the GUI thread did not answer from the file chosen until the import
//   ended and its contacts are on the page: another thread posts it an event each millisecond once
//   the last one came, and the latest of them is the figure (work, or a wait on a lock, alike).
// - import_cpu_ms: the GUI thread's processor time for the import's own part: its start, and its
//   result coming in (the change of the document, the page's refresh and what they leave queued),
//   without the busy indicator's frames in between. Its ratio between the two sizes tells work
//   that grows with the file from work that does not.
// - gui_cpu_ms: the GUI thread's processor time over the whole import, the busy indicator's frames
//   and the meter's events included: it grows with how long the import takes.
// - idle_floor_ms: the meter over a second in which nothing happens, to read longest_ms against on
//   a busy machine.
struct CardsFixture
{
    QTemporaryDir dir;
    std::unique_ptr<AppStore> store;
    QMap<int, QString> files;

    CardsFixture()
    {
        store = std::make_unique<AppStore>(bench::quietStoreOptions(dir));
        store->setData(bench::newestFirst(bench::makeDocument(100000)));
    }

    const QString& cardsFile(int cards)
    {
        QString& path = files[cards];
        if (!path.isEmpty())
            return path;
        path = dir.filePath(QStringLiteral("cards-%1.vcf").arg(cards));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray chunk;
        for (int i = 0; i < cards; ++i) {
            chunk += "BEGIN:VCARD\r\nFN:" + nameOf(i).toUtf8() + "\r\nEMAIL:p" + QByteArray::number(i) +
                     "@example.com\r\nTEL:+1 555 " + QByteArray::number(i) + "\r\nUID:" + QByteArray::number(i, 16) +
                     "\r\nEND:VCARD\r\n";
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
        return path;
    }
};

CardsFixture& cardsFixture()
{
    static CardsFixture f;
    return f;
}

double threadCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}

// Posts an event to the GUI thread each millisecond once the last one was delivered, and keeps the
// longest wait for a delivery. The GUI thread only stamps the time it answered, taking no lock the
// meter's thread could hold while the machine leaves it waiting.
class PingMeter
{
public:
    PingMeter()
        : m_thread([this] { run(); })
    {
    }
    ~PingMeter()
    {
        m_stop.store(true);
        m_thread.join();
    }
    double longestMs() const { return m_longest.load(); }

private:
    using Clock = std::chrono::steady_clock;

    void run()
    {
        for (quint64 serial = 1; !m_stop.load(); ++serial) {
            const Clock::time_point asked = Clock::now();
            QMetaObject::invokeMethod(
                &m_receiver,
                [this, serial] {
                    m_answeredAt.store(Clock::now().time_since_epoch().count());
                    m_delivered.store(serial);
                },
                Qt::QueuedConnection);
            // The delivery's own stamp is the figure; it is looked for a few times a millisecond.
            quint64 seen = m_delivered.load();
            while (seen != serial && !m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::microseconds(250));
                seen = m_delivered.load();
            }
            if (seen != serial)
                return; // stopped by the GUI thread, which answers nothing more meanwhile
            const Clock::time_point answered{Clock::duration(m_answeredAt.load())};
            const double waited = std::chrono::duration<double, std::milli>(answered - asked).count();
            if (waited > m_longest.load())
                m_longest.store(waited);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    QObject m_receiver; // lives on the GUI thread, where the meter is made
    std::atomic<bool> m_stop = false;
    std::atomic<quint64> m_delivered = 0;
    std::atomic<Clock::rep> m_answeredAt = 0;
    std::atomic<double> m_longest = 0;
    std::thread m_thread;
};

// Notes the GUI thread's processor time when the import's result starts coming in: the event that
// hands it to the service, whichever pool the file was read on.
class ResultArrival : public QObject
{
public:
    explicit ResultArrival(QObject* service)
        : m_service(service)
    {
        qApp->installEventFilter(this);
    }
    ~ResultArrival() override { qApp->removeEventFilter(this); }

    std::optional<double> cpuMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!cpuMs && event->type() == QEvent::MetaCall && watched->parent() == m_service)
            cpuMs = threadCpuMs();
        return false;
    }

private:
    QObject* m_service;
};

void BM_ImportFileGuiThread(benchmark::State& state)
{
    const int cards = int(state.range(0));
    CardsFixture& f = cardsFixture();
    AppStore& store = *f.store;
    const QString path = f.cardsFile(cards);
    ContactsPage page(store);
    bench::showSettled(page, kPageSize);
    double whole = 0;
    double own = 0;
    double longest = 0;
    double idle = 0;
    for (auto _ : state) {
        {
            // What the machine alone costs: the same meter over a second with nothing to do.
            PingMeter meter;
            QEventLoop loop;
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            loop.exec();
            idle = std::max(idle, meter.longestMs());
        }
        PingMeter meter;
        ResultArrival arrival(&store.google());
        QEventLoop loop;
        double ended = 0;
        const double before = threadCpuMs();
        store.google().importContactsFile(path, [&] {
            ended = threadCpuMs();
            loop.quit();
        });
        own += threadCpuMs() - before; // its start
        loop.exec();
        own += arrival.cpuMs ? ended - *arrival.cpuMs : 0; // its result coming in, the page's refresh
        const double queued = threadCpuMs();
        QCoreApplication::processEvents(); // what the change left queued (the list's layout, a repaint)
        own += threadCpuMs() - queued;
        whole += threadCpuMs() - before;
        longest = std::max(longest, meter.longestMs());
    }
    if (store.google().status() != QStringLiteral("Imported %1 contacts from a contacts file.").arg(cards))
        state.SkipWithError("the import did not read every card");
    state.counters["gui_cpu_ms"] = whole / double(state.iterations());
    state.counters["import_cpu_ms"] = own / double(state.iterations());
    state.counters["longest_ms"] = longest;
    state.counters["idle_floor_ms"] = idle;
}

} // namespace

BENCHMARK(BM_SyncGoogle5000In5Pages)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ImportFile5000Cards)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FilterOneLetter)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChangeOneContact)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ImportFileGuiThread)->Arg(6000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}
