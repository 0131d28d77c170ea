#include "LayoutCheck.h"
#include "CurrentPage.h"
#include "MenuDriving.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/Section.h"
#include "core/store/StoredFiles.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/LayoutTabOrder.h"
#include "gui/widgets/SheetDialog.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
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

// The longest a user realistically types into a field: a person's full name, and a name for a
// wallet, goal, wish, debt, holding, contact or category that fills a whole line of a form.
constexpr qsizetype kUserNameLength = 40;
constexpr qsizetype kNameLength = 70;

// `text` cut to exactly `length` characters with ` <index>` at its end when an index is given, as
// a user numbers similar records; a cut that ends on a space ends on a full stop instead.
QString named(const QString& text, qsizetype length, int index = -1)
{
    const QString suffix = index < 0 ? QString() : QStringLiteral(" %1").arg(index);
    if (text.size() + suffix.size() < length)
        ADD_FAILURE() << "too short for " << length << " characters: " << qPrintable(text);
    QString name = text.left(length - suffix.size());
    if (name.endsWith(QLatin1Char(' ')))
        name.back() = QLatin1Char('.');
    return name + suffix;
}

// Nine digits before the point, the widest amount of every list.
constexpr double kNineDigits = 987654321.99;

// A Nairobi user with wallets, debts, goals and wishes in several currencies (the ones with the
// longest symbols among them), nine-digit amounts beside small ones, and every name as long as a
// user types it: the document that pushes every row, tile and form to its limits.
AppData richDocument()
{
    AppData d;
    d.settings.baseCurrency = QStringLiteral("KES");
    d.settings.currencySymbol = QStringLiteral("KSh");
    d.settings.userName = named(QStringLiteral("Wanjiku Achieng-Odhiambo Nyawira Kamau-Mwangi"), kUserNameLength);
    d.fxRates = {{QStringLiteral("USD"), 0.0077}, {QStringLiteral("EUR"), 0.0071}, {QStringLiteral("NGN"), 11.9},
                 {QStringLiteral("JPY"), 1.16},   {QStringLiteral("GBP"), 0.0061}, {QStringLiteral("MXN"), 0.13},
                 {QStringLiteral("AED"), 0.028},  {QStringLiteral("NZD"), 0.013},  {QStringLiteral("CHF"), 0.0068}};
    // The currencies whose symbols take the most room ("Mex$", "د.إ", "NZ$", "KSh", "Fr"), and the
    // picker entries that take the most ("NZD — NZ$ New Zealand Dollar").
    const QStringList currencies = {QStringLiteral("KES"), QStringLiteral("MXN"), QStringLiteral("AED"),
                                    QStringLiteral("NZD"), QStringLiteral("CHF"), QStringLiteral("EUR"),
                                    QStringLiteral("ZAR"), QStringLiteral("JPY")};
    const QList<AccountType> walletTypes = {AccountType::Checking, AccountType::Savings,     AccountType::CreditCard,
                                            AccountType::Cash,     AccountType::MobileMoney, AccountType::Investment,
                                            AccountType::Loan,     AccountType::Other};
    for (int i = 0; i < walletTypes.size(); ++i) {
        const AccountType type = walletTypes[i];
        Account a;
        a.name = named(QStringLiteral("Kenya Commercial Bank Westlands Branch Premier Savings and Current Account"),
                       kNameLength, i + 1);
        a.type = type;
        a.currency = currencies[i % currencies.size()];
        a.openingBalance = isLiability(type) ? -kNineDigits : kNineDigits - i;
        a.creditLimit = type == AccountType::CreditCard ? 999999999 : 0;
        a.note = QStringLiteral("Opened in Westlands branch; statements arrive by post every quarter");
        d.accounts.append(a);
    }

    // A category the user added, with a name as long as any other name, used by budgets and rows.
    const QString ownCategory =
        named(QStringLiteral("Household Staff Wages, School Fees and Upcountry Family Support Payments"), kNameLength);
    const QString ownSubcategory =
        named(QStringLiteral("Boarding School Fees for the Second Term at Alliance High School Kikuyu"), kNameLength);
    d.settings.customExpenseCategories = {ownCategory};
    d.settings.customIncomeCategories = {
        named(QStringLiteral("Consulting Fees from the East African Community Secretariat in Arusha, Tanzania"),
              kNameLength)};
    d.settings.subcategories[ownCategory] = {ownSubcategory};
    d.settings.subcategories[QStringLiteral("Transport")] = {
        named(QStringLiteral("Matatu Fares Between Kileleshwa and the Central Business District Daily"), kNameLength)};

    const QStringList categories = {ownCategory,
                                    QStringLiteral("Groceries"),
                                    QStringLiteral("Transport"),
                                    QStringLiteral("Entertainment"),
                                    QStringLiteral("Bills"),
                                    QStringLiteral("Dining"),
                                    QStringLiteral("Health")};
    for (int i = 0; i < 40; ++i) {
        Transaction tx;
        tx.date = kNow.addDays(-2LL * i);
        tx.payee = named(QStringLiteral("Naivas Supermarket Westgate Mall Branch on Mwanzi Road in Westlands, Nairobi"),
                         kNameLength, i);
        tx.category = categories[i % categories.size()];
        if (tx.category == ownCategory)
            tx.subcategory = ownSubcategory;
        tx.amount = i % 4 == 0 ? 12.5 + i : kNineDigits - i;
        tx.currency = currencies[i % currencies.size()];
        tx.type = i % 5 == 0 ? TxType::Income : TxType::Expense;
        if (tx.type == TxType::Income) {
            tx.category = QStringLiteral("Salary");
            tx.subcategory.clear();
        }
        tx.accountID = d.accounts[i % d.accounts.size()].id;
        tx.tags = {QStringLiteral("family-holiday-2026"), QStringLiteral("reimbursable")};
        tx.note = QStringLiteral("Shared with the household; half to be paid back at the end of the month");
        tx.cleared = i % 2 == 0;
        d.transactions.append(tx);
    }
    for (int i = 0; i < categories.size(); ++i) {
        Budget b;
        b.category = categories[i];
        if (b.category == ownCategory)
            b.subcategory = ownSubcategory;
        // Nine-digit limits beside small ones, so rows of both kinds stand side by side.
        b.monthlyLimit = i % 2 == 0 ? kNineDigits : 500;
        b.note = QStringLiteral("Keep this under control until the school fees for the second term are paid");
        d.budgets.append(b);
    }
    for (int i = 0; i < 4; ++i) {
        // The euro, whose picker entry only just fits the editors' narrow pickers, then the
        // currencies with the widest symbols.
        const QString currency =
            std::array{QStringLiteral("EUR"), QStringLiteral("MXN"), QStringLiteral("NZD"), QStringLiteral("AED")}[i];
        RecurringRule r;
        r.name = named(QStringLiteral("Kenya Power and Lighting Company Prepaid Electricity Tokens for Kileleshwa"),
                       kNameLength, i);
        r.category = i % 2 ? ownCategory : QStringLiteral("Bills");
        r.amount = i % 2 ? kNineDigits : 1500;
        r.nextDate = kNow.addDays(3 + i);
        d.recurring.append(r);
        SavingsGoal g;
        g.name = named(QStringLiteral("Deposit for a Three-Bedroom Maisonette in Kileleshwa Near the Arboretum"),
                       kNameLength, i);
        g.target = kNineDigits;
        g.saved = i % 2 ? 123456789.5 : 250;
        g.currency = currency;
        g.targetDate = kNow.addMonths(14);
        g.desc = QStringLiteral("Ten percent down payment, agreed with the developer in January");
        d.goals.append(g);
        WishlistItem w;
        w.name = named(QStringLiteral("Professional Espresso Machine with Double Boiler and Conical Burr Grinder"),
                       kNameLength, i);
        w.price = kNineDigits;
        w.saved = i % 2 ? 12345678 : 75;
        w.currency = currency;
        w.targetDate = kNow.addMonths(8);
        w.note = QStringLiteral("Only when it is on sale at the end of the year");
        w.desc = QStringLiteral("The stainless one from the showroom on Ngong Road, with the two-year warranty");
        w.url = QStringLiteral("https://example.co.ke/espresso-machines/professional-double-boiler");
        d.wishlist.append(w);
        Debt debt;
        debt.counterparty = named(
            QStringLiteral("Kenya Commercial Bank Group Limited Asset Finance Department Upper Hill"), kNameLength, i);
        debt.title = named(QStringLiteral("Car Loan for the Family Toyota Land Cruiser Prado Bought in December"),
                           kNameLength, i);
        debt.kind = i % 2 ? DebtKind::OwedToMe : DebtKind::IOwe;
        debt.principal = kNineDigits;
        debt.currency = currency;
        debt.dueDate = kNow.addMonths(6);
        debt.interestNote = QStringLiteral("13.5% a year, reducing balance");
        debt.isInstallment = i % 2 == 0;
        debt.installmentAmount = 123456789;
        DebtPayment payment;
        payment.date = kNow.addDays(-10);
        payment.amount = 123456789;
        payment.note = QStringLiteral("First instalment paid through M-Pesa from the family account");
        debt.payments.append(payment);
        d.debts.append(debt);
        Holding h;
        h.name = named(QStringLiteral("Safaricom Public Limited Company Ordinary Shares Held at the Nairobi Bourse"),
                       kNameLength, i);
        h.symbol = QStringLiteral("SCOMKE%1").arg(i);
        h.kind = i % 2 ? HoldingKind::Crypto : HoldingKind::Stock;
        h.quantity = 1234567;
        h.costBasis = kNineDigits;
        h.currentPrice = 812.5;
        h.currency = currency;
        d.holdings.append(h);
    }
    for (int i = 0; i < 30; ++i) {
        Contact c;
        c.name = named(QStringLiteral("Bartholomew Kiprono Oduya-Wambugu Ochieng Mwangi-Kariuki Njoroge Otieno"),
                       kNameLength, i);
        c.email = QStringLiteral("bartholomew.kiprono.oduya-wambugu.%1@kenya-commercial-bank-group.co.ke").arg(i);
        c.phone = QStringLiteral("+254 712 345 %1 ext. 4455").arg(100 + i);
        c.source =
            i % 3 == 0 ? QStringLiteral("google") : (i % 3 == 1 ? QStringLiteral("mac") : QStringLiteral("manual"));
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

// One way a user opens a sheet from a page or from another sheet: its name in findings and
// screenshots, and the input that opens it.
struct SheetOpener
{
    QString name;
    std::function<void()> open;
};

QList<SheetOpener> buttonOpeners(QWidget* page)
{
    QList<SheetOpener> openers;
    for (QPushButton* button : sheetButtons(page)) {
        openers.append({QString(button->text()).remove(QLatin1Char('&')), [button = QPointer<QPushButton>(button)] {
                            if (button)
                                QTest::mouseClick(button, Qt::LeftButton);
                        }});
    }
    return openers;
}

// The items of a card's or row's menu that open a sheet over what the document already holds.
const QStringList kSheetMenuItems = {QStringLiteral("Edit"), QStringLiteral("Add payment"),
                                     QStringLiteral("Payment history\u2026")};

// Right clicks the first card or row of each kind under `scope` that has a menu (the ones the Menu
// key reaches too) and chooses each item that opens a sheet: the editors of the longest names and
// amounts in the document.
QList<SheetOpener> menuOpeners(QWidget* scope)
{
    QList<SheetOpener> openers;
    QSet<const QMetaObject*> kinds;
    for (ContextMenuKeys* keys : scope->findChildren<ContextMenuKeys*>()) {
        auto* owner = qobject_cast<QWidget*>(keys->parent());
        if (!owner || !owner->isVisibleTo(scope) || kinds.contains(owner->metaObject()))
            continue;
        // Where a right click lands: a card's middle, or a list's first rows (a list may start with
        // a heading row that has no menu).
        QList<std::pair<QPointer<QWidget>, QPoint>> targets;
        if (auto* view = qobject_cast<QAbstractItemView*>(owner)) {
            for (int row = 0; view->model() && row < std::min(4, view->model()->rowCount()); ++row) {
                const QRect rect = view->visualRect(view->model()->index(row, 0));
                if (rect.isValid())
                    targets.append({view->viewport(), rect.center()});
            }
        } else {
            targets.append({owner, owner->rect().center()});
        }
        if (targets.isEmpty())
            continue;
        kinds.insert(owner->metaObject());
        const QString kind = QString::fromLatin1(owner->metaObject()->className()).remove(QStringLiteral("kv::"));
        for (const QString& item : kSheetMenuItems) {
            openers.append({kind + QStringLiteral(" menu › ") + item, [targets, item] {
                                for (const auto& [widget, at] : targets) {
                                    if (!widget)
                                        continue;
                                    test::rightClick(widget, at);
                                    QMenu* menu = test::openMenu();
                                    if (!menu)
                                        continue;
                                    if (QAction* action = test::menuAction(menu, item); action && action->isEnabled())
                                        test::choose(menu, action, test::Pick::Mouse);
                                    else
                                        menu->close();
                                    return;
                                }
                            }});
        }
    }
    return openers;
}

// A wish's picture opens its enlarged view.
QList<SheetOpener> pictureOpeners(QWidget* scope)
{
    QList<SheetOpener> openers;
    if (auto* band = scope->findChild<QWidget*>(QStringLiteral("imageBand")); band && band->isVisibleTo(scope)) {
        openers.append({QStringLiteral("Picture"), [band = QPointer<QWidget>(band)] {
                            if (band)
                                QTest::mouseClick(band, Qt::LeftButton, {}, band->rect().center());
                        }});
    }
    return openers;
}

// The sheet that came up over the ones in `before`.
QDialog* newSheet(const QList<QDialog*>& before)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() && !before.contains(dialog))
            return dialog;
    }
    return nullptr;
}

QList<QDialog*> shownSheets()
{
    QList<QDialog*> shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            shown.append(dialog);
    }
    return shown;
}

// A small photograph-like picture, stored as a user's chosen file is.
QString storedPicture(AppStore& store)
{
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(90 + x / 8, 60 + y / 6, 40 + (x + y) / 12));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return store.files().storeImageData(bytes, QStringLiteral("png")).value_or(QString());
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
    if (rich) {
        AppData document = richDocument();
        document.wishlist.first().image = storedPicture(*store);
        store->setData(document);
    }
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

    // Every sheet a page's buttons, its cards' and rows' menus and its pictures open, and the sheets
    // those sheets' own rows open in turn.
    std::function<void(const QString&, QWidget*, int)> checkSheets = [&](const QString& where, QWidget* scope,
                                                                         int depth) {
        QList<SheetOpener> openers = menuOpeners(scope);
        if (depth == 0)
            openers = buttonOpeners(scope) + openers + pictureOpeners(scope);
        for (const SheetOpener& opener : openers) {
            const QString sheetWhere = where + QStringLiteral(" › ") + opener.name;
            const QList<QDialog*> before = shownSheets();
            opener.open();
            settle();
            QDialog* sheet = newSheet(before);
            if (!sheet)
                continue;
            record(sheetWhere, test::checkLayout(sheet));
            if (!shots.isEmpty())
                sheet->grab().save(shots + QLatin1Char('/') + prefix + fileName(sheetWhere) + QStringLiteral(".png"));
            if (depth == 0)
                checkSheets(sheetWhere, sheet, depth + 1);
            sheet->reject();
            settle();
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
        if (!shots.isEmpty()) {
            window.grab().save(shots + QLatin1Char('/') + prefix + fileName(where) + QStringLiteral(".png"));
            // What the page holds below the window's edge, for a reader of the screenshots.
            if (auto* scroll = page->findChild<QScrollArea*>();
                scroll && scroll->widget() && scroll->widget()->height() > scroll->viewport()->height())
                scroll->widget()->grab().save(shots + QLatin1Char('/') + prefix + fileName(where) +
                                              QStringLiteral("-whole.png"));
        }

        checkSheets(where, page, 0);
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
