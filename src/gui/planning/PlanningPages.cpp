/*
 * Hands the page registry one factory per planning section, each building its page from the store,
 * the shared ledger figures and a parent widget, so the window can create those pages when it
 * needs them.
 */
#include "gui/planning/PlanningPages.h"

#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/shell/Pages.h"

namespace kv {

void registerPlanningPages()
{
    PageRegistry::registerPage(Section::Budgets, [](AppStore& store, LedgerFigures& figures, QWidget* parent) {
        return new BudgetsPage(store, figures, parent);
    });
    PageRegistry::registerPage(Section::Recurring, [](AppStore& store, LedgerFigures& figures, QWidget* parent) {
        return new RecurringPage(store, figures, parent);
    });
    // Goals and Wishlist take no ledger figures, so their factories leave that argument unnamed.
    PageRegistry::registerPage(
        Section::Goals, [](AppStore& store, LedgerFigures&, QWidget* parent) { return new GoalsPage(store, parent); });
    PageRegistry::registerPage(Section::Wishlist, [](AppStore& store, LedgerFigures&, QWidget* parent) {
        return new WishlistPage(store, parent);
    });
}

} // namespace kv
