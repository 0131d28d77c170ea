/*
 * Checks that a category rule sets the category and subcategory the same way on every path a
 * transaction takes into the store outside the editor. Each road is a lambda that gets the store
 * and a prepared transaction. Every road runs against every case, and fresh data is installed
 * before each pair, so the store holds exactly one transaction afterwards.
 */
#include "StoreTestSupport.h"

#include "core/ledgerio/ImportPipeline.h"
#include "core/model/Clock.h"
#include "core/store/CategoryRules.h"

using namespace kv;
using namespace kv::test;

namespace {

// Adds nothing to StillStoreFixture. The `store`, `kNow` and `makeTx` that the body uses come from
// that fixture.
class RuleRoads : public StillStoreFixture
{
};

} // namespace

// A rule's subcategory lands on a transaction whether or not the rule's category lists it, on every
// road a rule takes into the ledger outside the editor; a rule without one leaves the subcategory
// the transaction came with.
TEST_F(RuleRoads, ARuleSetsItsSubcategoryWhetherOrNotItsCategoryListsIt)
{
    struct Road
    {
        const char* name;
        // Gets the ride by const reference, so a road that applies rules itself has to work on a
        // copy.
        std::function<void(AppStore&, const Transaction&)> bring;
    };
    const Road roads[] = {
        {"quick add",
         [](AppStore& s, const Transaction& t) {
             Transaction copy = t;
             // applyRulesToTransaction edits its argument in place, which is why the quick-add
             // road copies the ride first.
             s.rules().applyRulesToTransaction(copy);
             s.add(copy);
         }},
        {"file import", [](AppStore& s, const Transaction& t) { importpipeline::ingest(s, {t}); }},
        {"statement import",
         [](AppStore& s, const Transaction& t) {
             // buildRows reads s.data(), so the rows it builds see the rule installed by setData
             // in the same iteration.
             importpipeline::commitStatement(s, importpipeline::buildRows(s.data(), {t}, true), std::nullopt);
         }},
        {"import assistant", [](AppStore& s, const Transaction& t) { importpipeline::commitAssistant(s, {}, {t}); }},
        {"rules applied to all",
         [](AppStore& s, const Transaction& t) {
             // The ride goes in untouched, and only then are all rules rerun over the stored list.
             // This road therefore tests rules applied after the fact, not on entry.
             s.addTransactions({t});
             s.rules().applyRulesToAll();
         }},
    };
    struct Case
    {
        const char* ruleSubcategory;
        const char* expected;
    };
    // Transport lists Fuel and Parking; the transaction arrives with "Fuel" under "Other".
    const Case cases[] = {{"Taxi", "Taxi"}, {"Parking", "Parking"}, {"", "Fuel"}};
    for (const Road& road : roads) {
        for (const Case& c : cases) {
            // Names the road and the case, so a failure shows which of the 5 × 3 = 15 pairs broke.
            SCOPED_TRACE(std::string(road.name) + ", rule subcategory \"" + c.ruleSubcategory + "\"");
            AppData data;
            data.settings.subcategories[QStringLiteral("Transport")] = {QStringLiteral("Fuel"),
                                                                        QStringLiteral("Parking")};
            CategoryRule rule;
            rule.contains = QStringLiteral("uber");
            rule.field = QStringLiteral("payee");
            rule.category = QStringLiteral("Transport");
            rule.subcategory = QString::fromLatin1(c.ruleSubcategory);
            data.rules = {rule};
            // Replacing the whole AppData clears the transaction left by the previous pair, which
            // lets the size check below expect exactly one.
            store->setData(data);

            // The payee is upper case while the rule's text is lower case, so a passing category
            // check also shows that the payee match ignores case.
            Transaction ride = makeTx(QStringLiteral("UBER *trip"), kNow.addDays(-1), 23.4);
            ride.category = QStringLiteral("Other");
            ride.subcategory = QStringLiteral("Fuel");
            road.bring(*store, ride);
            // ASSERT stops the pair when the transaction is missing, before at(0) would be
            // reached.
            ASSERT_EQ(store->data().transactions.size(), 1);
            EXPECT_EQ(store->data().transactions.at(0).category, QStringLiteral("Transport"));
            EXPECT_EQ(store->data().transactions.at(0).subcategory, QString::fromLatin1(c.expected));
        }
    }
}
