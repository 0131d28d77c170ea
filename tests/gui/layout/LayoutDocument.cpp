#include "LayoutDocument.h"

#include "EventLoop.h"

#include "core/store/AppStore.h"
#include "core/store/StoredFiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

namespace kv::test {
namespace {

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

} // namespace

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
        tx.date = kLayoutNow.addDays(-2LL * i);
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
    // A day whose net alone, in the base currency, has nine digits before the point: the widest
    // figure a calendar cell draws (other days hold nine- and ten-digit nets converted from other
    // currencies).
    Transaction fees;
    fees.date = kLayoutNow.addDays(-3);
    fees.payee =
        named(QStringLiteral("Alliance High School Kikuyu Bursar's Office for the Whole Year's Boarding"), kNameLength);
    fees.category = ownCategory;
    fees.subcategory = ownSubcategory;
    fees.amount = 641975310.31;
    fees.currency = d.settings.baseCurrency;
    fees.type = TxType::Expense;
    fees.accountID = d.accounts.first().id;
    d.transactions.append(fees);

    // A rule as long as a user types it, filing a long payee under the user's own category and
    // subcategory.
    CategoryRule rule;
    rule.contains = named(
        QStringLiteral("Naivas Supermarket Westgate Mall Branch on Mwanzi Road in Westlands, Nairobi"), kNameLength);
    rule.field = QStringLiteral("payee");
    rule.category = ownCategory;
    rule.subcategory = ownSubcategory;
    d.rules.append(rule);
    CategoryRule shortRule;
    shortRule.contains = QStringLiteral("uber");
    shortRule.field = QStringLiteral("any");
    shortRule.category = QStringLiteral("Transport");
    d.rules.append(shortRule);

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
        r.nextDate = kLayoutNow.addDays(3 + i);
        d.recurring.append(r);
        SavingsGoal g;
        g.name = named(QStringLiteral("Deposit for a Three-Bedroom Maisonette in Kileleshwa Near the Arboretum"),
                       kNameLength, i);
        g.target = kNineDigits;
        g.saved = i % 2 ? 123456789.5 : 250;
        g.currency = currency;
        g.targetDate = kLayoutNow.addMonths(14);
        g.desc = QStringLiteral("Ten percent down payment, agreed with the developer in January");
        d.goals.append(g);
        WishlistItem w;
        w.name = named(QStringLiteral("Professional Espresso Machine with Double Boiler and Conical Burr Grinder"),
                       kNameLength, i);
        w.price = kNineDigits;
        w.saved = i % 2 ? 12345678 : 75;
        w.currency = currency;
        w.targetDate = kLayoutNow.addMonths(8);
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
        debt.dueDate = kLayoutNow.addMonths(6);
        debt.interestNote = QStringLiteral("13.5% a year, reducing balance");
        debt.isInstallment = i % 2 == 0;
        debt.installmentAmount = 123456789;
        DebtPayment payment;
        payment.date = kLayoutNow.addDays(-10);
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
    // The saved AI report with the longest title the program gives one, to read.
    SavedReport report;
    report.created = kLayoutNow.addDays(-17);
    report.title = QStringLiteral("September 2026 Report (auto)");
    report.body = QStringLiteral("**Spending** rose 12% on last month, most of it on *Dining* and Transport.\n\n"
                                 "Rent and school fees were paid on time; the emergency fund is 40% of its target.");
    d.reports.append(report);
    return d;
}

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
    std::optional<Result<QString>> stored;
    store.files().storeImageData(bytes, QStringLiteral("png"), nullptr,
                                 [&](Result<QString> name) { stored = std::move(name); });
    test::waitUntil([&] { return stored.has_value(); });
    return stored && stored->ok() ? stored->value() : QString();
}

QString screenshotName(QString name)
{
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    return name.toLower();
}

bool savesScreenshots()
{
    return !qEnvironmentVariable("KV_SCREENSHOT_DIR").isEmpty();
}

void saveScreenshot(const QImage& picture, const QString& name)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    EXPECT_TRUE(picture.save(QDir(dir).filePath(screenshotName(name) + QStringLiteral(".png")))) << qPrintable(name);
}

void saveScreenshot(QWidget* widget, const QString& name)
{
    if (savesScreenshots())
        saveScreenshot(widget->grab().toImage(), name);
}

} // namespace kv::test
