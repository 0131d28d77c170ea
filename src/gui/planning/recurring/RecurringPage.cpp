/*
 * Builds the Recurring planning page: a summary card above one row per stored recurring item, with
 * Post Due Now and Add actions. Each redraw works the summary out once, keeps the currency symbol
 * and base rate, and hands these to every row so that a row can tell whether its inputs changed.
 * Row signals for the switch, edit and delete come back to the page, which writes the item through
 * the store. canAlter lets transaction-only changes through only while no item brings income in.
 */
#include "gui/planning/recurring/RecurringPage.h"

#include "core/figures/LedgerFigures.h"
#include "core/finance/Money.h"
#include "core/finance/PlanningFigures.h"
#include "core/store/AppStore.h"
#include "core/store/RecurringPoster.h"
#include "gui/planning/recurring/RecurringEditorSheet.h"
#include "gui/planning/recurring/RecurringRow.h"
#include "gui/planning/recurring/RecurringSummaryCard.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

RecurringPage::RecurringPage(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : PlanningPage(store, QStringLiteral("Recurring"), emptyText(),
                   DocumentChange::Recurring | DocumentChange::Transactions | DocumentChange::FxRates |
                       DocumentChange::Settings | DocumentChange::Rules,
                   parent)
    , m_ledgerFigures(figures)
    , m_summary(new RecurringSummaryCard)
{
    setObjectName(QStringLiteral("recurringPage"));
    m_postDue = addAction(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Post Due Now"),
                          QStringLiteral("postDueButton"), QStringLiteral("Post any recurring items that are due"));
    m_add = addAction(QStringLiteral("plus"), QStringLiteral("Add"), QStringLiteral("addRecurringButton"));
    // The summary leads the list, above the rows, and scrolls with them.
    auto* holder = scrollArea()->widget();
    // The cast assumes the scroll area's content uses a QVBoxLayout; index 0 puts the card before
    // every row.
    static_cast<QVBoxLayout*>(holder->layout())->insertWidget(0, m_summary);
    // Posting due items is left to the store's recurring() object; the lambda does nothing else.
    connect(m_postDue, &QPushButton::clicked, this, [this] { m_store.recurring().processRecurring(); });
    connect(m_add, &QPushButton::clicked, this, &RecurringPage::openNew);
    // Draws once at construction, so the page is filled before any change arrives.
    refresh();
}

// Static, so the constructor can pass it to PlanningPage before the page itself exists.
QString RecurringPage::emptyText()
{
    return QStringLiteral("No recurring items.\nAdd rent, salary, subscriptions\u2026 and they'll be posted "
                          "automatically when due.");
}

RecurringRow* RecurringPage::row(int index) const
{
    // The cast holds because redraw's factory makes only RecurringRow widgets.
    return static_cast<RecurringRow*>(rows()->rowAt(index));
}

void RecurringPage::openNew()
{
    m_editor.show([this] { return new RecurringEditorSheet(m_store, RecurringEditorSheet::newRule(), true, this); });
}

void RecurringPage::openEdit(const QUuid& id)
{
    // An id that matches no stored item opens nothing.
    for (const RecurringRule& r : m_store.data().recurring) {
        if (r.id == id) {
            m_editor.show([&] { return new RecurringEditorSheet(m_store, r, false, this); });
            return;
        }
    }
}

void RecurringPage::setEnabled(const QUuid& id, bool enabled)
{
    const auto& list = m_store.data().recurring;
    // A switch flipped for an item that has since been removed has nothing to write to.
    if (std::none_of(list.cbegin(), list.cend(), [&](const RecurringRule& r) { return r.id == id; })) {
        refresh(); // the switch goes back to what is stored
        return;
    }
    m_store.edit(DocumentChange::Recurring, [&](AppData& data) {
        for (RecurringRule& r : data.recurring) {
            if (r.id == id) {
                r.enabled = enabled;
                break;
            }
        }
    });
}

// Example: a change of Transactions alone while items bring in 2500 a month gives others 0 and
// monthlyIn > 0, so false. With no recurring income, or with any other part changed, the result is
// true.
bool RecurringPage::canAlter(const DocumentChange& change) const
{
    // The ledger reaches this page only through the insight's average monthly income, which it
    // reads while no item brings income in.
    const DocumentChange::Parts others = change.parts() & ~DocumentChange::Parts(DocumentChange::Transactions);
    return others != 0 || !(m_figures.monthlyIn > 0);
}

bool RecurringPage::redraw()
{
    const AppData& data = m_store.data();
    // The summary is worked out once per change; each row's share reads it, rows made later too.
    // Its average income reads only its months of the ledger.
    m_figures = m_ledgerFigures.windowed([&] { return RecurringPosting::recurringSummary(data); });
    m_symbol = money::baseSymbol(data);
    m_baseRate = money::rate(data, data.settings.baseCurrency);
    m_summary->setSummary(m_figures, m_symbol);
    // The ids let the row factory find the item at an index; each row's handlers capture that id
    // by value, not the index.
    m_ids.clear();
    for (const RecurringRule& r : data.recurring)
        m_ids.append(r.id);
    rows()->arrange(
        m_ids,
        [this](int index) {
            auto* row = new RecurringRow(rows());
            const QUuid id = m_ids.at(index);
            connect(row, &RecurringRow::enabledToggled, this, [this, id](bool on) { setEnabled(id, on); });
            connect(row, &PlanningRow::editRequested, this, [this, id] { openEdit(id); });
            connect(row, &PlanningRow::deleteRequested, this, [this, id] {
                m_store.edit(DocumentChange::Recurring, [&](AppData& d) { planning::removeRecord(d.recurring, id); });
            });
            return row;
        },
        [this](QWidget* w, int index) {
            const AppData& now = m_store.data();
            // Reads the live list by index, which lines up with m_ids because both come from the
            // same stored order.
            const RecurringRule& r = now.recurring.at(index);
            auto* row = static_cast<RecurringRow*>(w);
            const RecurringRow::Source source{r, m_symbol, m_figures.monthlyIn, m_figures.monthlyOut, m_baseRate};
            // With the same item, symbol, monthly figures and base rate, the row keeps its texts
            // and the share is not worked out again.
            if (row->isDrawnFrom(source))
                return;
            row->setContent({r, planning::recurringDetailLine(r), planning::recurringAmountText(r, m_symbol),
                             planning::recurringShare(now, r, m_figures)},
                            source);
        });
    // The card's visibility and the return value both follow whether any item exists; true means
    // there are rows to show.
    m_summary->setVisible(!data.recurring.isEmpty());
    return !data.recurring.isEmpty();
}

} // namespace kv
