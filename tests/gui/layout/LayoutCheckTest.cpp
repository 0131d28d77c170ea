#include "LayoutCheck.h"
#include "CurrentPage.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/Section.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/LayoutTabOrder.h"
#include "gui/widgets/SheetDialog.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace kv;
using kv::test::LayoutFinding;

namespace {

// Faults this check finds that belong to work in progress elsewhere, each named by the widget it
// concerns. A finding listed here is printed but does not fail the run; empty the table as the
// faults are mended.
struct KnownGap
{
    const char* kind;
    const char* widgetPathPart;
    const char* why;
};
const KnownGap kKnownGaps[] = {
    {nullptr, nullptr, nullptr}, // none known
};

const KnownGap* knownGap(const LayoutFinding& finding)
{
    for (const KnownGap& gap : kKnownGaps) {
        if (gap.kind == nullptr)
            continue;
        if (finding.kind == QLatin1String(gap.kind) && finding.widget.contains(QLatin1String(gap.widgetPathPart)))
            return &gap;
    }
    return nullptr;
}

const QDateTime kNow(QDate(2026, 3, 18), QTime(10, 30), Qt::UTC);

QString longName(const QString& head)
{
    return head + QStringLiteral(" Cooperative Savings and Credit Society Premier Account");
}

// A Nairobi user with wallets and debts in several currencies, nine-digit totals and long names:
// the document that pushes every row and tile to its limits.
AppData richDocument()
{
    AppData d;
    d.settings.baseCurrency = QStringLiteral("KES");
    d.settings.currencySymbol = QStringLiteral("KSh");
    d.settings.userName = QStringLiteral("Wanjiku Achieng-Odhiambo");
    d.fxRates = {{QStringLiteral("USD"), 0.0077},
                 {QStringLiteral("EUR"), 0.0071},
                 {QStringLiteral("NGN"), 11.9},
                 {QStringLiteral("JPY"), 1.16},
                 {QStringLiteral("GBP"), 0.0061}};
    const QList<std::pair<AccountType, QString>> wallets = {
        {AccountType::Checking, QStringLiteral("KES")},    {AccountType::Savings, QStringLiteral("KES")},
        {AccountType::CreditCard, QStringLiteral("USD")},  {AccountType::Cash, QStringLiteral("NGN")},
        {AccountType::MobileMoney, QStringLiteral("KES")}, {AccountType::Investment, QStringLiteral("JPY")},
    };
    int n = 0;
    for (const auto& [type, currency] : wallets) {
        Account a;
        a.name = longName(QStringLiteral("Wallet %1").arg(++n));
        a.type = type;
        a.currency = currency;
        a.openingBalance = type == AccountType::CreditCard ? -987654321.55 : 987654321.55 + n;
        a.creditLimit = type == AccountType::CreditCard ? 999999999 : 0;
        a.note = QStringLiteral("Opened in Westlands branch; statements arrive by post every quarter");
        d.accounts.append(a);
    }
    const QStringList categories = {QStringLiteral("Groceries"),     QStringLiteral("Transport"),
                                    QStringLiteral("Entertainment"), QStringLiteral("Bills"),
                                    QStringLiteral("Dining"),        QStringLiteral("Health")};
    for (int i = 0; i < 40; ++i) {
        Transaction tx;
        tx.date = kNow.addDays(-2LL * i);
        tx.payee = QStringLiteral("Naivas Supermarket Westgate Mall Branch Number %1").arg(i);
        tx.category = categories[i % categories.size()];
        tx.amount = 123456789.25 + i;
        tx.currency = i % 3 == 0 ? QStringLiteral("USD") : QStringLiteral("KES");
        tx.type = i % 5 == 0 ? TxType::Income : TxType::Expense;
        if (tx.type == TxType::Income)
            tx.category = QStringLiteral("Salary");
        tx.accountID = d.accounts[i % d.accounts.size()].id;
        tx.tags = {QStringLiteral("family-holiday-2026"), QStringLiteral("reimbursable")};
        tx.note = QStringLiteral("Shared with the household; half to be paid back at the end of the month");
        tx.cleared = i % 2 == 0;
        d.transactions.append(tx);
    }
    for (const QString& category : categories) {
        Budget b;
        b.category = category;
        b.monthlyLimit = 250000000;
        b.note = QStringLiteral("Keep this under control until the school fees for the second term are paid");
        d.budgets.append(b);
    }
    for (int i = 0; i < 4; ++i) {
        RecurringRule r;
        r.name = QStringLiteral("Kenya Power and Lighting Company prepaid tokens %1").arg(i);
        r.amount = 123456789;
        r.nextDate = kNow.addDays(3 + i);
        d.recurring.append(r);
        SavingsGoal g;
        g.name = QStringLiteral("Deposit for a three-bedroom maisonette in Kileleshwa %1").arg(i);
        g.target = 987654321;
        g.saved = 123456789;
        g.currency = i % 2 ? QStringLiteral("KES") : QStringLiteral("NGN");
        g.targetDate = kNow.addMonths(14);
        d.goals.append(g);
        WishlistItem w;
        w.name = QStringLiteral("Professional espresso machine with double boiler and grinder %1").arg(i);
        w.price = 987654321;
        w.saved = 12345678;
        w.currency = QStringLiteral("JPY");
        w.note = QStringLiteral("Only when it is on sale at the end of the year");
        d.wishlist.append(w);
        Debt debt;
        debt.counterparty = QStringLiteral("Kenya Commercial Bank Group Limited %1").arg(i);
        debt.title = QStringLiteral("Car loan for the family Toyota Land Cruiser Prado %1").arg(i);
        debt.kind = i % 2 ? DebtKind::OwedToMe : DebtKind::IOwe;
        debt.principal = 987654321;
        debt.currency = i % 2 ? QStringLiteral("NGN") : QStringLiteral("KES");
        debt.dueDate = kNow.addMonths(6);
        debt.interestNote = QStringLiteral("13.5% a year, reducing balance");
        DebtPayment payment;
        payment.date = kNow.addDays(-10);
        payment.amount = 123456789;
        payment.note = QStringLiteral("First instalment paid through M-Pesa from the family account");
        debt.payments.append(payment);
        d.debts.append(debt);
        Holding h;
        h.name = QStringLiteral("Safaricom Public Limited Company Ordinary Shares %1").arg(i);
        h.symbol = QStringLiteral("SCOM%1").arg(i);
        h.kind = i % 2 ? HoldingKind::Crypto : HoldingKind::Stock;
        h.quantity = 1234567;
        h.costBasis = 987654321;
        h.currentPrice = 812.5;
        h.currency = QStringLiteral("KES");
        d.holdings.append(h);
    }
    for (int i = 0; i < 12; ++i) {
        Contact c;
        c.name = QStringLiteral("Bartholomew Kiprono Oduya-Wambugu %1").arg(i);
        c.email = QStringLiteral("bartholomew.kiprono.oduya.wambugu.%1@example.co.ke").arg(i);
        c.phone = QStringLiteral("+254 712 345 %1").arg(100 + i);
        d.contacts.append(c);
    }
    return d;
}

struct Scenario
{
    const char* document;
    QSize window;
};

// Names the scenario in test names and failures (the default prints the bytes, a pointer among them).
void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.document << ' ' << scenario.window.width() << 'x' << scenario.window.height();
}

std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info)
{
    return std::string(info.param.document) + "_" + std::to_string(info.param.window.width()) + "x" +
           std::to_string(info.param.window.height());
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

QDialog* openSheet()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The page's own buttons that open a sheet without reaching a network or a file panel: the way a
// user opens its editors and tools.
QList<QPushButton*> sheetButtons(QWidget* page)
{
    static const QStringList kTools = {QStringLiteral("Transfer"), QStringLiteral("Edit exchange rates…"),
                                       QStringLiteral("Manage categories && subcategories"),
                                       QStringLiteral("Auto-categorization rules"), QStringLiteral("Merchant logos")};
    QList<QPushButton*> buttons;
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        const QString text = button->text();
        if (button->isVisibleTo(page) && button->isEnabled() && !button->menu() &&
            (text.startsWith(QLatin1String("Add")) || text.startsWith(QLatin1String("New")) || kTools.contains(text)))
            buttons.append(button);
    }
    return buttons;
}

QString fileName(QString name)
{
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return name.toLower();
}

// The application as it starts: its theme, an English locale, every page registered, "now" pinned.
template <typename Base>
class EveryPage : public Base
{
protected:
    static void SetUpTestSuite()
    {
        Theme::applyToApplication(*qApp);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        registerAllPages();
    }
    static void TearDownTestSuite() { PageRegistry::clearForTesting(); }
    void SetUp() override
    {
        Clock::setSourceForTesting([] { return kNow; });
    }
    void TearDown() override { Clock::setSourceForTesting({}); }
};

class LayoutCheck : public EveryPage<::testing::TestWithParam<Scenario>>
{
};

class SheetFocus : public EveryPage<::testing::Test>
{
};

} // namespace

TEST_P(LayoutCheck, NothingIsCutOffWiderThanItsPlaceOrDrawnOverAnother)
{
    const Scenario scenario = GetParam();
    const bool rich = QLatin1String(scenario.document) == QLatin1String("rich");
    const QString shots = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    const QString prefix = QStringLiteral("%1-%2x%3-")
                               .arg(QLatin1String(scenario.document))
                               .arg(scenario.window.width())
                               .arg(scenario.window.height());

    test::TempStore store;
    LedgerFigures figures{*store};
    if (rich)
        store->setData(richDocument());
    MainWindow window(*store, figures, {});
    window.resize(scenario.window);
    window.show();
    settle();

    QStringList failures;
    QStringList known;
    auto record = [&](const QString& where, const QList<LayoutFinding>& findings) {
        for (const LayoutFinding& finding : findings) {
            const QString line = where + QStringLiteral(": ") + finding.toString();
            if (const KnownGap* gap = knownGap(finding))
                known << line + QStringLiteral(" [") + QLatin1String(gap->why) + QLatin1Char(']');
            else
                failures << line;
        }
    };

    std::optional<std::pair<QString, QPoint>> firstTitle;
    for (const Section section : sections::all()) {
        window.select(section);
        settle();
        QWidget* page = test::currentPage(window);
        ASSERT_NE(page, nullptr) << qPrintable(sections::title(section));
        const QString where = sections::title(section);
        if (window.width() != scenario.window.width())
            failures << where + QStringLiteral(": the window grew to %1 px wide").arg(window.width());

        // Every page's title sits where every other page's does.
        const QLabel* title = page->findChild<QLabel*>(QStringLiteral("pageTitle"));
        if (!title) {
            failures << where + QStringLiteral(": no page title");
        } else {
            const QPoint at = title->mapTo(page, QPoint(0, 0));
            if (!firstTitle)
                firstTitle = std::pair{where, at};
            else if (at != firstTitle->second)
                failures << QStringLiteral("%1: the title is at (%2, %3), on %4 at (%5, %6)")
                                .arg(where)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(firstTitle->first)
                                .arg(firstTitle->second.x())
                                .arg(firstTitle->second.y());
        }
        record(where, test::checkLayout(page));
        if (!shots.isEmpty())
            window.grab().save(shots + QLatin1Char('/') + prefix + fileName(where) + QStringLiteral(".png"));

        for (QPushButton* add : sheetButtons(page)) {
            const QString sheetWhere = where + QStringLiteral(" › ") + QString(add->text()).remove(QLatin1Char('&'));
            QTest::mouseClick(add, Qt::LeftButton);
            settle();
            QDialog* sheet = openSheet();
            if (!sheet)
                continue;
            record(sheetWhere, test::checkLayout(sheet));
            if (!shots.isEmpty())
                sheet->grab().save(shots + QLatin1Char('/') + prefix + fileName(sheetWhere) + QStringLiteral(".png"));
            sheet->reject();
            settle();
        }
    }
    for (const QString& line : known)
        std::cout << "known gap: " << qPrintable(line) << '\n';
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " findings:\n"
                                    << qPrintable(failures.join(QLatin1Char('\n')));
}

// A control that takes typing or a choice.
bool isField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

// Every sheet a page's buttons open starts with the keyboard in its form, never on Cancel or the
// primary action, so a keyboard or screen-reader user types at once.
TEST_F(SheetFocus, EverySheetOpensWithTheKeyboardInItsForm)
{
    test::TempStore store;
    LedgerFigures figures{*store};
    store->setData(richDocument());
    MainWindow window(*store, figures, {});
    window.resize(1000, 640);
    window.show();
    settle();

    QStringList failures;
    int sheets = 0;
    for (const Section section : sections::all()) {
        window.select(section);
        settle();
        QWidget* page = test::currentPage(window);
        ASSERT_NE(page, nullptr) << qPrintable(sections::title(section));
        for (QPushButton* add : sheetButtons(page)) {
            const QString where =
                sections::title(section) + QStringLiteral(" › ") + QString(add->text()).remove(QLatin1Char('&'));
            QTest::mouseClick(add, Qt::LeftButton);
            settle();
            auto* sheet = qobject_cast<SheetDialog*>(openSheet());
            if (!sheet)
                continue;
            ++sheets;
            // Where the body has a field to type into or choose from, the keyboard starts on one.
            QWidget* focus = sheet->focusWidget();
            const QList<QWidget*> controls = LayoutTabOrder::controls(sheet->body());
            const bool hasField = std::any_of(controls.cbegin(), controls.cend(), [&](QWidget* control) {
                return isField(control) && control->isVisibleTo(sheet);
            });
            const bool inForm = focus && sheet->body()->isAncestorOf(focus) && (!hasField || isField(focus));
            if (!controls.isEmpty() && !inForm)
                failures << where + QStringLiteral(": the keyboard starts on ") +
                                (focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char('#') +
                                             focus->objectName()
                                       : QStringLiteral("nothing"));
            sheet->reject();
            settle();
        }
    }
    EXPECT_GT(sheets, 10);
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Documents, LayoutCheck,
                         ::testing::Values(Scenario{"rich", QSize(1000, 640)}, Scenario{"rich", QSize(1440, 900)},
                                           Scenario{"empty", QSize(1000, 640)}, Scenario{"empty", QSize(1440, 900)}),
                         scenarioName);

// A tile in a row of four beside the sidebar has room for one line of title: a long title ends in
// "…" on that line instead of breaking onto a second one.
TEST(StatTileTitle, StaysOnOneLineInANarrowTile)
{
    Theme::applyToApplication(*qApp);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    QList<StatTile*> tiles;
    for (const char* title : {"Income this month", "Spent this month", "Net this month", "Saved this month"}) {
        auto* tile = new StatTile(QString::fromLatin1(title), QStringLiteral("KSh123,456,789.00"),
                                  QStringLiteral("banknote"), Theme::brand(), std::nullopt, std::nullopt, &row);
        layout->addWidget(tile);
        tiles.append(tile);
    }
    row.resize(560, 160);
    row.show();
    settle();
    for (StatTile* tile : tiles) {
        const auto* title = tile->findChild<QLabel*>(QStringLiteral("tileTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_FALSE(title->wordWrap()) << qPrintable(title->text());
        EXPECT_TRUE(test::checkLayout(tile).isEmpty()) << qPrintable(title->text());
    }
}
