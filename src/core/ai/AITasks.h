#pragma once

#include "core/ai/AIService.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Prompts, schemas and reply readers of the AI tasks, apart from the network so tests can
// check them directly. Internal to kvcore_ai.
namespace kv::aitasks {

QJsonObject receiptSchema();
QJsonObject categorizationSchema();
QJsonObject statementSchema();
QJsonObject sheetSchema();

QString receiptSystem(const QString& today);
QString categorizeSystem(const QStringList& categories);
QString categorizePrompt(const QList<AIService::CategorizeRow>& rows);
QString quickAddSystem(const QString& today, const QStringList& expenseCategories, const QStringList& incomeCategories);
QString statementSystem(const QStringList& accountNames, const QStringList& expenseCategories,
                        const QStringList& incomeCategories, const QString& baseCurrency, const QString& today);
QString sheetSystem(const QStringList& existingCategories, const QString& baseCurrency, const QString& today);

constexpr int kStatementCharacterLimit = 80000;
constexpr int kSheetCharacterLimit = 40000;

// The body of a 200 answer to the receipt request.
Result<AIService::ReceiptRead> readReceiptResponse(const QByteArray& body);
Result<QHash<QUuid, QString>> readAssignments(const QString& reply, const QStringList& categories);
Result<Transaction> readQuickAdd(const QString& reply, const QString& baseCurrency);
Result<AIService::StatementRead> readStatement(const QString& reply, const QString& baseCurrency);
Result<AIService::SheetUnderstanding> readSheet(const QString& reply, const QString& baseCurrency);

// One structured request to the provider serving `model`: Anthropic takes the schema itself,
// OpenAI and Gemini receive it as text in the system prompt.
void requestStructured(const QString& prompt, const QString& system, const QJsonObject& schema, const QString& model,
                       const AIService::Keys& keys, int maxTokens, QObject* context,
                       AIService::Completion<QString> done);

} // namespace kv::aitasks
