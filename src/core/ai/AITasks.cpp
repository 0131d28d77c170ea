/*
 * Builds the JSON schemas, system prompts and reply readers for five AI tasks (receipt reading,
 * expense categorization, quick add from free text, statement parsing and spreadsheet
 * interpretation), and sends a structured request to the provider that serves the chosen model. A
 * caller pairs a task's schema and system prompt in requestStructured, then hands the reply text
 * to that task's reader. The readers share the helpers in the anonymous namespace, so they all cap
 * texts, accept only positive plausible amounts, and fall back to the current time when a date is
 * missing or unstorable. A reader returns a malformed error only when the reply's overall shape is
 * wrong; single bad rows are dropped and the rest are kept.
 */
#include "core/ai/AITasks.h"

#include "core/imports/CsvDate.h"
#include "core/imports/ImportedFields.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "core/model/Plausible.h"
#include "core/model/TextTrim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace kv::aitasks {

namespace {

// A schema fragment holding only {"type": type}; the overload below adds one more key, which the
// schemas use for "description", "enum" and "items".
QJsonObject typed(const char* type)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}};
}

QJsonObject typed(const char* type, const char* key, const QJsonValue& value)
{
    QJsonObject object = typed(type);
    object.insert(QString::fromLatin1(key), value);
    return object;
}

// Turns C strings into a JSON array of strings, used both for "required" lists and for enum
// values.
QJsonArray names(std::initializer_list<const char*> list)
{
    QJsonArray array;
    for (const char* name : list)
        array.append(QString::fromLatin1(name));
    return array;
}

// Builds a closed object schema: additionalProperties is false, and every call in this file lists
// all of its properties as required, so a conforming reply carries exactly those keys.
QJsonObject objectSchema(const QJsonObject& properties, const QJsonArray& required)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), properties},
                       {QStringLiteral("required"), required},
                       {QStringLiteral("additionalProperties"), false}};
}

// The allowed values for a row's "type"; replyType maps only the exact text "Income" to income.
QJsonArray expenseIncome()
{
    return names({"Expense", "Income"});
}

// Fails on a syntax error and also on valid JSON whose top level is an array or a scalar, so each
// reader treats both cases as a malformed reply.
std::optional<QJsonObject> parseObject(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A text of the answer, cut as every text from outside is: an answer of megabytes may put them all
// in one payee or note, which would then go into the data file and stall every page showing it.
QString stringOr(const QJsonObject& object, const char* key, const QString& fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? plausible::cappedText(value.toString()) : fallback;
}

// A usable amount: a JSON number greater than zero and no larger than any amount can be.
std::optional<double> positiveAmount(const QJsonObject& object, const char* key)
{
    // Only a JSON number counts; a quoted amount such as "12.50" is refused rather than converted.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double amount = value.toDouble();
    // Zero and negatives are refused here as well as values outside plausible::isAmount, so 0, -5
    // and a huge figure all give no amount.
    if (!plausible::isAmount(amount) || amount <= 0)
        return std::nullopt;
    return amount;
}

// The reply's day: yyyy-MM-dd first, then the lenient reader when allowed. A day the data file
// cannot hold is none, so the caller's default applies.
std::optional<QDateTime> replyDate(const QJsonObject& object, bool lenient)
{
    const QJsonValue value = object.value(QLatin1String("date"));
    // A missing date, or one given as a number, yields none and the caller's default applies.
    if (!value.isString())
        return std::nullopt;
    std::optional<QDateTime> day = dates::fromYMD(value.toString());
    // The strict yyyy-MM-dd form is tried first, so it wins whenever it can read the text; the
    // lenient CSV reader is only a second attempt.
    if (!day && lenient)
        day = CSV::parseDate(value.toString());
    if (day && !CSV::isStorableInstant(*day))
        return std::nullopt;
    return day;
}

TxType replyType(const QJsonObject& object)
{
    const QJsonValue type = object.value(QLatin1String("type"));
    // Any value other than the exact string "Income" becomes Expense, including "income" in lower
    // case, a missing key or a non-string.
    return type.isString() && type.toString() == QLatin1String("Income") ? TxType::Income : TxType::Expense;
}

// The fields every AI-made transaction shares; amount and currency are the caller's.
Transaction transactionFrom(const QJsonObject& row, bool lenientDate)
{
    Transaction tx;
    // With no usable date, the transaction takes the current time from Clock::now instead of
    // failing.
    tx.date = replyDate(row, lenientDate).value_or(Clock::now());
    tx.payee = stringOr(row, "payee", QString());
    // A missing or non-string category becomes "Other", while payee and note fall back to empty
    // text.
    tx.category = stringOr(row, "category", QStringLiteral("Other"));
    tx.subcategory.clear();
    tx.type = replyType(row);
    tx.note = stringOr(row, "note", QString());
    return tx;
}

// The elements of `key` when it is an array holding only objects; otherwise none at all.
QList<QJsonObject> objectRows(const QJsonObject& object, const char* key)
{
    // A missing key or a non-array value gives an empty list, so callers see "no rows" rather than
    // an error.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return {};
    QList<QJsonObject> rows;
    for (const QJsonValue item : value.toArray()) {
        // A single non-object element discards the whole list, unlike listedTransactions, which
        // skips weak rows one by one.
        if (!item.isObject())
            return {};
        rows.append(item.toObject());
    }
    return rows;
}

bool isUuidText(const QString& text)
{
    // Compiled once per process; anchored, so the whole text must be hex groups of 8-4-4-4-12 with
    // no braces, in either case, which is the form categorizePrompt writes ids in.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(text).hasMatch();
}

// The usable rows of a reply's "transactions" list: each with its positive amount, in the currency
// `currencyOf` gives for its row. An empty row or one without a usable amount is left out.
template <typename CurrencyOf>
QList<Transaction> listedTransactions(const QJsonObject& object, CurrencyOf currencyOf)
{
    QList<Transaction> transactions;
    for (const QJsonObject& row : objectRows(object, "transactions")) {
        // The amount is checked before anything else is read; a row without a positive amount
        // never becomes a transaction.
        const std::optional<double> amount = positiveAmount(row, "amount");
        if (row.isEmpty() || !amount)
            continue;
        // Statement and sheet rows read dates leniently, whereas quick add passes false and
        // accepts only yyyy-MM-dd.
        Transaction tx = transactionFrom(row, true);
        tx.amount = *amount;
        // The currency is decided per row by the caller's function, called only for rows that
        // passed the amount check.
        tx.currency = currencyOf(row);
        transactions.append(tx);
    }
    return transactions;
}

} // namespace

// --- Schemas ----------------------------------------------------------------------------------

QJsonObject receiptSchema()
{
    // The date's description names the same yyyy-MM-dd form that the strict date reader accepts
    // first.
    const QJsonObject properties{{QStringLiteral("payee"), typed("string")},
                                 {QStringLiteral("amount"), typed("number")},
                                 {QStringLiteral("date"), typed("string", "description", QStringLiteral("yyyy-MM-dd"))},
                                 {QStringLiteral("note"), typed("string")}};
    return objectSchema(properties, names({"payee", "amount", "date", "note"}));
}

QJsonObject categorizationSchema()
{
    // One assignment pairs a row id with a category; both are plain strings, and readAssignments
    // checks them afterwards.
    const QJsonObject item = objectSchema(
        QJsonObject{{QStringLiteral("id"), typed("string")}, {QStringLiteral("category"), typed("string")}},
        names({"id", "category"}));
    const QJsonObject assignments = typed("array", "items", item);
    return objectSchema(QJsonObject{{QStringLiteral("assignments"), assignments}}, names({"assignments"}));
}

QJsonObject statementSchema()
{
    const QJsonObject rowProperties{
        {QStringLiteral("date"), typed("string")},
        {QStringLiteral("payee"), typed("string")},
        {QStringLiteral("category"), typed("string")},
        {QStringLiteral("amount"), typed("number")},
        {QStringLiteral("currency"),
         typed("string", "description", QStringLiteral("ISO code, e.g. GHS/USD; empty = base currency"))},
        {QStringLiteral("type"), typed("string", "enum", expenseIncome())},
        {QStringLiteral("note"), typed("string")}};
    const QJsonObject row =
        objectSchema(rowProperties, names({"date", "payee", "category", "amount", "currency", "type", "note"}));
    const QJsonObject properties{
        {QStringLiteral("bank"), typed("string")},
        {QStringLiteral("matched_account"),
         typed("string", "description", QStringLiteral("best match from the user's accounts, or empty"))},
        {QStringLiteral("transactions"), typed("array", "items", row)}};
    return objectSchema(properties, names({"bank", "matched_account", "transactions"}));
}

QJsonObject sheetSchema()
{
    // Budget rows carry no currency; the sheet prompt asks for limits in the base currency
    // instead.
    const QJsonObject budget = objectSchema(QJsonObject{{QStringLiteral("category"), typed("string")},
                                                        {QStringLiteral("subcategory"), typed("string")},
                                                        {QStringLiteral("monthly_limit"), typed("number")},
                                                        {QStringLiteral("note"), typed("string")}},
                                            names({"category", "subcategory", "monthly_limit", "note"}));
    // Sheet transactions have no currency field, which is why readSheet gives every one of them
    // the base currency.
    const QJsonObject transaction =
        objectSchema(QJsonObject{{QStringLiteral("date"), typed("string")},
                                 {QStringLiteral("payee"), typed("string")},
                                 {QStringLiteral("category"), typed("string")},
                                 {QStringLiteral("amount"), typed("number")},
                                 {QStringLiteral("type"), typed("string", "enum", expenseIncome())},
                                 {QStringLiteral("note"), typed("string")}},
                     names({"date", "payee", "category", "amount", "type", "note"}));
    const QJsonObject properties{{QStringLiteral("summary"), typed("string")},
                                 {QStringLiteral("budgets"), typed("array", "items", budget)},
                                 {QStringLiteral("transactions"), typed("array", "items", transaction)}};
    return objectSchema(properties, names({"summary", "budgets", "transactions"}));
}

// --- Prompts ----------------------------------------------------------------------------------

QString receiptSystem(const QString& today)
{
    // The caller's today text is inserted verbatim, so relative or missing dates on a receipt can
    // be resolved against it.
    return QStringLiteral("You read receipts. Extract the merchant name, the TOTAL amount paid (a number), the date "
                          "(yyyy-MM-dd), and a short note of key items. Today is ") +
           today + QStringLiteral(".");
}

QString categorizeSystem(const QStringList& categories)
{
    // The model is told to use only these categories, and readAssignments drops any answer outside
    // the list it is given, so both calls need the same list.
    return QStringLiteral("You categorize expense transactions. Choose the single best category for each row from "
                          "this list ONLY: ") +
           categories.join(QStringLiteral(", ")) +
           QStringLiteral(". Each input row is: id | merchant | note | amount. Return an assignment for every id.");
}

QString categorizePrompt(const QList<AIService::CategorizeRow>& rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const AIService::CategorizeRow& row : rows) {
        // Ids go out in upper case without braces, for example "1234abcd-…" as "1234ABCD-…", and
        // amounts with two decimals, so 12.5 becomes "12.50"; isUuidText accepts that form back.
        lines.append(row.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(" | ") + row.payee +
                     QStringLiteral(" | ") + row.note + QStringLiteral(" | ") + QString::asprintf("%.2f", row.amount));
    }
    return lines.join(QLatin1Char('\n'));
}

QString quickAddSystem(const QString& today, const QStringList& expenseCategories, const QStringList& incomeCategories)
{
    // Quick add replies are read with the strict date reader, so the prompt's "today" must already
    // be in yyyy-MM-dd for a dateless entry to come back readable.
    return QStringLiteral("You convert a natural-language description of a financial transaction into JSON. Today's "
                          "date is ") +
           today +
           QStringLiteral(". Resolve relative dates like \"yesterday\" or \"last Friday\". Pick category from: ") +
           expenseCategories.join(QStringLiteral(", ")) + QStringLiteral(" for expenses, or ") +
           incomeCategories.join(QStringLiteral(", ")) +
           QStringLiteral(" for income. For expenses, \"payee\" is the merchant/where it was spent; for income it's "
                          "the payer/source. Amount is always positive. If no date is mentioned use today.");
}

QString statementSystem(const QStringList& accountNames, const QStringList& expenseCategories,
                        const QStringList& incomeCategories, const QString& baseCurrency, const QString& today)
{
    // An empty account list is sent as "(none yet)" and an empty income list as "Other", so the
    // prompt never offers an empty choice for these two.
    const QString accounts =
        accountNames.isEmpty() ? QStringLiteral("(none yet)") : accountNames.join(QStringLiteral(", "));
    const QString income =
        incomeCategories.isEmpty() ? QStringLiteral("Other") : incomeCategories.join(QStringLiteral(", "));
    return QStringLiteral("You parse a bank or mobile-money statement (any provider). Identify the bank/wallet name, "
                          "and which of the user's existing accounts this statement most likely belongs to — pick "
                          "from: ") +
           accounts +
           QStringLiteral(" — return that exact name in matched_account, or \"\" if none fit.\n\nExtract EVERY "
                          "individual transaction. For each: date (convert any format — dd/MM/yyyy, dd-MMM-yyyy, "
                          "DD/MM/YY — to yyyy-MM-dd), payee/description, a POSITIVE amount, currency ISO code (use "
                          "\"\" if it is the base currency ") +
           baseCurrency +
           QStringLiteral("), type (Expense for debits/withdrawals/payments/transfers out, Income for "
                          "credits/deposits/transfers in), a short note, and a category.\n- For EXPENSES pick a "
                          "category from: ") +
           expenseCategories.join(QStringLiteral(", ")) + QStringLiteral(".\n- For INCOME pick a category from: ") +
           income +
           QStringLiteral(
               ".\n\nMobile-money context (common in Ghana): providers include MTN MoMo / MoMo, Telecel Cash "
               "(formerly Vodafone Cash), AirtelTigo Money, and bank wallets like GhanaPay. Each cash-out, transfer "
               "or payment often has a separate CHARGE/FEE line — record each fee as its own Expense transaction. "
               "\"Cash In\"/\"Received\"/\"Reversal credit\" are Income; \"Cash Out\"/\"Payment\"/\"Transfer "
               "to\"/\"Airtime\" are Expenses. Clean up payee names (e.g. \"PYMT TO NARO KELVU 024...\" → \"Naro "
               "Kelvu\").\n\nIGNORE non-transaction rows: opening/closing/running balance, statement summaries, "
               "headers, page totals. Do not invent transactions. Today is ") +
           today + QStringLiteral(".");
}

QString sheetSystem(const QStringList& existingCategories, const QString& baseCurrency, const QString& today)
{
    // The limit conversions are left to the model: for example, 1200 a year should come back as
    // 100, and 50 a week as 50×52/12 ≈ 216.67.
    return QStringLiteral("You are a financial-data interpreter. The user pastes a spreadsheet (CSV/TSV) of their "
                          "finances. Figure out what it represents and produce: (1) a short plain-English summary of "
                          "what the sheet contains; (2) monthly BUDGETS implied by it — map each line to a category, "
                          "prefer these existing categories where they fit: ") +
           existingCategories.join(QStringLiteral(", ")) +
           QStringLiteral(". Use a subcategory when the sheet has a finer breakdown. monthly_limit must be a monthly "
                          "figure in ") +
           baseCurrency +
           QStringLiteral(" (convert annual→/12, weekly→×52/12). Put a short note describing what each budget is "
                          "for. (3) Any concrete dated TRANSACTIONS present (leave empty if it's only budget "
                          "targets). Today is ") +
           today + QStringLiteral(". Use empty strings for unknown text fields and omit nothing required.");
}

// --- Reply readers ----------------------------------------------------------------------------

Result<AIService::ReceiptRead> readReceiptResponse(const QByteArray& body)
{
    // Takes the whole response body rather than extracted text, and expects a top-level "content"
    // array of blocks.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return AIError::malformed();
    const QJsonValue content = doc.object().value(QLatin1String("content"));
    if (!content.isArray())
        return AIError::malformed();
    QString reply;
    bool found = false;
    // The first block with type "text" and a string text becomes the reply and later text blocks
    // are ignored, but a non-object block anywhere fails the whole read.
    for (const QJsonValue block : content.toArray()) {
        if (!block.isObject())
            return AIError::malformed();
        const QJsonObject b = block.toObject();
        const QJsonValue type = b.value(QLatin1String("type"));
        const QJsonValue text = b.value(QLatin1String("text"));
        if (!found && type.isString() && type.toString() == QLatin1String("text") && text.isString()) {
            reply = text.toString();
            found = true;
        }
    }
    // If no text block was found, reply is still empty, so parsing fails and the read is reported
    // as malformed.
    const std::optional<QJsonObject> object = parseObject(reply);
    if (!object)
        return AIError::malformed();
    const QJsonValue amount = object->value(QLatin1String("amount"));
    // A total that is not a plausible amount cannot fill the editor's amount field.
    if (!amount.isDouble() || !plausible::isAmount(amount.toDouble()))
        return AIError::malformed();
    AIService::ReceiptRead read;
    read.amount = amount.toDouble();
    // The date stays optional, so the caller decides what an unreadable receipt date becomes.
    read.date = replyDate(*object, true);
    read.payee = stringOr(*object, "payee", QString());
    read.note = stringOr(*object, "note", QString());
    return read;
}

Result<QHash<QUuid, QString>> readAssignments(const QString& reply, const QStringList& categories)
{
    const std::optional<QJsonObject> object = parseObject(reply);
    if (!object)
        return AIError::malformed();
    const QJsonValue assignments = object->value(QLatin1String("assignments"));
    if (!assignments.isArray())
        return AIError::malformed();
    // Matching is exact and case-sensitive: "food" is dropped when the list holds "Food".
    const QSet<QString> allowed(categories.begin(), categories.end());
    QHash<QUuid, QString> result;
    for (const QJsonValue item : assignments.toArray()) {
        if (!item.isObject())
            return AIError::malformed();
        const QJsonValue id = item.toObject().value(QLatin1String("id"));
        const QJsonValue category = item.toObject().value(QLatin1String("category"));
        // Bad ids and non-string categories skip only that item, while a non-object item fails
        // everything; a repeated id overwrites, so its last assignment wins.
        if (!id.isString() || !isUuidText(id.toString()) || !category.isString())
            continue;
        if (!allowed.contains(category.toString()))
            continue;
        result.insert(QUuid::fromString(id.toString()), category.toString());
    }
    return result;
}

Result<Transaction> readQuickAdd(const QString& reply, const QString& baseCurrency)
{
    const std::optional<QJsonObject> object = parseObject(reply);
    // An amount that is present but not a number is rejected at once, before positiveAmount
    // applies its range checks.
    if (!object || !object->value(QLatin1String("amount")).isDouble())
        return AIError::malformed();
    // A transaction's amount is a positive magnitude; anything else would be stored with the
    // wrong sign or poison every total.
    const std::optional<double> amount = positiveAmount(*object, "amount");
    if (!amount)
        return AIError::malformed();
    // Quick add uses the strict date reader only, and always books the result in the base
    // currency.
    Transaction tx = transactionFrom(*object, false);
    tx.amount = *amount;
    tx.currency = baseCurrency;
    return tx;
}

Result<AIService::StatementRead> readStatement(const QString& reply, const QString& baseCurrency)
{
    const std::optional<QJsonObject> object = parseObject(reply);
    if (!object)
        return AIError::malformed();
    AIService::StatementRead read;
    read.transactions = listedTransactions(*object, [&](const QJsonObject& row) {
        // The row currency is trimmed of spaces and tabs and upper-cased, so " usd " becomes
        // "USD", and an empty result falls back to the base currency.
        const QString currency = trimSpacesAndTabs(stringOr(row, "currency", QString())).toUpper();
        return currency.isEmpty() ? baseCurrency : currency;
    });
    // Both guesses are capped texts and default to empty when the reply lacks them.
    read.bankGuess = stringOr(*object, "bank", QString());
    read.accountGuess = stringOr(*object, "matched_account", QString());
    return read;
}

Result<AIService::SheetUnderstanding> readSheet(const QString& reply, const QString& baseCurrency)
{
    const std::optional<QJsonObject> object = parseObject(reply);
    if (!object)
        return AIError::malformed();
    AIService::SheetUnderstanding sheet;
    sheet.summary = stringOr(*object, "summary", QString());
    for (const QJsonObject& item : objectRows(*object, "budgets")) {
        // The category is trimmed and must be non-empty, with a positive limit; subcategory and
        // note are taken as given, untrimmed.
        const QString category = trimSpacesAndTabs(stringOr(item, "category", QString()));
        const std::optional<double> limit = positiveAmount(item, "monthly_limit");
        if (category.isEmpty() || !limit)
            continue;
        Budget budget;
        budget.category = category;
        budget.subcategory = stringOr(item, "subcategory", QString());
        budget.monthlyLimit = *limit;
        budget.note = stringOr(item, "note", QString());
        // Budgets made from a sheet never roll over, whatever the reply contained.
        budget.rollover = false;
        sheet.budgets.append(budget);
    }
    // Every sheet transaction gets the base currency, since the sheet schema has no currency
    // field.
    sheet.transactions = listedTransactions(*object, [&](const QJsonObject&) { return baseCurrency; });
    return sheet;
}

// --- Dispatch ---------------------------------------------------------------------------------

void requestStructured(const QString& prompt, const QString& system, const QJsonObject& schema, const QString& model,
                       const AIService::Keys& keys, int maxTokens, QObject* context,
                       AIService::Completion<QString> done)
{
    // The provider is chosen from the model name, and each branch uses only that provider's key.
    switch (AIModel::providerFor(model)) {
    case AIProvider::Anthropic:
        // Anthropic receives the schema as a separate argument, while the OpenAI and Google
        // branches fold it into the system text through jsonSystem.
        return AIService::complete(prompt, system, model, keys.anthropic, maxTokens, schema, context, std::move(done));
    case AIProvider::OpenAI:
        return AIService::completeOpenAIJSON(prompt, AIService::jsonSystem(system, schema), model, keys.openai,
                                             maxTokens, context, std::move(done));
    case AIProvider::Google:
        return AIService::completeGeminiJSON(prompt, AIService::jsonSystem(system, schema), model, keys.google,
                                             maxTokens, context, std::move(done));
    }
}

} // namespace kv::aitasks
