#include "StallProgram.h"

#include "DocumentGenerator.h"
#include "FakeHttpServer.h"

#include "core/model/DataFile.h"
#include "core/model/WorkerTask.h"
#include "core/store/AppStore.h"
#include "core/store/SaveQueue.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/ShellApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>

namespace kv::bench {

namespace {

const char* const kServices[] = {"ANTHROPIC", "OPENAI",  "GEMINI",      "SHEETS",       "FX",
                                 "COINGECKO", "FAVICON", "GOOGLE_AUTH", "GOOGLE_TOKEN", "PEOPLE"};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The generator's ledger ends on a fixed day; moved so that it ends today, this month's tiles and
// periods hold a month's rows as a user's would.
void endToday(AppData& doc)
{
    if (doc.transactions.isEmpty())
        return;
    const qint64 days = doc.transactions.constFirst().date.date().daysTo(QDate::currentDate());
    doc.transactions.changeEach([days](Transaction& tx) { tx.date = tx.date.addDays(days); });
}

void addContacts(AppData& doc, int count)
{
    for (int i = 0; i < count; ++i) {
        Contact c;
        c.id = QUuid::createUuid();
        c.name = QStringLiteral("Person %1 %2").arg(QChar(u'A' + i % 26)).arg(i);
        c.email = i % 3 == 0 ? QString() : QStringLiteral("p%1@example.com").arg(i);
        c.phone = i % 4 == 0 ? QString() : QStringLiteral("+1 555 %1").arg(i);
        c.source = i % 2 == 0 ? QStringLiteral("google") : QStringLiteral("manual");
        doc.contacts.append(c);
    }
}

// A bank's export: rows of the last months with payees the ledger does not hold yet, so none is a
// likely duplicate; some match the rules.
QByteArray bankCsv(int rows)
{
    static const char* const kPayees[] = {"Uber", "Starbucks", "Corner Shop", "Netflix", "Bakery", "Shell"};
    QByteArray csv = "Date,Payee,Category,Amount,Type,Note\n";
    const QDate today = QDate::currentDate();
    for (int i = 0; i < rows; ++i) {
        const QDate day = today.addDays(-(i % 180));
        csv += day.toString(Qt::ISODate).toLatin1() + ',' + kPayees[i % 6] + " import " + QByteArray::number(i) +
               ",Other," + QByteArray::number(1 + (i * 37) % 9000 / 100.0, 'f', 2) + ",expense,row " +
               QByteArray::number(i) + '\n';
    }
    return csv;
}

// The start the run asks for in KV_STALLS_START, a list of words: "key" (the data file still holds
// an AI key, as one written before the keys moved out or arriving from another device), "lock" (the
// lock on), "month" (a month away: 30 recurring postings due) and "sync" (the data file in a sync
// folder).
bool startHas(const char* word)
{
    return qEnvironmentVariable("KV_STALLS_START").split(QLatin1Char(',')).contains(QLatin1String(word));
}

void addDuePostings(AppData& doc, int count)
{
    const QDateTime monthAgo = QDateTime::currentDateTimeUtc().addDays(-20);
    for (int i = 0; i < count; ++i) {
        RecurringRule rule;
        rule.name = QStringLiteral("Standing order %1").arg(i + 1);
        rule.amount = 10 + i;
        rule.frequency = RecurFrequency::Monthly;
        rule.nextDate = monthAgo.addSecs(qint64(i) * 3600);
        doc.recurring.append(rule);
    }
}

} // namespace

StallProgram::StallProgram() = default;

int StallProgram::transactions()
{
    const int asked = qEnvironmentVariableIntValue("KV_STALLS_TRANSACTIONS");
    return asked > 0 ? asked : kTransactions;
}

StallProgram::~StallProgram()
{
    FilePanels::setDialogsForTesting(nullptr);
    m_shell.reset();
    m_ai.reset();
}

QString StallProgram::dataFile() const
{
    if (startHas("sync"))
        return m_home.filePath(QStringLiteral("Sync/Quorb/data.json"));
    return m_home.filePath(QStringLiteral("data/Kestrelvault/data.json"));
}

bool StallProgram::prepare()
{
    if (!m_home.isValid())
        return false;
    qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toLocal8Bit());
    // Port 1 on this machine: every request is refused at once.
    for (const char* service : kServices)
        qputenv((QByteArrayLiteral("QUORB_URL_") + service).constData(), "http://127.0.0.1:1");
    // A tool as QuorbMCP finds the application's file.
    qputenv("QUORB_DATA_FILE", dataFile().toLocal8Bit());

    AppData doc = makeDocument(transactions());
    endToday(doc);
    addContacts(doc, kContacts);
    if (startHas("key"))
        doc.settings.apiKey = QStringLiteral("sk-ant-bench-key-still-in-the-file");
    if (startHas("lock"))
        doc.settings.requireBiometricUnlock = true;
    if (startHas("month"))
        addDuePostings(doc, 30);
    const auto bytes = DataFile::encode(doc);
    if (!bytes || !writeFile(dataFile(), bytes.value()))
        return false;
    QFile::setPermissions(dataFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray defaults = "[General]\nquorb.onboarded=true\n";
    if (startHas("sync"))
        defaults += "quorb.syncDir=" + QFileInfo(dataFile()).absolutePath().toUtf8() + '\n';
    if (!writeFile(m_home.filePath(QStringLiteral("config/com.local.kestrelvault.conf")), defaults))
        return false;
    if (!writeFile(importFile(), bankCsv(kImportRows)))
        return false;
    m_panels.openAnswer = importFile();
    m_panels.saveAnswer = pdfFile();
    FilePanels::setDialogsForTesting(&m_panels);
    return true;
}

bool StallProgram::start()
{
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    m_shell = std::make_unique<ShellApp>(sinceLaunch);
    if (!m_shell->start())
        return false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindow*>(top))
            m_window = window;
    }
    return m_window != nullptr;
}

test::FakeHttpServer& StallProgram::ai()
{
    if (!m_ai) {
        m_ai = std::make_unique<test::FakeHttpServer>();
        qputenv("QUORB_URL_ANTHROPIC", m_ai->baseUrl().toUtf8());
    }
    return *m_ai;
}

AppStore& StallProgram::store()
{
    return m_shell->store();
}

const StartUp& StallProgram::startUp() const
{
    return m_shell->startUp();
}

QWidget* StallProgram::page(Section section) const
{
    if (!m_window)
        return nullptr;
    const QString title = sections::title(section);
    for (QWidget* page : m_window->findChild<QWidget*>(QStringLiteral("detail"))
                             ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (page->property("section").toString() == title && page->isVisible())
            return page;
    }
    return nullptr;
}

bool StallProgram::idle() const
{
    const SaveQueue& saves = m_shell->store().saves();
    return !saves.isScheduled() && !saves.isSaving() && WorkerTask::jobsPool()->activeThreadCount() == 0 &&
           QThreadPool::globalInstance()->activeThreadCount() == 0;
}

QString StallProgram::closeStrayAlerts()
{
    QList<QMessageBox*> boxes;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top))
            boxes << box;
    }
    if (m_window)
        boxes << m_window->findChildren<QMessageBox*>();
    QString said;
    for (QMessageBox* box : std::as_const(boxes)) {
        if (!box->isVisible())
            continue;
        said += box->text() + QLatin1Char(' ') + box->informativeText();
        QAbstractButton* answer = box->defaultButton();
        if (!answer)
            answer = box->buttons().value(0);
        if (answer)
            answer->click();
    }
    return said;
}

} // namespace kv::bench
