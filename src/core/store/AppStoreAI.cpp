// Store operations that ask an AI model: batch categorisation, short descriptions and the
// automatic monthly report.
#include "core/store/AppStore.h"

#include "core/model/Clock.h"

#include <QLocale>
#include <QMetaObject>
#include <QPointer>

namespace kv {

// A null context makes the store itself the caller, so `done` still runs. A context destroyed
// before the answer nulls the QPointer and skips `done`, while the categories are still applied.
void AppStore::autoCategorize(const std::optional<QSet<QUuid>>& ids, QObject* context, std::function<void(int)> done)
{
    QPointer<QObject> caller = context ? context : this;
    // The busy flag is cleared in the answer handler on success and on failure alike, so it never
    // outlives the request.
    setCategorizingBusy(true);

    QList<AIService::CategorizeRow> rows;
    for (const Transaction& t : std::as_const(m_data.transactions)) {
        // Only expenses without splits are sent. Every other type, and any split transaction,
        // keeps its category.
        if (t.type != TxType::Expense || !t.splits.isEmpty())
            continue;
        // With no id set, every eligible expense is sent. With a set, only its members are sent,
        // so an empty set sends none.
        if (ids && !ids->contains(t.id))
            continue;
        // The amount goes out multiplied by rate(t.currency), not as stored.
        rows.append({t.id, t.payee, t.note, t.amount * rate(t.currency)});
    }

    // The store is the request's context: the answer is applied even when the screen that asked
    // has gone; only the report back to it is dropped.
    AIService::categorizeBatch(rows, expenseCategories(), m_data.settings.defaultModel, aiKeys(), this,
                               [this, caller, done](Result<QHash<QUuid, QString>> result) {
                                   int count = 0;
                                   QSet<QUuid> touched;
                                   // On failure the error is published and count stays 0, so a
                                   // live caller is told 0.
                                   if (!result) {
                                       setLastError(result.error().description());
                                   } else {
                                       const QHash<QUuid, QString>& chosen = result.value();
                                       // Applied by id against the list as it is now: rows added, deleted or moved
                                       // while the model answered do no harm.
                                       for (qsizetype i = 0; i < m_data.transactions.size(); ++i) {
                                           const auto it = chosen.constFind(m_data.transactions.at(i).id);
                                           // A row the model left unanswered, or answered with the
                                           // category it already has, is not counted. For example,
                                           // three answers of which one repeats the stored
                                           // category give a count of 2.
                                           if (it == chosen.constEnd() || m_data.transactions.at(i).category == *it)
                                               continue;
                                           m_data.transactions[i].category = *it;
                                           touched.insert(m_data.transactions.at(i).id);
                                           ++count;
                                       }
                                       // With nothing changed, nothing is announced and no save is
                                       // re-armed.
                                       if (count > 0)
                                           changed(DocumentChange::transactions({}, {}, std::move(touched)));
                                   }
                                   setCategorizingBusy(false);
                                   if (caller && done)
                                       done(count);
                               });
}

void AppStore::generateDescription(const QString& name, const QString& subject, const QString& extra, QObject* context,
                                   std::function<void(std::optional<QString>)> done)
{
    // The same caller rule as in autoCategorize: `deliver` drops the text once the context is
    // gone.
    QPointer<QObject> caller = context ? context : this;
    auto deliver = [caller, done](std::optional<QString> text) {
        if (caller && done)
            done(std::move(text));
    };
    const QString trimmed = name.trimmed();
    // With no AI key or a blank name nothing is asked. The nullopt is still delivered from the
    // event loop, so `done` never runs inside this call, just as on the network path.
    if (!anyAIKey() || trimmed.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [deliver] { deliver(std::nullopt); }, Qt::QueuedConnection);
        return;
    }

    setAiDescribeBusy(true);
    // The trimmed name goes into the prompt in quotes. `extra`, when given, follows after one
    // space, before the closing instructions.
    QString prompt = QStringLiteral("Write a concise, helpful 1\u20132 sentence description for ") + subject +
                     QStringLiteral(" named \"") + trimmed + QStringLiteral("\".");
    if (!extra.isEmpty())
        prompt += QLatin1Char(' ') + extra;
    prompt += QStringLiteral(" Be specific and factual. No preamble, no quotes, no markdown.");
    const QString system = QStringLiteral(
        "You write short, punchy descriptions for items in a personal-finance app. Plain text only, max 2 sentences.");

    AIService::completeAny(prompt, system, m_data.settings.defaultModel, aiKeys(), 200, this,
                           [this, deliver](Result<QString> result) {
                               // Cleared first in the handler, so the flag is already off when the
                               // caller receives the text.
                               setAiDescribeBusy(false);
                               if (!result) {
                                   setLastError(result.error().description());
                                   deliver(std::nullopt);
                                   return;
                               }
                               // The model's answer is trimmed before delivery. A failure sets
                               // lastError and delivers nullopt instead.
                               deliver(result.value().trimmed());
                           });
}

void AppStore::maybeGenerateMonthlyReport()
{
    // Without any AI key the month is not recorded, so a later start with a key still produces the
    // report.
    if (!anyAIKey())
        return;
    const QDateTime now = Clock::now().toLocalTime();
    const QString month = now.toString(QStringLiteral("yyyy-MM"));
    // The month key is the local calendar month, so at most one attempt is made per month.
    if (m_data.settings.lastAutoReportMonth == month)
        return;
    if (m_data.transactions.isEmpty())
        return; // not recorded: a later start this month tries again
    // Recorded before the model is asked: one attempt per month, whatever its outcome.
    edit(DocumentChange::Settings, [&](AppData& d) { d.settings.lastAutoReportMonth = month; });

    // The label names the month before the current one, the month the report covers. In the first
    // month of a year it is the last month of the previous year.
    const QString label = QLocale().toString(now.date().addMonths(-1), QStringLiteral("MMMM yyyy"));
    const QString prompt = QStringLiteral("Write my automatic monthly financial report for ") + label +
                           QStringLiteral(". Cover where money went, wins, concerns, budget performance, and 3 "
                                          "actions for this month. Markdown, short sections.\n\n") +
                           financialContext();
    const QString system =
        QStringLiteral("You are a sharp personal-finance analyst writing a concise monthly report from real data.");

    AIService::completeAny(prompt, system, m_data.settings.defaultModel, aiKeys(), 2500, this,
                           [this, label](Result<QString> result) {
                               if (!result)
                                   return; // started without being asked: failures stay silent
                               SavedReport report;
                               report.id = QUuid::createUuid();
                               report.created = Clock::now();
                               report.title = label + QStringLiteral(" Report (auto)");
                               report.body = result.value();
                               // The report is appended through edit() with the Reports part, so
                               // it is announced and saved like any other change.
                               edit(DocumentChange::Reports, [&](AppData& d) { d.reports.append(report); });
                           });
}

} // namespace kv
