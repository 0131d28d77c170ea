#include "Bounds.h"
#include "DataFile.h"
#include "DataFileLock.h"
#include "JsonRead.h"
#include "McpTools.h"
#include "Money.h"
#include "ToolArgs.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <utility>

namespace kv::mcp {

namespace {

const QString kAmountRefusal = QStringLiteral("Error: amount must be greater than zero.");
const QString kUnreadableFile =
    QStringLiteral("The data file could not be read as a Quorb data file, so it was left untouched.");

// Writing the empty object plus one addition over a file we could not read would lose it.
QString unreadableRefusal(const LoadedData& loaded)
{
    if (loaded.tooLarge)
        return loaded.problem + QStringLiteral(" It was left untouched.");
    // A file that could not be opened or is no regular file: the reason the read tools give.
    if (loaded.notAFile)
        return unreadableDataFileText(loaded.problem) + QStringLiteral(" It was left untouched.");
    return kUnreadableFile;
}

bool positiveAmount(const std::optional<double>& amount)
{
    return amount && *amount > 0;
}

// Nothing the application would refuse or leave out is ever written: every number finite, every
// text whole UTF-16 (no lone surrogate), every date with a four-digit year once in UTC. A NUL
// character is ordinary text to both programs. Beyond finiteness an amount stays within the
// application's own limit (that of its money field): a finite but absurd amount such as 1e308
// would still overflow every total it joins. A text stays within what a field takes where text
// comes in: a client steered by what it reads could write megabytes into a payee.
std::optional<QString> refusedAmount(double amount)
{
    if (!std::isfinite(amount)) {
        return QStringLiteral("The amount is not a finite number, so nothing was written.");
    }
    if (!bounds::isAmount(amount)) {
        return QStringLiteral("The amount is larger than 1,000,000,000,000, so nothing was written.");
    }
    return std::nullopt;
}

// The bound counts what the application counts, UTF-16 code units, so nothing written here is read
// back shortened there; the refusal says so rather than "characters", since an emoji counts twice.
std::optional<QString> refusedText(const QString& text, const char* what)
{
    if (text.size() > bounds::maxTextChars) {
        return QStringLiteral("The %1 is longer than Quorb keeps (%2 UTF-16 code units; most characters take one, "
                              "an emoji two), so nothing was written.")
            .arg(QLatin1String(what), QLocale(QLocale::English).toString(bounds::maxTextChars));
    }
    if (!text.isValidUtf16()) {
        return QStringLiteral("The %1 is not valid Unicode text, so nothing was written.").arg(QLatin1String(what));
    }
    return std::nullopt;
}

// A goal the application leaves out (its saved total or target beyond an amount's bounds) is left
// out here too.
bool isUsableGoal(const QJsonObject& goal)
{
    return bounds::isAmount(numberValue(goal, u"saved")) && bounds::isAmount(numberValue(goal, u"target"));
}

// The application cannot read a transaction whose accountID is not a UUID, so only a
// well-formed one is written.
bool isUuidText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(text).hasMatch();
}

bool sameNameIgnoringCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Takes the lock and re-reads the file under it into `loaded`, so nothing written meanwhile is lost.
// Why the write cannot go on: the lock not had, or a file that cannot be read; none when it can.
std::optional<QString> lockAndLoad(DataFileLock& lock, const QString& path, std::chrono::milliseconds timeout,
                                   LoadedData& loaded)
{
    const Status locked = lock.acquire(timeout);
    if (!locked.ok())
        return locked.error();
    loaded = loadDataFile(path);
    if (loaded.state == LoadState::Unreadable)
        return unreadableRefusal(loaded);
    return std::nullopt;
}

} // namespace

Result<QString> McpTools::addTransaction(const QJsonObject& args) const
{
    const std::optional<double> amount = numberArgument(args, u"amount");
    if (!positiveAmount(amount)) {
        return Result<QString>::success(kAmountRefusal);
    }
    if (const auto refusal = refusedAmount(*amount)) {
        return Result<QString>::failure(*refusal);
    }
    QString type = stringValue(args, u"type");
    if (type != u"Expense" && type != u"Income" && type != u"Transfer") {
        type = QStringLiteral("Expense");
    }
    QString category = stringValue(args, u"category");
    if (category.isEmpty()) {
        category = QStringLiteral("Other");
    }
    const QString payee = stringValue(args, u"payee");
    const QString note = stringValue(args, u"note");
    const QString currencyArgument = stringValue(args, u"currency");
    const QString accountName = stringValue(args, u"account");
    const std::pair<const QString*, const char*> texts[] = {{&payee, "payee"},
                                                            {&category, "category"},
                                                            {&currencyArgument, "currency"},
                                                            {&note, "note"},
                                                            {&accountName, "account name"}};
    for (const auto& [text, what] : texts) {
        if (const auto refusal = refusedText(*text, what)) {
            return Result<QString>::failure(*refusal);
        }
    }
    const std::optional<Instant> date = parseDate(stringValue(args, u"date"), m_time.zone);
    const QDateTime when = date ? QDateTime::fromMSecsSinceEpoch(*date, Qt::UTC) : m_time.now();
    if (!isWritableInstant(when.toMSecsSinceEpoch())) {
        return Result<QString>::failure(
            QStringLiteral("The date must fall within the years 1 to 9999 in UTC, so nothing was written."));
    }

    const QString path = m_dataFile();
    DataFileLock lock(path);
    LoadedData loaded;
    if (const auto refusal = lockAndLoad(lock, path, m_limits.lockTimeout, loaded)) {
        return Result<QString>::failure(*refusal);
    }
    QJsonObject& data = loaded.data;
    const std::optional<QJsonArray> existing = listOfObjects(data, u"transactions");
    if (data.contains(u"transactions") && !existing) {
        return Result<QString>::failure(
            QStringLiteral("The transactions in the data file could not be read, so the file was left untouched."));
    }

    const QString currency = currencyArgument.isEmpty() ? baseCurrency(data) : currencyArgument.toUpper();

    QJsonObject tx;
    tx.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    tx.insert(QStringLiteral("date"), formatIsoInstant(when));
    tx.insert(QStringLiteral("payee"), payee);
    tx.insert(QStringLiteral("category"), category);
    tx.insert(QStringLiteral("amount"), *amount);
    tx.insert(QStringLiteral("currency"), currency);
    tx.insert(QStringLiteral("type"), type);
    tx.insert(QStringLiteral("note"), note);

    if (!accountName.isEmpty()) {
        const QJsonArray accounts = listOfObjectsOrEmpty(data, u"accounts");
        for (const QJsonValue value : accounts) {
            const QJsonObject account = value.toObject();
            if (sameNameIgnoringCase(stringValue(account, u"name"), accountName)) {
                const QString id = stringValue(account, u"id");
                if (isUuidText(id)) {
                    tx.insert(QStringLiteral("accountID"), id.toUpper());
                }
                break;
            }
        }
    }

    QJsonArray transactions = existing.value_or(QJsonArray());
    transactions.append(tx);
    data.insert(QStringLiteral("transactions"), transactions);

    const Status saved = saveDataFile(path, data, WriteKind::AddsRecord);
    if (!saved.ok()) {
        return Result<QString>::failure(saved.error());
    }
    const QString sign = type == u"Expense" ? QString(QChar(0x2212)) : QStringLiteral("+");
    return Result<QString>::success(QStringLiteral("Added: ") + sign + currency + u' ' + money2(*amount) + u' ' +
                                    payee + QStringLiteral(" [") + category +
                                    QStringLiteral("]. Reopen or refresh Quorb to see it."));
}

Result<QString> McpTools::addToGoal(const QJsonObject& args) const
{
    const QString goalName = stringValue(args, u"goal");
    const std::optional<double> amount = numberArgument(args, u"amount");
    if (!positiveAmount(amount)) {
        return Result<QString>::success(kAmountRefusal);
    }
    if (const auto refusal = refusedAmount(*amount)) {
        return Result<QString>::failure(*refusal);
    }
    if (const auto refusal = refusedText(goalName, "goal name")) {
        return Result<QString>::failure(*refusal);
    }

    const QString path = m_dataFile();
    const QString unknownGoal =
        QStringLiteral("Error: no goal named \"") + goalName + QStringLiteral("\". Use list_goals to see goals.");
    // A missing file holds no goal; nothing is created for it, not even its folder.
    if (!QFileInfo::exists(path)) {
        return Result<QString>::success(unknownGoal);
    }
    DataFileLock lock(path);
    LoadedData loaded;
    if (const auto refusal = lockAndLoad(lock, path, m_limits.lockTimeout, loaded)) {
        return Result<QString>::failure(*refusal);
    }
    QJsonObject& data = loaded.data;
    QJsonArray goals = listOfObjectsOrEmpty(data, u"goals");
    qsizetype found = -1;
    // The first usable goal of that name, and only it: goals may share a name, and an id too.
    for (qsizetype i = 0; i < goals.size(); ++i) {
        const QJsonObject candidate = goals.at(i).toObject();
        if (isUsableGoal(candidate) && sameNameIgnoringCase(stringValue(candidate, u"name"), goalName)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        return Result<QString>::success(unknownGoal);
    }

    QJsonObject goal = goals.at(found).toObject();
    const double total = numberValue(goal, u"saved") + *amount;
    if (!bounds::isAmount(total)) {
        return Result<QString>::failure(
            QStringLiteral("The goal's new total would be larger than 1,000,000,000,000, so nothing was written."));
    }
    goal.insert(QStringLiteral("saved"), total);
    goals.replace(found, goal);
    data.insert(QStringLiteral("goals"), goals);

    const Status saved = saveDataFile(path, data);
    if (!saved.ok()) {
        return Result<QString>::failure(saved.error());
    }
    const QString currency = stringValue(goal, u"currency");
    return Result<QString>::success(QStringLiteral("Added ") + currency + u' ' + money2(*amount) +
                                    QStringLiteral(" to \"") + stringValue(goal, u"name") +
                                    QStringLiteral("\". New total: ") + currency + u' ' + money2(total) + u'.');
}

} // namespace kv::mcp
