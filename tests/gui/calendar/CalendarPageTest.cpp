/*
 * Tests the calendar page over a temporary store with a fixed set of transactions, with the clock
 * held at 5 March 2026. Each test builds a CalendarPage and reads its widgets back by object name
 * through the fixture helpers. These cover the month title, the 42 day cells, the In, Out and Net
 * boxes, and the day panel's labels and list. Tests click cells and buttons, shift months, trigger
 * a row's context menu and capture the add-sheet request. netBands inspects a cell's pixels to
 * count the lines its net is drawn on.
 */
#include "ChildByName.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "gui/calendar/CalendarPage.h"
#include "gui/calendar/DayCell.h"
#include "gui/calendar/DayDetail.h"
#include "gui/calendar/MiniStat.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/TransactionRowPainter.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

namespace {

// The hour defaults to noon, so a bare date sits mid-day in UTC.
QDateTime utc(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}

// Only type, amount, date, payee and currency are set; every other field keeps Transaction's
// default.
Transaction tx(TxType type, double amount, const QDateTime& date, const QString& payee = QStringLiteral("Shop"),
               const QString& currency = QStringLiteral("USD"))
{
    Transaction t;
    t.type = type;
    t.amount = amount;
    t.date = date;
    t.payee = payee;
    t.currency = currency;
    return t;
}

class CalendarPageTest : public ::testing::Test
{
protected:
    // Thursday 5 March 2026, 15:00 UTC (tests run with TZ=UTC).
    ScopedClock clock{utc(2026, 3, 5, 15)};
    test::TempStore store;
    LedgerFigures figures{*store};

    // In this ledger, 10 March has income 100 and expense 30 (net 70), 12 March an expense of 45,
    // and 14 March a transfer of 50. 27 February has an expense of 500, and 16 March has one
    // income each in EUR and JPY. 20 March holds six single-unit rows.
    void SetUp() override
    {
        AppData data;
        // With EUR at 2.0, the 10 EUR income counts as 20 in the figures. JPY has no rate, and the
        // tests expect its 10 to count as 10.
        data.fxRates[QStringLiteral("EUR")] = 2.0;
        data.transactions = {
            tx(TxType::Income, 100, utc(2026, 3, 10, 9)),
            tx(TxType::Expense, 30, utc(2026, 3, 10, 18)),
            tx(TxType::Expense, 45, utc(2026, 3, 12)),
            tx(TxType::Transfer, 50, utc(2026, 3, 14)),
            tx(TxType::Expense, 500, utc(2026, 2, 27)),
            tx(TxType::Income, 10, utc(2026, 3, 16), QStringLiteral("Abroad"), QStringLiteral("EUR")),
            tx(TxType::Income, 10, utc(2026, 3, 16), QStringLiteral("Yen"), QStringLiteral("JPY")),
        };
        // i % 2 is 0 for even i, so rows 0, 2 and 4 are expenses and 1, 3 and 5 incomes. That
        // gives three of each and a net of 0 on 20 March.
        for (int i = 0; i < 6; ++i)
            data.transactions.append(
                tx(i % 2 ? TxType::Income : TxType::Expense, 1, utc(2026, 3, 20), QStringLiteral("P%1").arg(i)));
        // setData replaces the whole document, not just the transactions.
        store->setData(data);
    }

    // Linear scan of the grid; it returns nullptr for a day the grid does not show.
    static DayCell* cellFor(CalendarPage& view, const QDate& day)
    {
        for (DayCell* cell : view.findChildren<DayCell*>())
            if (cell->day() == day)
                return cell;
        return nullptr;
    }

    static DayDetail* detailOf(CalendarPage& view) { return test::child<DayDetail>(view, "dayDetail"); }

    static QString monthTitle(CalendarPage& view) { return test::child<QLabel>(view, "calendarMonthTitle")->text(); }

    // The figure a box of the month shows.
    static QString statValue(CalendarPage& view, const char* name)
    {
        // Each MiniStat shows its figure in a FitLabel child named "miniStatValue".
        return test::child<FitLabel>(test::child<MiniStat>(view, name), "miniStatValue")->text();
    }

    // The text of one line of the day panel, empty while it is hidden.
    static QString panelText(CalendarPage& view, const char* name)
    {
        const QLabel* label = test::child<QLabel>(detailOf(view), name);
        return label->isHidden() ? QString() : label->text();
    }

    static bool panelShowsHint(CalendarPage& view)
    {
        return !test::child<QLabel>(detailOf(view), "dayDetailHint")->isHidden();
    }

    static bool panelNetIsNegative(CalendarPage& view)
    {
        // Negativity is read from the colour: true only when the net label's WindowText is
        // Theme::red().
        return test::child<QLabel>(detailOf(view), "dayDetailNet")->palette().color(QPalette::WindowText) ==
               Theme::red();
    }

    // Ids of the transactions the day panel lists, top to bottom.
    static QList<QUuid> panelIds(CalendarPage& view)
    {
        const auto* list = test::child<QListWidget>(detailOf(view), "dayDetailList");
        QList<QUuid> ids;
        for (int row = 0; row < list->count(); ++row)
            ids.append(list->item(row)->data(Qt::UserRole).toUuid());
        return ids;
    }
};

TEST_F(CalendarPageTest, OpensOnTodaysMonthWithItsFiguresAndNothingSelected)
{
    CalendarPage view(*store, figures);
    EXPECT_EQ(monthTitle(view), "March 2026");
    // 42 cells make six weeks of seven days. Because March starts on a Sunday, cell 0 is 1 March
    // and cell 41 is 31 + 11 days later, 11 April.
    EXPECT_EQ(view.findChildren<DayCell*>().size(), 42);
    EXPECT_EQ(test::child<DayCell>(view, "dayCell0")->day(), QDate(2026, 3, 1)); // March 2026 starts on a Sunday
    EXPECT_EQ(test::child<DayCell>(view, "dayCell41")->day(), QDate(2026, 4, 11));
    // Income 100 + 20 (EUR at 2) + 10 (JPY, no rate) + 3; expenses 30 + 45 + 3; the transfer in neither.
    EXPECT_EQ(statValue(view, "calendarIn"), "$133.00");
    EXPECT_EQ(statValue(view, "calendarOut"), "$78.00");
    // Net 133 − 78 = 55, which is positive, hence the green colour checked below.
    EXPECT_EQ(statValue(view, "calendarNet"), "$55.00");
    EXPECT_EQ(test::child<MiniStat>(view, "calendarIn")->valueColor(), Theme::green());
    EXPECT_EQ(test::child<MiniStat>(view, "calendarOut")->valueColor(), Theme::red());
    EXPECT_EQ(test::child<MiniStat>(view, "calendarNet")->valueColor(), Theme::green());
    for (DayCell* cell : view.findChildren<DayCell*>())
        EXPECT_FALSE(cell->isSelectedDay()) << cell->day().toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(cellFor(view, QDate(2026, 3, 5))->isToday());
    // The panel shows today, which is empty.
    EXPECT_TRUE(panelShowsHint(view));
    EXPECT_EQ(panelText(view, "dayDetailHint"), "Nothing on this day.\nClick + to add a transaction.");
    EXPECT_EQ(panelText(view, "dayDetailDate"), QLocale().toString(QDate(2026, 3, 5), QLocale::LongFormat));
}

// A cell shows the absolute net and a separate sign flag. 12 March shows "$45.00" flagged
// negative, and the 14 March transfer shows "$50.00" with one dot. 16 March shows 20 + 10 = 30. 20
// March has six transactions but only four dots, the first four in ledger order.
TEST_F(CalendarPageTest, CellsShowTheAbsoluteNetColouredBySignAndUpToFourDots)
{
    CalendarPage view(*store, figures);
    const struct
    {
        QDate day;
        QString net;
        bool negative;
        int dots;
    } cases[] = {
        {{2026, 3, 10}, "$70.00", false, 2}, {{2026, 3, 12}, "$45.00", true, 1}, {{2026, 3, 14}, "$50.00", false, 1},
        {{2026, 3, 16}, "$30.00", false, 2}, {{2026, 3, 20}, "$0.00", false, 4}, {{2026, 3, 11}, "", false, 0},
    };
    for (const auto& c : cases) {
        DayCell* cell = cellFor(view, c.day);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->netText(), c.net) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(cell->netIsNegative(), c.negative) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(cell->figures().dots.size(), c.dots) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(cell->inMonth());
    }
    EXPECT_EQ(cellFor(view, QDate(2026, 3, 20))->figures().dots,
              (QList<TxType>{TxType::Expense, TxType::Income, TxType::Expense, TxType::Income}));
    EXPECT_FALSE(cellFor(view, QDate(2026, 4, 1))->inMonth());
    EXPECT_TRUE(cellFor(view, QDate(2026, 3, 10))->accessibleName().contains("$70.00"));
}

// Unlike the cell, the panel keeps the minus sign ("Net: -$45.00"). It lists every transaction of
// the day, so 20 March has six rows where its cell has four dots.
TEST_F(CalendarPageTest, ClickingACellSelectsItsMidnightAndThePanelShowsItsNet)
{
    CalendarPage view(*store, figures);
    const struct
    {
        QDate day;
        QString net;
        bool negative;
        int rows;
    } cases[] = {
        {{2026, 3, 10}, "Net: $70.00", false, 2},
        {{2026, 3, 12}, "Net: -$45.00", true, 1},
        {{2026, 3, 14}, "Net: $50.00", false, 1},
        {{2026, 3, 20}, "Net: $0.00", false, 6},
    };
    for (const auto& c : cases) {
        cellFor(view, c.day)->click();
        EXPECT_EQ(panelText(view, "dayDetailDate"), QLocale().toString(c.day, QLocale::LongFormat));
        EXPECT_TRUE(cellFor(view, c.day)->isSelectedDay());
        EXPECT_EQ(panelText(view, "dayDetailNet"), c.net);
        EXPECT_EQ(panelNetIsNegative(view), c.negative);
        EXPECT_EQ(panelIds(view).size(), c.rows);
        EXPECT_FALSE(panelShowsHint(view));
    }
}

TEST_F(CalendarPageTest, ChangingMonthKeepsTheSelectionAndItsHighlightFollowsTheCell)
{
    CalendarPage view(*store, figures);
    // 2 April is one of the trailing days in March's grid, so choosing it leaves the month
    // unchanged.
    cellFor(view, QDate(2026, 4, 2))->click(); // a following day: the shown month stays
    EXPECT_EQ(monthTitle(view), "March 2026");
    view.shift(1);
    EXPECT_EQ(monthTitle(view), "April 2026");
    EXPECT_TRUE(cellFor(view, QDate(2026, 4, 2))->isSelectedDay());
    // From April, shift(-2) goes back two months to February. The panel still shows 2 April, so
    // the selection survives month changes. February's only row is the 500 expense.
    view.shift(-2);
    EXPECT_EQ(monthTitle(view), "February 2026");
    EXPECT_EQ(panelText(view, "dayDetailDate"), QLocale().toString(QDate(2026, 4, 2), QLocale::LongFormat));
    // February's expenses exceed its income: a red net with a leading minus.
    EXPECT_EQ(statValue(view, "calendarNet"), "-$500.00");
    EXPECT_EQ(test::child<MiniStat>(view, "calendarNet")->valueColor(), Theme::red());
    view.shift(-1);
    // January has no transactions, so every box reads $0.00, and a zero net is drawn green, not
    // red.
    EXPECT_EQ(monthTitle(view), "January 2026");
    for (MiniStat* stat : {test::child<MiniStat>(view, "calendarIn"), test::child<MiniStat>(view, "calendarOut"),
                           test::child<MiniStat>(view, "calendarNet")})
        EXPECT_EQ(test::child<FitLabel>(stat, "miniStatValue")->text(), "$0.00");
    EXPECT_EQ(test::child<MiniStat>(view, "calendarNet")->valueColor(), Theme::green());

    // Unlike opening the page, the Today button selects 5 March, so its cell is highlighted.
    test::child<QPushButton>(view, "calendarToday")->click();
    EXPECT_EQ(monthTitle(view), "March 2026");
    EXPECT_EQ(panelText(view, "dayDetailDate"),
              QLocale().toString(dates::localDate(Clock::now()), QLocale::LongFormat));
    EXPECT_TRUE(cellFor(view, QDate(2026, 3, 5))->isSelectedDay());
    test::child<QToolButton>(view, "calendarNext")->click();
    EXPECT_EQ(monthTitle(view), "April 2026");
    test::child<QToolButton>(view, "calendarPrevious")->click();
    EXPECT_EQ(monthTitle(view), "March 2026");
}

TEST_F(CalendarPageTest, TheAddSheetStartsOnThePanelsDayInTheBaseCurrency)
{
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.baseCurrency = QStringLiteral("EUR"); });
    struct Opened
    {
        Transaction tx;
        bool isNew = false;
    };
    QList<Opened> opened;
    // The factory records each request's transaction and new flag and returns a plain dialog
    // parented to the request's parent.
    PageRegistry::registerSheet(SheetKind::TransactionEditor, [&opened](const SheetRequest& request) -> QDialog* {
        opened.append({request.transaction, request.isNew});
        return new QDialog(request.parent);
    });
    CalendarPage view(*store, figures);
    test::child<QToolButton>(view, "dayDetailAdd")->click(); // nothing chosen: now
    cellFor(view, QDate(2026, 3, 12))->click();
    test::child<QToolButton>(view, "dayDetailAdd")->click(); // a clicked cell: its midnight
    // goToToday selects today like the Today button, so the third add follows the "Today" rule in
    // the comment on the next click.
    view.goToToday();
    test::child<QToolButton>(view, "dayDetailAdd")->click(); // "Today": the moment it was clicked
    // Clears the factory before the test ends, because the lambda captures opened by reference and
    // later add clicks would otherwise reach it.
    PageRegistry::registerSheet(SheetKind::TransactionEditor, {});

    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].tx.date, Clock::now());
    // The clicked cell gives local midnight of 12 March, compared in local time, not Clock::now().
    EXPECT_EQ(opened[1].tx.date.toLocalTime(), QDateTime(QDate(2026, 3, 12), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(opened[2].tx.date, Clock::now());
    for (const Opened& o : opened) {
        EXPECT_TRUE(o.isNew);
        EXPECT_EQ(o.tx.currency, "EUR");
        EXPECT_EQ(o.tx.category, "Other");
        EXPECT_EQ(o.tx.type, TxType::Expense);
        EXPECT_EQ(o.tx.amount, 0);
        EXPECT_TRUE(o.tx.payee.isEmpty());
        EXPECT_FALSE(o.tx.accountID);
    }
}

TEST_F(CalendarPageTest, DeleteFromARowsMenuRemovesOnlyThatTransactionAndRedraws)
{
    CalendarPage view(*store, figures);
    cellFor(view, QDate(2026, 3, 10))->click();
    const QList<QUuid> before = panelIds(view);
    ASSERT_EQ(before.size(), 2);
    // The caller owns the returned menu. Row 1 on 10 March is the 30 expense, the second id in the
    // panel.
    std::unique_ptr<QMenu> menu(detailOf(view)->contextMenuForRow(1));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), "Delete");
    menu->actions().front()->trigger();

    // After the delete, the day's net is 100 − 0 = 100, and the month's Out falls from 78 to 48.
    EXPECT_EQ(panelIds(view), QList<QUuid>{before.front()});
    EXPECT_EQ(panelText(view, "dayDetailNet"), "Net: $100.00");
    EXPECT_EQ(cellFor(view, QDate(2026, 3, 10))->netText(), "$100.00");
    EXPECT_EQ(statValue(view, "calendarOut"), "$48.00");
    for (const Transaction& t : store->data().transactions)
        EXPECT_NE(t.id, before[1]);
    // Row 5 is past the one remaining row, so no menu is built.
    EXPECT_EQ(detailOf(view)->contextMenuForRow(5), nullptr);
}

TEST_F(CalendarPageTest, AMenuTriggeredAfterThePageIsGoneStillDeletesWithoutACrash)
{
    QAction* remove = nullptr;
    QUuid id;
    std::unique_ptr<QMenu> menu;
    {
        auto view = std::make_unique<CalendarPage>(*store, figures);
        cellFor(*view, QDate(2026, 3, 12))->click();
        id = panelIds(*view).front();
        menu.reset(detailOf(*view)->contextMenuForRow(0));
        // Detaching the menu from the page lets it and its action outlive the page destroyed at
        // the end of this block. Triggering the action must then still remove the transaction from
        // the store.
        menu->setParent(nullptr);
        remove = menu->actions().front();
    }
    remove->trigger();
    for (const Transaction& t : store->data().transactions)
        EXPECT_NE(t.id, id);
}

TEST_F(CalendarPageTest, ThePanelListsTheDayAsTheLedgersFullRowsReadAlike)
{
    Account checking;
    checking.name = QStringLiteral("Checking");
    // An empty payee, a category and a wallet give the row its no-payee wording. The EUR amount at
    // rate 2 gives the "≈ $24.00" in the description.
    Transaction film = tx(TxType::Expense, 12, utc(2026, 3, 10, 20), QString(), QStringLiteral("EUR"));
    film.category = QStringLiteral("Entertainment");
    film.accountID = checking.id;
    film.tags = {QStringLiteral("fun"), QStringLiteral("q1")};
    film.companions = {QStringLiteral("Mara")};
    film.cleared = false;
    store->edit(DocumentChange::Transactions | DocumentChange::Accounts, [&](AppData& d) {
        d.accounts = {checking};
        d.transactions.append(film);
    });

    CalendarPage view(*store, figures);
    view.resize(1000, 640);
    cellFor(view, QDate(2026, 3, 10))->click();
    QListWidget* list = test::child<QListWidget>(view, "dayDetailList");
    // The list has the two seeded 10 March rows at 09:00 and 18:00, then the 20:00 film.
    ASSERT_EQ(list->count(), 3);
    // The rows are drawn by the kit's full transaction row, not as lines of text.
    EXPECT_NE(qobject_cast<TransactionListDelegate*>(list->itemDelegate()), nullptr);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->item(i)->text().isEmpty()) << i;

    // A screen reader hears each row as the ledger says it.
    QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(listInterface, nullptr);
    ASSERT_EQ(listInterface->childCount(), 3);
    // The expected order matches the list: ledger rows 0 and 1 (the 10 March income and expense),
    // then the film.
    const QList<Transaction> day = {store->data().transactions.at(0), store->data().transactions.at(1), film};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* row = listInterface->child(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name), TransactionRowPainter::accessibleText(*store, day.at(i))) << i;
    }
    // Without a payee the row names its category once, then its wallet, never the category twice.
    const QString filmText = listInterface->child(2)->text(QAccessible::Name);
    EXPECT_EQ(filmText, QStringLiteral("Entertainment, \u2212\u20ac12.00, Checking, Tuesday, Mar 10, "
                                       "Pending \u2014 not reconciled"));
    EXPECT_EQ(listInterface->child(2)->text(QAccessible::Description),
              QStringLiteral("Tags #fun #q1, With Mara, EUR \u2248 $24.00"));
}

// Rows of `cell`'s picture below its day number that hold the day's net drawn in `ink` (its text's
// cores, not the dots, which are lighter), counted as separate bands of lines.
int netBands(DayCell* cell, const QColor& ink)
{
    const QImage picture = cell->grab().toImage();
    // Scanning starts below the day number: one line of the cell's font plus 8 pixels.
    const int numberBottom = cell->fontMetrics().height() + 8;
    int bands = 0;
    bool inBand = false;
    for (int y = numberBottom; y < picture.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < picture.width() && !inked; ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A pixel counts as ink when each channel is within 24 of the target colour. Dots
            // drawn in a lighter shade fall outside this range.
            inked = std::abs(c.red() - ink.red()) < 24 && std::abs(c.green() - ink.green()) < 24 &&
                    std::abs(c.blue() - ink.blue()) < 24;
        }
        // Only a step from an un-inked row to an inked one starts a band. Text wrapped onto two
        // lines, with blank rows between them, therefore counts 2.
        if (inked && !inBand)
            ++bands;
        inBand = inked;
    }
    return bands;
}

} // namespace

// Nine- and ten-digit days and month totals in the place the page has in a window of 1000 × 640 and
// of 1440 × 900: every day figure is drawn on one line, in a type no smaller than 70 % of its size,
// whole where that fits and else ending in "…" (a screen reader hears it whole), and In, Out and Net
// show every digit in their boxes.
TEST_F(CalendarPageTest, ADaysNetStaysOnOneLineShrinkingThenEndingInAnEllipsis)
{
    store->edit(DocumentChange::Transactions | DocumentChange::Settings, [](AppData& d) {
        d.settings.baseCurrency = QStringLiteral("USD");
        // The amounts run from ten digits (1,145,679,005.39) down to 20.5, each on its own day in
        // March, so net widths vary widely.
        d.transactions = {tx(TxType::Expense, 1145679005.39, utc(2026, 3, 4)),
                          tx(TxType::Income, 7012345.65, utc(2026, 3, 8)),
                          tx(TxType::Expense, 987654321.99, utc(2026, 3, 6)),
                          tx(TxType::Expense, 641975.31, utc(2026, 3, 11)), tx(TxType::Expense, 20.5, utc(2026, 3, 2))};
    });
    CalendarPage view(*store, figures);
    // The full net size is Theme::font at 9 × 4 / 3 = 12. The checks below use 70 % of its pixel
    // size, rounded, as the smallest size allowed.
    const QFont full = Theme::font(9 * 4.0 / 3.0, QFont::DemiBold);
    // These are the page's areas inside windows of 1000 × 640 and 1440 × 900.
    for (const QSize place : {QSize(786, 590), QSize(1226, 850)}) {
        view.resize(place);
        view.show();
        QApplication::processEvents();
        for (const QDate day :
             {QDate(2026, 3, 4), QDate(2026, 3, 8), QDate(2026, 3, 6), QDate(2026, 3, 11), QDate(2026, 3, 2)}) {
            SCOPED_TRACE(std::to_string(place.width()) + " " + day.toString(Qt::ISODate).toStdString());
            DayCell* cell = cellFor(view, day);
            ASSERT_NE(cell, nullptr);
            const QString shown = cell->shownNet();
            EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
            // The shown text's advance in the cell's net font must fit the room the cell reports.
            EXPECT_LE(QFontMetricsF(cell->netFont()).horizontalAdvance(shown), cell->netRoom());
            EXPECT_GE(cell->netFont().pixelSize(), qRound(full.pixelSize() * 0.7));
            // Holds when either the font has shrunk or the text is whole. Full-size type with cut
            // text fails it.
            const bool fitsShrunk = cell->netFont().pixelSize() < full.pixelSize() || shown == cell->netText();
            if (shown != cell->netText()) {
                // Cut only at the smallest type, and then at its end.
                EXPECT_EQ(cell->netFont().pixelSize(), qRound(full.pixelSize() * 0.7));
                ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << qPrintable(shown);
                // chopped(1) drops the ellipsis, and what is left must be a prefix of the full
                // net.
                EXPECT_TRUE(cell->netText().startsWith(shown.chopped(1))) << qPrintable(shown);
            }
            EXPECT_TRUE(fitsShrunk);
            EXPECT_TRUE(cell->accessibleName().endsWith(cell->netText())) << qPrintable(cell->accessibleName());
            // Exactly one band in the net's sign colour means the figure is drawn on a single
            // line.
            EXPECT_EQ(netBands(cell, cell->netIsNegative() ? Theme::red() : Theme::green()), 1);
        }
        for (const char* name : {"calendarIn", "calendarOut", "calendarNet"}) {
            auto* value = test::child<FitLabel>(test::child<MiniStat>(view, name), "miniStatValue");
            EXPECT_EQ(value->shownText(), value->text()) << place.width() << " " << name;
            // The right edge of each box's value, mapped into the page, must not pass the page's
            // width.
            EXPECT_LE(value->mapTo(&view, QPoint(value->width(), 0)).x(), view.width()) << name;
        }
    }
    // At 1000 × 640 the day of $641,975.31, which broke after "$641," onto a second line, keeps its
    // thousands on its one line.
    view.resize(786, 590);
    // processEvents lets the resize lay out the cells again before their text is read.
    QApplication::processEvents();
    DayCell* day = cellFor(view, QDate(2026, 3, 11));
    EXPECT_TRUE(day->shownNet().startsWith(QStringLiteral("$641,9"))) << qPrintable(day->shownNet());
    EXPECT_EQ(netBands(day, Theme::red()), 1);
}
