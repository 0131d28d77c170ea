// What a screen reader is told each part is: planning rows are groups as wallet cards are, every chart is a chart, the
// AI-setup links are links reached with one Tab each, the onboarding's currency picker is labelled by its caption, and
// decorative symbols are passed over.
#include "AccessibleTree.h"
#include "ChildByName.h"
#include "EventLoop.h"
#include "MenuDriving.h"
#include "NewPage.h"
#include "ReadingFixture.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/dashboard/DashboardPage.h"
#include "gui/debts/DebtsPage.h"
#include "gui/investments/InvestmentsPage.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/budgets/BudgetsPage.h"
#include "gui/planning/goals/GoalsPage.h"
#include "gui/planning/recurring/RecurringPage.h"
#include "gui/reports/ReportsPage.h"
#include "gui/settings/AIProvidersSection.h"
#include "gui/settings/GoogleContactsSection.h"
#include "gui/shell/OnboardingView.h"
#include "gui/wallets/WalletsPage.h"
#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/LinkLabel.h"
#include "gui/widgets/Links.h"

#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;

namespace {

struct RolesPage
{
    // Label used in SCOPED_TRACE so that a failure names the page it came from.
    const char* name;
    std::function<QWidget*(AppStore&, LedgerFigures&)> make;
};

template <typename Page>
RolesPage rolesPage(const char* name)
{
    return {name,
            [](AppStore& store, LedgerFigures& figures) -> QWidget* { return test::newPage<Page>(store, figures); }};
}

class Roles : public ::testing::Test
{
protected:
    // The pinned time is the one the household's transaction dates are counted back from.
    ScopedClock clock{test::kReadingNow};
    test::TempStore store;
    LedgerFigures figures{*store};

    // Every test starts from the full household, so every page has at least two of each card and
    // row.
    void SetUp() override { store->edit(DocumentChange::allParts(), test::household); }

    std::unique_ptr<QWidget> show(const RolesPage& page)
    {
        // Unlike test::showActive, this shows the page and processes pending events once, without
        // waiting for activation.
        std::unique_ptr<QWidget> shown(page.make(*store, figures));
        shown->resize(1100, 800);
        shown->show();
        QApplication::processEvents();
        return shown;
    }
};

QAccessibleInterface* faceOf(QWidget* widget)
{
    // Qt keeps these interfaces in its own cache; callers do not delete them.
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

TEST_F(Roles, PlanningRowsAreGroupsAsWalletCardsAre)
{
    auto wallets = show(rolesPage<WalletsPage>("Accounts"));
    // The wallet card's role is read from the page and not written into the test, then checked to
    // be Grouping so rows are compared against it.
    const QAccessible::Role cardRole = faceOf(test::children<QWidget>(wallets.get(), "walletCard").value(0))->role();
    EXPECT_EQ(cardRole, QAccessible::Grouping);
    for (const RolesPage& page :
         {rolesPage<BudgetsPage>("Budgets"), rolesPage<RecurringPage>("Recurring"), rolesPage<GoalsPage>("Goals")}) {
        SCOPED_TRACE(page.name);
        auto shown = show(page);
        // A null name takes every PlanningRow the page holds, whatever its object name.
        const QList<PlanningRow*> rows = test::children<PlanningRow>(shown.get(), QString());
        ASSERT_FALSE(rows.isEmpty());
        for (PlanningRow* row : rows) {
            EXPECT_EQ(faceOf(row)->role(), cardRole) << row->objectName().toStdString();
            EXPECT_FALSE(faceOf(row)->text(QAccessible::Name).isEmpty());
        }
    }
}

TEST_F(Roles, EveryChartIsAChartWithItsName)
{
    for (const RolesPage& page : {rolesPage<DashboardPage>("Dashboard"), rolesPage<WalletsPage>("Accounts"),
                                  rolesPage<ReportsPage>("Reports")}) {
        SCOPED_TRACE(page.name);
        auto shown = show(page);
        // findChildren searches the whole tree, so charts inside nested tiles are also checked.
        const QList<QChartView*> charts = shown->findChildren<QChartView*>();
        ASSERT_FALSE(charts.isEmpty());
        for (QChartView* chart : charts) {
            EXPECT_EQ(faceOf(chart)->role(), QAccessible::Chart) << chart->objectName().toStdString();
            EXPECT_FALSE(faceOf(chart)->text(QAccessible::Name).isEmpty()) << chart->objectName().toStdString();
        }
    }
}

TEST_F(Roles, DecorativeSymbolsAreNotRead)
{
    for (const RolesPage& page : {rolesPage<DashboardPage>("Dashboard"), rolesPage<WalletsPage>("Accounts"),
                                  rolesPage<InvestmentsPage>("Investments"), rolesPage<DebtsPage>("Debts"),
                                  rolesPage<RecurringPage>("Recurring"), rolesPage<ContactsPage>("Contacts"),
                                  rolesPage<ReportsPage>("Reports")}) {
        SCOPED_TRACE(page.name);
        auto shown = show(page);
        QStringList unnamedImages;
        // Every accessible node under the page is visited; a Graphic whose name is only whitespace
        // is trimmed to empty and counts as unnamed.
        test::walkAccessible(faceOf(shown.get()), [&](QAccessibleInterface* face) {
            if (face->role() == QAccessible::Graphic && face->text(QAccessible::Name).trimmed().isEmpty())
                unnamedImages << test::describe(face);
        });
        // On failure the message lists each unnamed image through test::describe.
        EXPECT_TRUE(unnamedImages.isEmpty()) << unnamedImages.join(QStringLiteral("; ")).toStdString();
    }
}

// Each link of the AI setup is one Tab stop, read as a link by its words, and its press opens its
// page as a click does.
TEST_F(Roles, AISetupLinksAreLinksOfOneTabStopEach)
{
    struct LinkHost
    {
        const char* name;
        std::function<QWidget*(AppStore&)> make;
        // Expected accessible names of the host's links, in the order the links are found and
        // tabbed through.
        QStringList links;
    };
    QStringList keyLinks;
    for (const AISetupHint::KeyLink& link : AISetupHint::keyLinks())
        keyLinks << link.label;
    const QList<LinkHost> hosts{
        {"AI setup hint", [](AppStore&) -> QWidget* { return new AISetupHint(QStringLiteral("read your statements")); },
         keyLinks},
        {"AI providers", [](AppStore& store) -> QWidget* { return new AIProvidersSection(store); }, keyLinks},
        {"Google contacts",
         [](AppStore& store) -> QWidget* { return new GoogleContactsSection(store); },
         {GoogleContactsSection::helpText()}},
    };
    QList<QUrl> opened;
    // Link presses are recorded here in place of opening a browser; the opener is reset to an
    // empty function after the loop.
    links::setOpenerForTesting([&](const QUrl& url) { opened << url; });
    for (const LinkHost& host : hosts) {
        SCOPED_TRACE(host.name);
        // A fresh window per host; hosted and the line edit become children through the layout and
        // are deleted with it.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QWidget* hosted = host.make(*store);
        column->addWidget(hosted);
        // A focusable widget after the links, so one Tab from the last link lands on something
        // that is not a link.
        auto* after = new QLineEdit;
        after->setObjectName(QStringLiteral("afterLinks"));
        column->addWidget(after);
        ASSERT_TRUE(test::showActive(&window));
        const QList<LinkLabel*> links = test::children<LinkLabel>(hosted, QString());
        ASSERT_EQ(links.size(), host.links.size());

        links.first()->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return links.first()->hasFocus(); }));
        // Each pass depends on the previous pass's Tab: it checks that link i already has focus
        // before pressing it.
        for (qsizetype i = 0; i < links.size(); ++i) {
            QAccessibleInterface* face = faceOf(links.at(i));
            EXPECT_EQ(face->role(), QAccessible::Link);
            EXPECT_EQ(face->text(QAccessible::Name), host.links.at(i));
            EXPECT_TRUE(face->state().focused) << i;
            // Cleared so the count covers only this link's press, which must yield exactly one
            // URL, then Return a second.
            opened.clear();
            face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first(), QUrl(links.at(i)->url()));
            // Return opens it as well; one Tab goes on to the next link, or past the last.
            test::keyClick(links.at(i), Qt::Key_Return);
            EXPECT_EQ(opened.size(), 2);
            test::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (i + 1 < links.size())
                EXPECT_EQ(QApplication::focusWidget(), links.at(i + 1)) << i;
            else
                EXPECT_FALSE(qobject_cast<LinkLabel*>(QApplication::focusWidget())) << i;
        }
    }
    links::setOpenerForTesting({});
}

TEST_F(Roles, OnboardingsCurrencyPickerIsLabelledByItsCaption)
{
    QWidget host;
    host.resize(1000, 640);
    host.show();
    OnboardingView::Options options;
    // A zero animation time lets the view's widgets be read at once after it is shown.
    options.animationMs = 0;
    // A fresh store should need onboarding, so the view must be returned and not null.
    OnboardingView* view = OnboardingView::showIfNeeded(*store, &host, options);
    ASSERT_NE(view, nullptr);
    QComboBox* combo = test::child<CurrencyPicker>(view, "onboardingCurrency")->comboBox();
    QStringList labels;
    // Each relation is a pair; only the label side's name is kept, so the caption must be the
    // picker's single label.
    for (const auto& [label, relation] : faceOf(combo)->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList{QStringLiteral("Your home (base) currency")});

    // A picker whose owner gives it no caption has none to be labelled by, not an empty one.
    CurrencyPicker bare(QString(), QStringLiteral("USD"));
    EXPECT_TRUE(faceOf(bare.comboBox())->relations(QAccessible::Label).isEmpty());
    EXPECT_TRUE(bare.findChildren<QLabel*>().isEmpty());
}
