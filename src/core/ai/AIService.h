#pragma once

#include "core/ai/AIError.h"
#include "core/model/ChatMessage.h"
#include "core/model/Planning.h"
#include "core/model/Result.h"
#include "core/model/Transaction.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace kv {

// Every request to the three AI services (Anthropic Messages, OpenAI Chat Completions, Google
// Gemini) and the AI tasks built on them. Stateless: each call owns its own network access
// manager and request, and ends with exactly one completion (or none when `context` is gone).
//
// Asynchronous style: every operation takes a `QObject* context` and a completion that receives
// a Result. Completions and stream deltas run on the context's thread, in order, and are dropped
// if the context is destroyed first (the request is then aborted). Calls never block; they must
// be made from a thread that runs an event loop. A failure before any request (an empty key) is
// still delivered later, never from inside the call. `context` must not be null.
class AIService
{
public:
    AIService() = delete;

    template <typename T>
    using Completion = std::function<void(Result<T>)>;
    using DeltaHandler = std::function<void(const QString& delta)>;

    // The provider keys; empty when unset.
    struct Keys
    {
        QString anthropic;
        QString openai;
        QString google;
    };

    struct ReceiptRead
    {
        QString payee;
        double amount = 0;
        std::optional<QDateTime> date;
        QString note;
    };

    struct CategorizeRow
    {
        QUuid id;
        QString payee;
        QString note;
        double amount = 0;
    };

    struct StatementRead
    {
        QString bankGuess;
        QString accountGuess;
        QList<Transaction> transactions;
    };

    struct SheetUnderstanding
    {
        QString summary;
        QList<Budget> budgets;
        QList<Transaction> transactions;
    };

    // --- Anthropic Messages ---------------------------------------------------------------
    static QUrl endpoint();
    static void stream(const QList<ChatMessage>& messages, const QString& system, const QString& model,
                       const QString& apiKey, int maxTokens, QObject* context, DeltaHandler onDelta,
                       Completion<QString> done);
    // Returns the first text block unchanged (with a schema, the JSON the service produced).
    static void complete(const QString& prompt, const QString& system, const QString& model, const QString& apiKey,
                         int maxTokens, const std::optional<QJsonObject>& jsonSchema, QObject* context,
                         Completion<QString> done);

    // --- OpenAI Chat Completions ----------------------------------------------------------
    static void streamOpenAI(const QList<ChatMessage>& messages, const QString& system, const QString& model,
                             const QString& apiKey, int maxTokens, QObject* context, DeltaHandler onDelta,
                             Completion<QString> done);
    // Internal to the AI tasks: the reply's JSON object, cut out by extractJSON.
    static void completeOpenAIJSON(const QString& prompt, const QString& system, const QString& model,
                                   const QString& apiKey, int maxTokens, QObject* context, Completion<QString> done);

    // --- Google Gemini --------------------------------------------------------------------
    static void streamGemini(const QList<ChatMessage>& messages, const QString& system, const QString& model,
                             const QString& apiKey, QObject* context, DeltaHandler onDelta, Completion<QString> done);
    // Internal to the AI tasks: the reply's JSON object, cut out by extractJSON.
    static void completeGeminiJSON(const QString& prompt, const QString& system, const QString& model,
                                   const QString& apiKey, int maxTokens, QObject* context, Completion<QString> done);

    // --- Plain text from whichever provider serves the model --------------------------------
    static void completeAny(const QString& prompt, const QString& system, const QString& model, const Keys& keys,
                            int maxTokens, QObject* context, Completion<QString> done);

    // --- Tasks ------------------------------------------------------------------------------
    static void readReceipt(const QByteArray& imageData, const QString& mediaType, const QString& model,
                            const QString& apiKey, QObject* context, Completion<ReceiptRead> done);
    // readReceipt in its two steps. The body carries the picture as base64: for a photo of tens of
    // megabytes its making takes a while, so a window makes it on a worker (it touches nothing shared;
    // `today`, the local date the prompt names, is read from the clock by the caller) and sends it
    // from the GUI thread.
    static QByteArray receiptBody(const QByteArray& imageData, const QString& mediaType, const QString& model,
                                  const QDate& today);
    // Test seam: runs at the start of every receipt body's making, on the thread that makes it. Null
    // removes it.
    static void setReceiptBodyProbeForTesting(std::function<void()> probe);
    static void sendReceipt(const QByteArray& body, const QString& apiKey, QObject* context,
                            Completion<ReceiptRead> done);
    static void categorizeBatch(const QList<CategorizeRow>& rows, const QStringList& categories, const QString& model,
                                const Keys& keys, QObject* context, Completion<QHash<QUuid, QString>> done);
    static void parseQuickAdd(const QString& text, const QString& model, const Keys& keys,
                              const QStringList& expenseCategories, const QStringList& incomeCategories,
                              const QString& baseCurrency, QObject* context, Completion<Transaction> done);
    static void parseStatement(const QString& rawText, const QStringList& accountNames,
                               const QStringList& expenseCategories, const QStringList& incomeCategories,
                               const QString& baseCurrency, const QString& model, const Keys& keys, QObject* context,
                               Completion<StatementRead> done);
    static std::optional<QUrl> googleSheetCSVURL(const QString& link);
    static void fetchText(const QUrl& url, QObject* context, Completion<QString> done);
    static void makeSenseOfSheet(const QString& rawText, const QStringList& existingCategories,
                                 const QString& baseCurrency, const QString& model, const Keys& keys, QObject* context,
                                 Completion<SheetUnderstanding> done);

    // --- Shared text helpers ----------------------------------------------------------------
    static QString jsonSystem(const QString& system, const QJsonObject& schema);
    static QString extractJSON(const QString& reply);
    static std::optional<QString> extractErrorMessage(const QString& body);
    static const QJsonObject& quickAddSchema();
};

} // namespace kv
