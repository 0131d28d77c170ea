// The AI tasks: receipts, categorisation, quick add, statements and spreadsheets.
#include "core/ai/AIService.h"

#include "core/ai/AIHttp.h"
#include "core/ai/AITasks.h"
#include "core/ai/AIText.h"
#include "core/model/Clock.h"
#include "core/model/TestProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

#include <utility>

namespace kv {

namespace {

// Receipt uploads get 120 seconds between bytes instead of the default 60. With no deadline set,
// this is also the limit for the whole exchange.
constexpr int kReceiptTimeout = 120;
constexpr int kFetchTimeout = 60;
// A shared sheet of up to the reply cap (8 MB) on a slow line.
constexpr int kFetchDeadline = 120;

// Used only to recognise a pasted sheet link. The export address itself is built on
// baseUrl(Sheets), so an environment override changes where the sheet is fetched from, not which
// links are accepted.
const QString kSheetsHost = QStringLiteral("docs.google.com");

// Turns the reply text of a structured request into the task's result.
template <typename T>
AIService::Completion<QString> mapped(std::function<Result<T>(const QString&)> read, AIService::Completion<T> done)
{
    // A failed request or service error goes to `done` unchanged. Otherwise `read` decides the
    // result, and its own failure, such as an answer that does not fit, is passed on as it is.
    return [read = std::move(read), done = std::move(done)](Result<QString> reply) {
        if (!reply.ok())
            return done(reply.error());
        done(read(reply.value()));
    };
}

// One probe for the whole process, so a probe set by a test fires for every receipt body made
// afterwards, on any thread.
TestProbe& receiptBodyProbe()
{
    static TestProbe probe;
    return probe;
}

} // namespace

// Passing an empty function removes the probe.
void AIService::setReceiptBodyProbeForTesting(std::function<void()> probe)
{
    receiptBodyProbe().set(std::move(probe));
}

QByteArray AIService::receiptBody(const QByteArray& imageData, const QString& mediaType, const QString& model,
                                  const QDate& today)
{
    // Runs on the thread that builds the body, which is a worker when a window moves this work off
    // the GUI thread.
    receiptBodyProbe().run();
    // The picture goes in as base64, which needs no escaping in JSON: the body is made around a
    // stand-in and the picture's text put in its place, so a photo of tens of megabytes is not
    // copied through the JSON writer's text once more.
    const QString standIn = QStringLiteral("@receipt-picture-%1@").arg(QUuid::createUuid().toString(QUuid::Id128));
    // The data field holds the unique marker, not the picture, so the JSON writer handles only a
    // short string here.
    const QJsonObject image{{QStringLiteral("type"), QStringLiteral("image")},
                            {QStringLiteral("source"), QJsonObject{{QStringLiteral("type"), QStringLiteral("base64")},
                                                                   {QStringLiteral("media_type"), mediaType},
                                                                   {QStringLiteral("data"), standIn}}}};
    const QJsonObject text{
        {QStringLiteral("type"), QStringLiteral("text")},
        {QStringLiteral("text"), QStringLiteral("Extract the transaction details from this receipt.")}};
    const QJsonObject format{{QStringLiteral("type"), QStringLiteral("json_schema")},
                             {QStringLiteral("schema"), aitasks::receiptSchema()}};
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("max_tokens"), 800},
        {QStringLiteral("system"), aitasks::receiptSystem(today.toString(QStringLiteral("yyyy-MM-dd")))},
        {QStringLiteral("output_config"), QJsonObject{{QStringLiteral("format"), format}}},
        {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                            {QStringLiteral("content"), QJsonArray{image, text}}}}}};
    // Compact output, so the marker appears once and exactly as written in `standIn`.
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // The marker contains only '@', '-', letters and hex digits, so its Latin-1 bytes are the same
    // as its UTF-8 bytes in `json`.
    const QByteArray marker = standIn.toLatin1();
    const qsizetype at = json.indexOf(marker);
    const QByteArray base64 = imageData.toBase64();
    QByteArray out;
    out.reserve(json.size() - marker.size() + base64.size());
    // The picture is spliced in by position. For example, with 500 bytes of JSON, a 50-byte marker
    // at offset 200 and 4000 bytes of base64, `out` reserves 4450 bytes. It gets bytes 0–199, then
    // the base64, then bytes 250–499.
    out.append(QByteArrayView(json).first(at)).append(base64).append(QByteArrayView(json).sliced(at + marker.size()));
    return out;
}

void AIService::sendReceipt(const QByteArray& body, const QString& apiKey, QObject* context,
                            Completion<ReceiptRead> done)
{
    // No key means no request is made. The error is queued, so `done` still runs later on the
    // context's thread and not inside this call.
    if (apiKey.isEmpty()) {
        aihttp::deliverLater(context, [done] { done(AIError::noKey()); });
        return;
    }
    aihttp::Request request;
    request.url = endpoint();
    // The x-api-key header makes the transport treat this as a credentialed request, so redirects
    // to another origin are not followed.
    request.headers = {
        {"Content-Type", "application/json"}, {"x-api-key", apiKey.toUtf8()}, {"anthropic-version", "2023-06-01"}};
    request.body = body;
    request.timeoutSeconds = kReceiptTimeout;
    // The key is captured so it can be removed from any error text the service sends back.
    aihttp::send(request, context, [apiKey, done = std::move(done)](Result<aihttp::Response> result) {
        if (!result.ok())
            return done(result.error());
        const aihttp::Response& response = result.value();
        // For any status other than 200, the service's own error message is preferred. If none can
        // be found, the whole body text is used. A body that is not valid UTF-8 decodes to empty,
        // leaving only the status in the message.
        if (response.status != 200) {
            const QString text = aihttp::decodeUtf8OrEmpty(response.body);
            const QString message = extractErrorMessage(text).value_or(text);
            return done(AIError::http(response.status, aitext::redact(message, apiKey)));
        }
        done(aitasks::readReceiptResponse(response.body));
    });
}

void AIService::readReceipt(const QByteArray& imageData, const QString& mediaType, const QString& model,
                            const QString& apiKey, QObject* context, Completion<ReceiptRead> done)
{
    // The key is checked before the body is built, so a missing key costs no base64 encoding.
    // sendReceipt checks again for callers that build the body themselves.
    if (apiKey.isEmpty()) {
        aihttp::deliverLater(context, [done] { done(AIError::noKey()); });
        return;
    }
    // The date is read here, on the calling thread, and is the one the prompt names as today.
    sendReceipt(receiptBody(imageData, mediaType, model, Clock::today()), apiKey, context, std::move(done));
}

void AIService::categorizeBatch(const QList<CategorizeRow>& rows, const QStringList& categories, const QString& model,
                                const Keys& keys, QObject* context, Completion<QHash<QUuid, QString>> done)
{
    // No rows means no request. An empty map is still delivered through the queue, like every
    // other completion.
    if (rows.isEmpty()) {
        aihttp::deliverLater(context, [done] { done(QHash<QUuid, QString>()); });
        return;
    }
    // The category list is handed to the reader along with the reply text.
    std::function<Result<QHash<QUuid, QString>>(const QString&)> read = [categories](const QString& reply) {
        return aitasks::readAssignments(reply, categories);
    };
    // 4000 is the reply's token budget for the whole batch.
    aitasks::requestStructured(aitasks::categorizePrompt(rows), aitasks::categorizeSystem(categories),
                               aitasks::categorizationSchema(), model, keys, 4000, context,
                               mapped(std::move(read), std::move(done)));
}

const QJsonObject& AIService::quickAddSchema()
{
    // Function-local static: built once, thread-safe, read-only afterwards.
    static const QJsonObject schema = [] {
        // Small builder for a schema node that holds only a "type" entry.
        auto typed = [](const char* type) { return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}}; };
        QJsonObject kind = typed("string");
        kind.insert(QStringLiteral("enum"), QJsonArray{QStringLiteral("Expense"), QStringLiteral("Income")});
        QJsonObject date = typed("string");
        date.insert(QStringLiteral("description"), QStringLiteral("yyyy-MM-dd"));
        const QJsonObject properties{{QStringLiteral("payee"), typed("string")},
                                     {QStringLiteral("amount"), typed("number")},
                                     {QStringLiteral("category"), typed("string")},
                                     {QStringLiteral("type"), kind},
                                     {QStringLiteral("date"), date},
                                     {QStringLiteral("note"), typed("string")}};
        // All six fields are required and no others are allowed. "type" is limited to Expense or
        // Income, and the date is described as yyyy-MM-dd.
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                           {QStringLiteral("properties"), properties},
                           {QStringLiteral("required"),
                            QJsonArray{QStringLiteral("payee"), QStringLiteral("amount"), QStringLiteral("category"),
                                       QStringLiteral("type"), QStringLiteral("date"), QStringLiteral("note")}},
                           {QStringLiteral("additionalProperties"), false}};
    }();
    return schema;
}

void AIService::parseQuickAdd(const QString& text, const QString& model, const Keys& keys,
                              const QStringList& expenseCategories, const QStringList& incomeCategories,
                              const QString& baseCurrency, QObject* context, Completion<Transaction> done)
{
    // Today's date is read on each call, so a long-running app still gives the prompt the current
    // day.
    const QString system = aitasks::quickAddSystem(aitext::todayYMD(), expenseCategories, incomeCategories);
    std::function<Result<Transaction>(const QString&)> read = [baseCurrency](const QString& reply) {
        return aitasks::readQuickAdd(reply, baseCurrency);
    };
    // A single transaction needs little output, hence the 500-token budget.
    aitasks::requestStructured(text, system, quickAddSchema(), model, keys, 500, context,
                               mapped(std::move(read), std::move(done)));
}

void AIService::parseStatement(const QString& rawText, const QStringList& accountNames,
                               const QStringList& expenseCategories, const QStringList& incomeCategories,
                               const QString& baseCurrency, const QString& model, const Keys& keys, QObject* context,
                               Completion<StatementRead> done)
{
    const QString system =
        aitasks::statementSystem(accountNames, expenseCategories, incomeCategories, baseCurrency, aitext::todayYMD());
    // The statement is cut to kStatementCharacterLimit characters before it is sent. Anything past
    // that is never read.
    const QString prompt = aitext::truncateCharacters(rawText, aitasks::kStatementCharacterLimit);
    std::function<Result<StatementRead>(const QString&)> read = [baseCurrency](const QString& reply) {
        return aitasks::readStatement(reply, baseCurrency);
    };
    // The reply may list many transactions, hence the 8000-token budget.
    aitasks::requestStructured(prompt, system, aitasks::statementSchema(), model, keys, 8000, context,
                               mapped(std::move(read), std::move(done)));
}

std::optional<QUrl> AIService::googleSheetCSVURL(const QString& link)
{
    if (!link.contains(kSheetsHost + QStringLiteral("/spreadsheets")))
        return std::nullopt;
    // The document id starts after the first "/d/" in the link.
    const qsizetype marker = link.indexOf(QStringLiteral("/d/"));
    if (marker < 0)
        return std::nullopt;
    const qsizetype start = marker + 3;
    const qsizetype slash = link.indexOf(QLatin1Char('/'), start);
    // When no further slash follows, the id runs to the end of the link: ".../d/ABC" gives "ABC".
    const QString documentId = link.mid(start, slash < 0 ? -1 : slash - start);
    if (documentId.isEmpty())
        return std::nullopt;
    QString sheetId;
    const qsizetype gid = link.indexOf(QStringLiteral("gid="));
    if (gid >= 0) {
        // Only the run of digits directly after "gid=" is taken. "gid=12#x" gives "12", and "gid="
        // followed by no digits leaves the id empty.
        for (qsizetype i = gid + 4; i < link.size() && link.at(i).isNumber(); ++i)
            sheetId.append(link.at(i));
    }
    // With no usable gid, sheet "0" is exported.
    if (sheetId.isEmpty())
        sheetId = QStringLiteral("0");
    // Both ids come from pasted text, so they are encoded rather than spliced into the address.
    const QString path = QStringLiteral("/spreadsheets/d/") + QString::fromLatin1(QUrl::toPercentEncoding(documentId)) +
                         QStringLiteral("/export");
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("csv"));
    query.addQueryItem(QStringLiteral("gid"), QString::fromLatin1(QUrl::toPercentEncoding(sheetId)));
    // The query is fully encoded here and then read in tolerant mode, so the encoding from
    // toPercentEncoding is kept as it is.
    const QUrl url = aihttp::serviceUrl(aihttp::Service::Sheets, path, query.toString(QUrl::FullyEncoded));
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void AIService::fetchText(const QUrl& url, QObject* context, Completion<QString> done)
{
    // The request has no credential header, so the transport follows redirects to any host.
    aihttp::Request request;
    request.url = url;
    request.method = "GET";
    request.timeoutSeconds = kFetchTimeout;
    // The 120-second deadline bounds the whole download, while 60 seconds limits each wait between
    // bytes.
    request.deadlineSeconds = kFetchDeadline;
    aihttp::send(request, context, [done = std::move(done)](Result<aihttp::Response> result) {
        if (!result.ok())
            return done(result.error());
        // Any status other than 200 gets a fixed hint about sharing. The body sent by the server
        // is not shown.
        if (result.value().status != 200) {
            return done(AIError::http(
                result.value().status,
                QStringLiteral("Could not read the sheet. Make sure it's shared as 'anyone with the link can view'.")));
        }
        // A body that is not valid UTF-8 is still a success, delivered as the empty string.
        done(aihttp::decodeUtf8OrEmpty(result.value().body));
    });
}

void AIService::makeSenseOfSheet(const QString& rawText, const QStringList& existingCategories,
                                 const QString& baseCurrency, const QString& model, const Keys& keys, QObject* context,
                                 Completion<SheetUnderstanding> done)
{
    const QString system = aitasks::sheetSystem(existingCategories, baseCurrency, aitext::todayYMD());
    // The sheet text is cut to kSheetCharacterLimit characters before it reaches the prompt.
    const QString prompt = aitext::truncateCharacters(rawText, aitasks::kSheetCharacterLimit);
    std::function<Result<SheetUnderstanding>(const QString&)> read = [baseCurrency](const QString& reply) {
        return aitasks::readSheet(reply, baseCurrency);
    };
    // Budgets and transactions can both fill the reply, hence the 8000-token budget.
    aitasks::requestStructured(prompt, system, aitasks::sheetSchema(), model, keys, 8000, context,
                               mapped(std::move(read), std::move(done)));
}

} // namespace kv
