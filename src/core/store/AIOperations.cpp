/*
 * Runs the store's requests to an AI model: choosing categories for a batch of expenses, short
 * item descriptions, the automatic report on last month and the report the user asks for. Each one
 * builds its prompt from the document, sends it through AIService with this object as the
 * request's context, and applies the answer through DocumentHost edits. A busy flag is set around
 * each user-started request. Their failures go to lastError and back through a Completion, while
 * the automatic report's failures only emit monthlyReportFinished(false).
 */
#include "core/store/AIOperations.h"

#include "core/ai/AIError.h"
#include "core/ai/AIService.h"
#include "core/finance/ReportFigures.h"
#include "core/finance/Snapshot.h"
#include "core/model/Clock.h"
#include "core/model/WorkerTask.h"
#include "core/store/CategoryRules.h"
#include "core/store/Completion.h"
#include "core/store/DocumentHost.h"
#include "core/store/RatesService.h"
#include "core/store/SecretsService.h"
#include "core/store/SetIfChanged.h"

#include <QLocale>

namespace kv {
namespace {

// The report the user asks for from Reports: long enough for its sections.
constexpr int kUserReportTokens = 2500;

} // namespace

AIOperations::AIOperations(DocumentHost& document, const SecretsService& secrets, const RatesService& rates,
                           const CategoryRules& rules)
    : m_document(document)
    , m_secrets(secrets)
    , m_rates(rates)
    , m_rules(rules)
{
}

void AIOperations::autoCategorize(const std::optional<QSet<QUuid>>& ids, QObject* context,
                                  std::function<void(Result<int>)> done)
{
    // The answer goes back to `context`, or to this object when none is given.
    const Completion<int> complete(context ? context : this, std::move(done));
    // Set before any row is gathered, and cleared in both branches of the reply.
    setCategorizingBusy(true);

    QList<AIService::CategorizeRow> rows;
    for (const Transaction& t : std::as_const(m_document.data().transactions)) {
        // Only expenses without splits are offered to the model; incomes, transfers and split rows
        // keep their categories.
        if (t.type != TxType::Expense || !t.splits.isEmpty())
            continue;
        if (ids && !ids->contains(t.id))
            continue;
        // The amount is sent multiplied by its currency's rate: 20 at a rate of 1.1 goes out as
        // 22.
        rows.append({t.id, t.payee, t.note, t.amount * m_rates.rate(t.currency)});
    }

    // The store is the request's context: the answer is applied even when the screen that asked
    // has gone; only the report back to it is dropped.
    const AppData& data = m_document.data();
    AIService::categorizeBatch(rows, m_rules.expenseCategories(), data.settings.defaultModel, m_secrets.aiKeys(), this,
                               [this, complete](Result<QHash<QUuid, QString>> result) {
                                   if (!result) {
                                       // The failure reaches lastError before the busy flag clears
                                       // and the caller hears of it.
                                       m_document.setLastError(result.error().description());
                                       setCategorizingBusy(false);
                                       return complete(result.error());
                                   }
                                   const QHash<QUuid, QString>& chosen = result.value();
                                   int count = 0;
                                   // Applied by id against the list as it is now: rows added, deleted or moved while
                                   // the model answered do no harm.
                                   m_document.editTracked([&](AppData& d) -> std::optional<DocumentChange> {
                                       QSet<QUuid> touched;
                                       for (qsizetype i = 0; i < d.transactions.size(); ++i) {
                                           const auto it = chosen.constFind(d.transactions.at(i).id);
                                           // Ids the model left out and categories it kept are
                                           // skipped, so count holds only real changes.
                                           if (it == chosen.constEnd() || d.transactions.at(i).category == *it)
                                               continue;
                                           d.transactions[i].category = *it;
                                           touched.insert(d.transactions.at(i).id);
                                           ++count;
                                       }
                                       // Returning nullopt makes editTracked announce nothing, so
                                       // no save is scheduled when no category moved.
                                       if (count == 0)
                                           return std::nullopt;
                                       // Names exactly the rows that were changed, which the store
                                       // passes on to its save queue as derived in bulk.
                                       return DocumentChange::derivedInBulk(std::move(touched));
                                   });
                                   setCategorizingBusy(false);
                                   // The count is reported after the busy flag clears, so a caller
                                   // that reads categorizingBusy already sees false.
                                   complete(count);
                               });
}

void AIOperations::generateDescription(const QString& name, const QString& subject, const QString& extra,
                                       QObject* context, std::function<void(Result<QString>)> done)
{
    const Completion<QString> complete(context ? context : this, std::move(done));
    const QString trimmed = name.trimmed();
    // These early refusals never set describeBusy; they are sent through complete.later instead of
    // being answered inline.
    if (!m_secrets.anyAIKey()) {
        complete.later(this, AIError::noKey());
        return;
    }
    if (trimmed.isEmpty()) {
        // Code 1 in the AIOperations domain, for a name that is only whitespace.
        complete.later(this, Error{QStringLiteral("AIOperations"), 1, QStringLiteral("Enter a name first.")});
        return;
    }

    setDescribeBusy(true);
    // A name of " Rent " is trimmed, so the prompt ends in: named "Rent".
    QString prompt = QStringLiteral("Write a concise, helpful 1\u20132 sentence description for ") + subject +
                     QStringLiteral(" named \"") + trimmed + QStringLiteral("\".");
    if (!extra.isEmpty())
        prompt += QLatin1Char(' ') + extra;
    prompt += QStringLiteral(" Be specific and factual. No preamble, no quotes, no markdown.");
    const QString system = QStringLiteral(
        "You write short, punchy descriptions for items in a personal-finance app. Plain text only, max 2 sentences.");

    // The reply is capped at 200, in the same argument that kUserReportTokens fills for the user's
    // report.
    AIService::completeAny(prompt, system, m_document.data().settings.defaultModel, m_secrets.aiKeys(), 200, this,
                           [this, complete](Result<QString> result) {
                               // Cleared first, so the flag drops whatever the outcome.
                               setDescribeBusy(false);
                               if (!result) {
                                   m_document.setLastError(result.error().description());
                                   return complete(result.error());
                               }
                               complete(result.value().trimmed());
                           });
}

void AIOperations::maybeGenerateMonthlyReport()
{
    if (!m_secrets.anyAIKey())
        return;
    // Local time, so the month key turns over at local midnight.
    const QDateTime now = Clock::now().toLocalTime();
    const QString month = now.toString(QStringLiteral("yyyy-MM"));
    const AppData& data = m_document.data();
    // The key is the "yyyy-MM" text, so one stored value blocks every later start in the same
    // month.
    if (data.settings.lastAutoReportMonth == month)
        return;
    if (data.transactions.isEmpty())
        return; // not recorded: a later start this month tries again
    // Recorded before the model is asked: one attempt per month, whatever its outcome.
    m_document.edit(DocumentChange::Settings, [&](AppData& d) { d.settings.lastAutoReportMonth = month; });

    // The label names the month before the current one, since the report looks back.
    const QString label = QLocale().toString(now.date().addMonths(-1), QStringLiteral("MMMM yyyy"));
    const QString request = QStringLiteral("Write my automatic monthly financial report for ") + label +
                            QStringLiteral(". Cover where money went, wins, concerns, budget performance, and 3 "
                                           "actions for this month. Markdown, short sections.\n\n");
    // The figures the prompt carries are a pass over every transaction: summed on a worker over a
    // copy of the document as it is now (the start's own event brings this call), then sent.
    WorkerTask::start<QString>(
        nullptr, this,
        [snapshot = m_document.data(), at = Clock::now()](const WorkerTask::CancelCheck&) {
            // Runs on a worker over the copy captured by value, so edits made meanwhile do not
            // reach these figures.
            return Snapshot::financialContext(snapshot, at);
        },
        [this, label, request](const QString& context) { sendMonthlyReport(label, request + context); },
        [this](const Error&) { emit monthlyReportFinished(false); });
}

void AIOperations::sendMonthlyReport(const QString& label, const QString& prompt)
{
    const QString system =
        QStringLiteral("You are a sharp personal-finance analyst writing a concise monthly report from real data.");

    // The automatic report gets 2500 tokens, the same size as kUserReportTokens.
    AIService::completeAny(prompt, system, m_document.data().settings.defaultModel, m_secrets.aiKeys(), 2500, this,
                           [this, label](Result<QString> result) {
                               if (!result) {
                                   // Started without being asked: failures stay silent.
                                   emit monthlyReportFinished(false);
                                   return;
                               }
                               // A new id and the current time are given to each saved report, so
                               // two reports on one month are kept side by side.
                               SavedReport report;
                               report.id = QUuid::createUuid();
                               report.created = Clock::now();
                               report.title = label + QStringLiteral(" Report (auto)");
                               report.body = result.value();
                               m_document.edit(DocumentChange::Reports, [&](AppData& d) { d.reports.append(report); });
                               emit monthlyReportFinished(true);
                           });
}

void AIOperations::generateMonthlyReport()
{
    // A second request while one is running is dropped without any report back.
    if (m_reportBusy)
        return;
    setReportBusy(true);
    // Taken now: changes made while the request runs do not reach it.
    const QDateTime now = Clock::now();
    const QString label = reports::monthLabel(now);
    // The figures are summed here on the calling thread, unlike the automatic report, which sums
    // them on a worker.
    const QString prompt = reports::monthlyReportPrompt(label, Snapshot::financialContext(m_document.data(), now));
    AIService::completeAny(prompt, reports::monthlyReportSystemText(), m_document.data().settings.defaultModel,
                           m_secrets.aiKeys(), kUserReportTokens, this, [this, label](Result<QString> reply) {
                               if (reply) {
                                   SavedReport report;
                                   report.id = QUuid::createUuid();
                                   report.created = Clock::now();
                                   report.title = label + QStringLiteral(" Report");
                                   report.body = reply.value();
                                   m_document.edit(DocumentChange::Reports,
                                                   [&](AppData& d) { d.reports.append(report); });
                               } else {
                                   // This path stores the error's message, while the other
                                   // failures store its description.
                                   m_document.setLastError(reply.error().message);
                               }
                               // Cleared after either outcome, so another request may then be
                               // sent.
                               setReportBusy(false);
                           });
}

void AIOperations::setReportBusy(bool value)
{
    setIfChanged(m_reportBusy, value, this, &AIOperations::reportBusyChanged);
}

void AIOperations::setDescribeBusy(bool value)
{
    setIfChanged(m_describeBusy, value, this, &AIOperations::describeBusyChanged);
}

void AIOperations::setCategorizingBusy(bool value)
{
    setIfChanged(m_categorizingBusy, value, this, &AIOperations::categorizingBusyChanged);
}

} // namespace kv
