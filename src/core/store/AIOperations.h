#pragma once

#include "core/model/Result.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace kv {

class CategoryRules;
class DocumentHost;
class RatesService;
class SecretsService;

// The store's operations that ask an AI model with the user's keys: batch categorisation, short
// descriptions and the automatic monthly report. A failure also goes to the store's lastError.
class AIOperations : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool describeBusy READ describeBusy NOTIFY describeBusyChanged)
    Q_PROPERTY(bool categorizingBusy READ categorizingBusy NOTIFY categorizingBusyChanged)
    Q_PROPERTY(bool reportBusy READ reportBusy NOTIFY reportBusyChanged)

public:
    AIOperations(DocumentHost& document, const SecretsService& secrets, const RatesService& rates,
                 const CategoryRules& rules);

    // True while a description is asked for.
    bool describeBusy() const { return m_describeBusy; }
    // True while a batch categorisation runs.
    bool categorizingBusy() const { return m_categorizingBusy; }
    // True while the report the user asked for is written.
    bool reportBusy() const { return m_reportBusy; }

    // `ids` none: every expense without splits; an empty set selects nothing. `done` gets how many
    // transactions changed category. The answer is applied even when `context` has gone; only the
    // report back is dropped then (null: this object).
    void autoCategorize(const std::optional<QSet<QUuid>>& ids, QObject* context,
                        std::function<void(kv::Result<int>)> done);
    // One or two sentences about the item called `name`; describeBusy while it runs.
    void generateDescription(const QString& name, const QString& subject, const QString& extra, QObject* context,
                             std::function<void(kv::Result<QString>)> done);
    // Once a month, when a key is set: a report on last month added to the saved reports. Started
    // without being asked, so its failures stay silent.
    void maybeGenerateMonthlyReport();
    // The report on the month under way that the user asked for (Reports' "AI Monthly Report"),
    // added to the saved reports; a failure goes to lastError. It belongs to the store: a page
    // built meanwhile reads reportBusy, and a second request while one runs is not sent.
    void generateMonthlyReport();

signals:
    // The automatic report's request ended; `saved` tells whether a report was added. Only a
    // whole reply is saved: a failed or cut-off one leaves the reports as they were.
    void monthlyReportFinished(bool saved);
    void describeBusyChanged();
    void categorizingBusyChanged();
    void reportBusyChanged();

private:
    // The automatic report for the month `label` with its figures in `prompt`, to the first provider
    // with a key.
    void sendMonthlyReport(const QString& label, const QString& prompt);
    void setDescribeBusy(bool value);
    void setCategorizingBusy(bool value);
    void setReportBusy(bool value);

    DocumentHost& m_document;
    const SecretsService& m_secrets;
    const RatesService& m_rates;
    const CategoryRules& m_rules;
    bool m_describeBusy = false;
    bool m_categorizingBusy = false;
    bool m_reportBusy = false;
};

} // namespace kv
