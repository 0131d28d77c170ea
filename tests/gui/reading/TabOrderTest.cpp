// Tab follows what the eye reads on every page: a card or row comes before its own controls, which
// follow it before the next card; Tab never comes back into a card it has left; and it never jumps
// up a column. The keys are real Tab presses on the focused widget, as a keyboard user gives them.
#include "ChildByName.h"
#include "CurrentPage.h"
#include "EventLoop.h"
#include "MenuDriving.h"
#include "ReadingFixture.h"
#include "ScopedZone.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/Section.h"
#include "core/store/AppStore.h"
#include "gui/calendar/DayCell.h"
#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtColumn.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"
#include "gui/widgets/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// What a stop is called in a failure: its class and name, and its accessible name.
QString stopName(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    const QString said = widget->accessibleName().isEmpty() ? (qobject_cast<const QAbstractButton*>(widget)
                                                                   ? static_cast<const QAbstractButton*>(widget)->text()
                                                                   : QString())
                                                            : widget->accessibleName();
    if (!said.isEmpty())
        name += QStringLiteral(" '") + said + QLatin1Char('\'');
    return name;
}

// Where a stop sits on its page as the eye reads it: inside the content a scroll area moves (its
// place there does not change as Tab scrolls it), else on the page itself.
struct Place
{
    const QWidget* surface;
    QRect rect;
};

Place placeOf(const QWidget* widget, const QWidget* page)
{
    const QWidget* surface = page;
    for (const QWidget* w = widget->parentWidget(); w && w != page; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<const QScrollArea*>(w); scroll && scroll->widget()) {
            surface = scroll->widget();
            break;
        }
    }
    return {surface, QRect(widget->mapTo(surface, QPoint(0, 0)), widget->size())};
}

// The page's Tab stops from its first control, pressing Tab until the focus leaves the page.
QList<QWidget*> tabThrough(QWidget* page)
{
    QList<QWidget*> stops;
    QWidget* first = nullptr;
    for (QWidget* w = page->nextInFocusChain(); w != page && !first; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            first = w;
    }
    if (!first)
        return stops;
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 400; ++i) {
        QWidget* here = QApplication::focusWidget();
        if (!here || !page->isAncestorOf(here) || stops.contains(here))
            break;
        stops << here;
        test::keyClick(here, Qt::Key_Tab);
    }
    return stops;
}

// What is wrong with the order of `stops` on `page`, one line each.
QStringList orderFaults(const QList<QWidget*>& stops, QWidget* page)
{
    QStringList faults;
    int dayCells = 0;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        QWidget* stop = stops.at(i);
        dayCells += qobject_cast<DayCell*>(stop) ? 1 : 0;
        for (qsizetype j = 0; j < stops.size(); ++j) {
            QWidget* container = stops.at(j);
            if (!container->isAncestorOf(stop))
                continue;
            // A card before its parts, and all its parts before anything after it.
            if (j > i)
                faults << stopName(stop) + QStringLiteral(" comes before its card ") + stopName(container);
            for (qsizetype k = j + 1; k < i; ++k) {
                if (!container->isAncestorOf(stops.at(k))) {
                    faults << QStringLiteral("Tab leaves %1 for %2, then comes back to its %3")
                                  .arg(stopName(container), stopName(stops.at(k)), stopName(stop));
                    break;
                }
            }
        }
        if (i == 0)
            continue;
        const Place before = placeOf(stops.at(i - 1), page);
        const Place after = placeOf(stop, page);
        const bool sameColumn = after.rect.left() < before.rect.right() && before.rect.left() < after.rect.right();
        if (before.surface == after.surface && sameColumn && after.rect.bottom() < before.rect.top() &&
            !stops.at(i - 1)->isAncestorOf(stop))
            faults << QStringLiteral("Tab goes up from %1 to %2").arg(stopName(stops.at(i - 1)), stopName(stop));
    }
    if (dayCells > 1)
        faults << QStringLiteral("the month's days are %1 Tab stops, not one").arg(dayCells);
    return faults;
}

// The application as it starts, every page registered, on the household's document.
template <typename Base>
class OnEveryPage : public Base
{
protected:
    static void SetUpTestSuite()
    {
        Theme::applyToApplication(*qApp);
        registerAllPages();
    }
    static void TearDownTestSuite() { PageRegistry::clearForTesting(); }

    // The main window showing `section`, and the section's page.
    QWidget* open(Section section)
    {
        store->edit(DocumentChange::allParts(), test::household);
        window = std::make_unique<MainWindow>(*store, figures, MainWindow::Options{});
        StartUp::showPageNow(*window);
        window->resize(1280, 900);
        EXPECT_TRUE(test::showActive(window.get()));
        window->select(section);
        test::backInTheLoop();
        return test::currentPage(*window);
    }

    test::ScopedLocale usEnglish;
    ScopedClock clock{test::kReadingNow};
    test::TempStore store;
    LedgerFigures figures{*store};
    std::unique_ptr<MainWindow> window;
};

class TabOrder : public OnEveryPage<::testing::TestWithParam<Section>>
{
};

class DebtsTabOrder : public OnEveryPage<::testing::Test>
{
};

} // namespace

TEST_P(TabOrder, FollowsTheReadingOrderACardBeforeItsParts)
{
    QWidget* page = open(GetParam());
    const QList<QWidget*> stops = tabThrough(page);
    EXPECT_GT(stops.size(), 1);
    const QStringList faults = orderFaults(stops, page);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPage, TabOrder, ::testing::ValuesIn(sections::all()), [](const auto& info) {
    QString name = sections::title(info.param);
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    return name.toStdString();
});

// On Debts each card is followed by its own two buttons, then the next card; the columns one after
// the other, as they are read.
TEST_F(DebtsTabOrder, VisitsACardThenItsButtonsThenTheNextCard)
{
    QWidget* page = open(Section::Debts);
    QStringList expected;
    for (const char* column : {"iOweColumn", "owedToMeColumn"}) {
        for (DebtCard* card : test::children<DebtCard>(test::child<DebtColumn>(page, column), "debtCard"))
            expected << card->titleText() << QStringLiteral("Actions") << QStringLiteral("Record payment");
    }
    ASSERT_EQ(expected.size(), 12);
    QStringList visited;
    for (QWidget* stop : tabThrough(page)) {
        const bool inCard = qobject_cast<DebtCard*>(stop) || qobject_cast<DebtCard*>(stop->parentWidget());
        if (inCard)
            visited << (stop->accessibleName().isEmpty() ? static_cast<QAbstractButton*>(stop)->text()
                                                         : stop->accessibleName());
    }
    EXPECT_EQ(visited, expected);
}
