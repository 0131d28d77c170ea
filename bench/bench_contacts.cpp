// Contacts beside 100k transactions: a Google sync of 5,000 people in 5 pages (from a local fake of
// the People service), the import of a 5,000-card contacts file, opening the section with 5,000
// contacts, filtering by one typed letter, and one contact's change with the page up.
#include "PageBench.h"

#include "core/contacts/ContactLists.h"
#include "core/store/GoogleContactsService.h"
#include "gui/contacts/ContactsPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>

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

} // namespace

BENCHMARK(BM_SyncGoogle5000In5Pages)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ImportFile5000Cards)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FilterOneLetter)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChangeOneContact)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return bench::runPageBenchmarks(argc, argv);
}
