#include "Bounds.h"
#include "DataFile.h"
#include "DataFileLock.h"
#include "DocumentSites.h"
#include "JsonLayout.h"
#include "JsonRead.h"
#include "McpTools.h"
#include "Money.h"
#include "ToolArgs.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv::mcp {

namespace {

const QString kAmountRefusal = QStringLiteral("Error: amount must be greater than zero.");
const QString kUnreadableFile =
    QStringLiteral("The data file could not be read as a Quorb data file, so it was left untouched.");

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
bool isUsableGoal(const GoalSite& goal)
{
    return bounds::isAmount(goal.saved) && bounds::isAmount(goal.target);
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

// The data file's bytes, read under the lock so nothing written meanwhile is lost: none when there
// is no file. A failure says why the write cannot go on: the lock not had, or a file that cannot be
// read, which is never replaced.
Result<std::optional<FileBytes>> lockAndRead(DataFileLock& lock, const QString& path, std::chrono::milliseconds timeout)
{
    using Read = Result<std::optional<FileBytes>>;
    const Status locked = lock.acquire(timeout);
    if (!locked.ok())
        return Read::failure(locked.error());
    Read bytes = readDataFileBytes(path);
    if (!bytes.ok())
        return Read::failure(bytes.error() + QStringLiteral(" It was left untouched."));
    return bytes;
}

// The document whole, for a change that cannot be put into its bytes; none when Qt cannot read it.
std::optional<QJsonObject> wholeDocument(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return std::nullopt;
    return parsed.object();
}

// A transaction put in after the last of the list, laid out as layoutDocument lays out a record of
// a list at the root: `,` and a line break after the record before it, or the brackets of an empty
// list opened onto lines of their own.
ByteSplice appendedRecord(const DocumentSites& sites, const QJsonObject& record)
{
    const QByteArray laidOut = layoutValue(record, 2);
    ByteSplice splice;
    splice.at = sites.transactionsEnd;
    splice.inserted = sites.transactionsEmpty ? "\n    " + laidOut + "\n  " : ",\n    " + laidOut;
    return splice;
}

std::function<void(WriteRoute)>& writeRouteProbe()
{
    static std::function<void(WriteRoute)> probe;
    return probe;
}

void noteRoute(WriteRoute route)
{
    if (const auto& probe = writeRouteProbe())
        probe(route);
}

} // namespace

void setWriteRouteProbeForTesting(std::function<void(WriteRoute)> probe)
{
    writeRouteProbe() = std::move(probe);
}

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
    Result<std::optional<FileBytes>> read = lockAndRead(lock, path, m_limits.lockTimeout);
    if (!read.ok()) {
        return Result<QString>::failure(read.error());
    }
    std::optional<FileBytes>& bytes = read.value();
    // A missing file reads as empty data, and the write creates it.
    DocumentSites sites;
    if (bytes) {
        Result<DocumentSites> found = findSites(bytes->view(), accountName.isEmpty() ? NoLists : Accounts);
        if (!found.ok()) {
            return Result<QString>::failure(kUnreadableFile);
        }
        sites = found.value();
    }
    if (sites.transactions == ListShape::Other) {
        return Result<QString>::failure(
            QStringLiteral("The transactions in the data file could not be read, so the file was left untouched."));
    }

    const QString currency = currencyArgument.isEmpty() ? sites.baseCurrency : currencyArgument.toUpper();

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
        for (const WalletName& account : sites.accounts) {
            if (sameNameIgnoringCase(account.name, accountName)) {
                if (isUuidText(account.id)) {
                    tx.insert(QStringLiteral("accountID"), account.id.toUpper());
                }
                break;
            }
        }
    }

    Status saved = Status::success();
    if (bytes && sites.inLayout && sites.transactions == ListShape::Objects) {
        // The file is in the layout a whole rewrite would write: only the new record's bytes go in.
        noteRoute(WriteRoute::InPlace);
        saved = saveSplicedDataFile(path, bytes->view(), appendedRecord(sites, tx), WriteKind::AddsRecord);
    } else {
        noteRoute(WriteRoute::Whole);
        std::optional<QJsonObject> data = bytes ? wholeDocument(bytes->view()) : QJsonObject();
        if (!data) {
            return Result<QString>::failure(kUnreadableFile);
        }
        // The parsed document holds all that is written: the bytes go before the new layout is made.
        bytes.reset();
        QJsonArray transactions = listOfObjects(*data, u"transactions").value_or(QJsonArray());
        transactions.append(tx);
        data->insert(QStringLiteral("transactions"), transactions);
        saved = saveDataFile(path, *data, WriteKind::AddsRecord);
    }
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
    Result<std::optional<FileBytes>> read = lockAndRead(lock, path, m_limits.lockTimeout);
    if (!read.ok()) {
        return Result<QString>::failure(read.error());
    }
    std::optional<FileBytes>& bytes = read.value();
    if (!bytes) {
        return Result<QString>::success(unknownGoal);
    }
    const Result<DocumentSites> found = findSites(bytes->view(), Goals);
    if (!found.ok()) {
        return Result<QString>::failure(kUnreadableFile);
    }
    const DocumentSites& sites = found.value();
    // The first usable goal of that name, and only it: goals may share a name, and an id too.
    const auto goal = std::find_if(sites.goals.cbegin(), sites.goals.cend(), [&goalName](const GoalSite& candidate) {
        return isUsableGoal(candidate) && sameNameIgnoringCase(candidate.name, goalName);
    });
    if (goal == sites.goals.cend()) {
        return Result<QString>::success(unknownGoal);
    }

    const double total = goal->saved + *amount;
    if (!bounds::isAmount(total)) {
        return Result<QString>::failure(
            QStringLiteral("The goal's new total would be larger than 1,000,000,000,000, so nothing was written."));
    }
    Status saved = Status::success();
    if (sites.inLayout && goal->savedFrom >= 0) {
        // The file is in the layout a whole rewrite would write: only the total's bytes change.
        noteRoute(WriteRoute::InPlace);
        ByteSplice splice{goal->savedFrom, goal->savedTo - goal->savedFrom, layoutValue(total, 3)};
        saved = saveSplicedDataFile(path, bytes->view(), splice, WriteKind::ChangesRecord);
    } else {
        noteRoute(WriteRoute::Whole);
        std::optional<QJsonObject> data = wholeDocument(bytes->view());
        if (!data) {
            return Result<QString>::failure(kUnreadableFile);
        }
        // The parsed document holds all that is written: the bytes go before the new layout is made.
        bytes.reset();
        QJsonArray goals = listOfObjectsOrEmpty(*data, u"goals");
        const auto index = qsizetype(goal - sites.goals.cbegin());
        QJsonObject changed = goals.at(index).toObject();
        changed.insert(QStringLiteral("saved"), total);
        goals.replace(index, changed);
        data->insert(QStringLiteral("goals"), goals);
        saved = saveDataFile(path, *data);
    }
    if (!saved.ok()) {
        return Result<QString>::failure(saved.error());
    }
    return Result<QString>::success(QStringLiteral("Added ") + goal->currency + u' ' + money2(*amount) +
                                    QStringLiteral(" to \"") + goal->name + QStringLiteral("\". New total: ") +
                                    goal->currency + u' ' + money2(total) + u'.');
}

} // namespace kv::mcp
