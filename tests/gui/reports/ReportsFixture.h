#pragma once

#include "ChildByName.h"
#include "FinanceTestUtil.h"
#include "ScopedZone.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/ReportFigures.h"
#include "core/model/Clock.h"
#include "gui/reports/SavedReportsCard.h"
#include "gui/reports/SubscriptionAuditCard.h"
#include "gui/reports/TrendCharts.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/SegmentedControl.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kv::test {

inline QDateTime utc(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

inline Transaction makeTx(TxType type, double amount, const QDateTime& date,
                          const QString& payee = QStringLiteral("Shop"),
                          const QString& category = QStringLiteral("Other"),
                          const QString& currency = QStringLiteral("USD"))
{
    Transaction t = tx(type, amount, date, category, currency);
    t.payee = payee;
    return t;
}

inline SavedReport makeReport(const QString& title, const QDateTime& created, const QString& body = QString())
{
    SavedReport r;
    r.id = QUuid::createUuid();
    r.title = title;
    r.created = created;
    r.body = body;
    return r;
}

// ---- what the report cards show, read from their charts and rows

// The points of the chart's line `name`, oldest first; none while it has no such line.
inline QList<QPointF> linePoints(const DateLineChart& chart, const QString& name)
{
    for (QAbstractSeries* series : chart.view()->chart()->series()) {
        if (const auto* line = qobject_cast<QLineSeries*>(series); line && line->name() == name)
            return line->points();
    }
    return {};
}

// The names of the chart's lines, as its legend lists them.
inline QStringList lineNames(const DateLineChart& chart)
{
    QStringList names;
    for (const QAbstractSeries* series : chart.view()->chart()->series())
        names << series->name();
    return names;
}

// The date marks as drawn under the chart: where each sits (ms since the epoch) and its label.
inline QList<QPair<qreal, QString>> dateMarks(const DateLineChart& chart)
{
    QList<QPair<qreal, QString>> marks;
    for (QAbstractAxis* axis : chart.view()->chart()->axes(Qt::Horizontal)) {
        if (auto* dates = qobject_cast<QCategoryAxis*>(axis)) {
            for (const QString& label : dates->categoriesLabels())
                marks.append({dates->endValue(label), label});
        }
    }
    return marks;
}

// The range the page's picker shows chosen.
inline reports::ReportRange shownRange(const QWidget& page)
{
    return reports::allRanges().at(child<SegmentedControl>(page, "reportsRange")->currentIndex());
}

// A card's rows named `name`, top to bottom. A replaced row is hidden at once and goes later, so a
// row hidden on purpose does not count (a new one waits, hidden, for the layout to show it).
inline QList<QWidget*> shownRows(const QWidget& card, const char* name)
{
    QList<QWidget*> rows;
    for (QWidget* row : card.findChildren<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) {
        if (!row->isHidden() || !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
            rows.append(row);
    }
    return rows;
}

inline QString savedReportTitle(const SavedReportsCard& card, int row)
{
    return child<QLabel>(shownRows(card, "savedReportRow").at(row), "savedReportTitle")->text();
}

inline QPushButton* savedReportRead(const SavedReportsCard& card, int row)
{
    return child<QPushButton>(shownRows(card, "savedReportRow").at(row), "savedReportRead");
}

inline QToolButton* savedReportDelete(const SavedReportsCard& card, int row)
{
    return child<QToolButton>(shownRows(card, "savedReportRow").at(row), "savedReportDelete");
}

// The audit's line above its rows: the summary, or the text that says none were found.
inline QString auditSummary(const SubscriptionAuditCard& card)
{
    const QLabel* empty = child<QLabel>(card, "subscriptionAuditEmpty");
    return empty->isHidden() ? child<QLabel>(card, "subscriptionSummary")->text() : empty->text();
}

// An audit row's texts left to right: name, caption, monthly figure.
inline QStringList auditRowTexts(const SubscriptionAuditCard& card, int row)
{
    const QWidget* shown = shownRows(card, "subscriptionRow").at(row);
    return {child<QLabel>(shown, "subscriptionName")->text(), child<QLabel>(shown, "subscriptionCaption")->text(),
            child<QLabel>(shown, "subscriptionMonthly")->text()};
}

// The save dialog answers with a path chosen by the test and remembers what it suggested.
class ScriptedSave : public FileDialogs
{
public:
    std::optional<QString> answer;
    QStringList suggested;

    std::optional<QString> saveFile(const QString&, const QString& suggestedName) override
    {
        suggested.append(suggestedName);
        return answer;
    }
    std::optional<QString> openFile(const QString&) override { return std::nullopt; }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return true; }
};

// Sunday 13 December 2026, 15:30 UTC (tests run with TZ=UTC), money in US English.
class ReportsTest : public ::testing::Test
{
protected:
    ScopedLocale usEnglish;
    ScopedClock clock{utc(2026, 12, 13, 15, 30)};
    TempStore store;
    LedgerFigures figures{*store};
    ScriptedSave dialogs;

    void SetUp() override { FilePanels::setDialogsForTesting(&dialogs); }
    void TearDown() override { FilePanels::setDialogsForTesting(nullptr); }

    // This month: in 3,000, out 135 (the transfer counts nowhere). Streamly charges 15 three
    // times, once in euros at 2. The prior year holds one rent of 500.
    void seed()
    {
        store->edit(DocumentChange::Transactions | DocumentChange::FxRates, [](AppData& d) {
            d.fxRates[QStringLiteral("EUR")] = 2.0;
            d.transactions = {
                makeTx(TxType::Income, 3000, utc(2026, 12, 1), QStringLiteral("Acme Payroll"),
                       QStringLiteral("Salary")),
                makeTx(TxType::Expense, 120, utc(2026, 12, 2), QStringLiteral("Green Grocer"),
                       QStringLiteral("Groceries")),
                makeTx(TxType::Expense, 15, utc(2026, 12, 5), QStringLiteral("Streamly"),
                       QStringLiteral("Subscriptions")),
                makeTx(TxType::Transfer, 999, utc(2026, 12, 6)),
                makeTx(TxType::Expense, 7.5, utc(2026, 11, 5), QStringLiteral("Streamly"),
                       QStringLiteral("Subscriptions"), QStringLiteral("EUR")),
                makeTx(TxType::Expense, 15, utc(2026, 10, 5), QStringLiteral("streamly"),
                       QStringLiteral("Subscriptions")),
                makeTx(TxType::Expense, 500, utc(2025, 11, 20), QStringLiteral("Old Rent"), QStringLiteral("Rent")),
            };
        });
    }
};

} // namespace kv::test
