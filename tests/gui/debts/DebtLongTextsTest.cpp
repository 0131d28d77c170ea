// The sheets a debt card's menu opens, with a wallet name as long as a user types one and nine-digit
// amounts: the wallet picker ends the name in "…" inside the sheet, and what was paid and what is
// left show every digit.
#include "ChildByName.h"
#include "DebtsTestUtil.h"
#include "MenuDriving.h"

#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtsPage.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

constexpr double kNineDigits = 987654321.99;

// Opens `item` of the first card's actions menu by the mouse and returns the sheet it brings up.
QDialog* openFromMenu(DebtsPage& page, const QString& item)
{
    DebtCard* card = columnCards(page, QStringLiteral("iOweColumn")).at(0);
    auto* actions = test::child<QToolButton>(card, "debtActions");
    const bool chosen = withOpenMenu([&] { click(actions, actions->rect().center()); },
                                     [&](QMenu* menu) { choose(menu, menuAction(menu, item), Pick::Mouse); });
    if (!chosen)
        return nullptr;
    QDialog* sheet = nullptr;
    waitUntil([&] {
        for (QDialog* d : page.findChildren<QDialog*>()) {
            if (d->isVisible())
                sheet = d;
        }
        return sheet != nullptr;
    });
    settle();
    return sheet;
}

} // namespace

TEST(DebtLongTexts, TheMenusSheetsShortenTheWalletNameAndShowEveryDigit)
{
    ScopedClock clock{utc(2026, 6, 10, 15)};
    TempStore store;
    store->edit(DocumentChange::Accounts | DocumentChange::Debts, [](AppData& d) {
        Account wallet;
        wallet.name = QStringLiteral("Kenya Commercial Bank Westlands Branch Premier Savings and Current Ac 1");
        wallet.openingBalance = kNineDigits;
        wallet.currency = QStringLiteral("EUR");
        d.accounts = {wallet};
        Debt loan = debt(QStringLiteral("Car Loan for the Family Toyota Land Cruiser Prado Bought in Decembe 0"),
                         DebtKind::IOwe, kNineDigits, {123456789});
        loan.currency = QStringLiteral("EUR");
        d.debts = {loan};
    });
    DebtsPage page(*store);
    page.resize(786, 590);
    ASSERT_TRUE(showActive(&page));

    QDialog* pay = openFromMenu(page, QStringLiteral("Add payment"));
    ASSERT_NE(pay, nullptr);
    auto* wallet = test::child<QComboBox>(pay, "paymentWallet");
    EXPECT_LE(wallet->mapTo(pay, QPoint(wallet->width(), 0)).x(), pay->width());
    EXPECT_TRUE(wallet->property("kvElides").toBool());
    pay->reject();
    ASSERT_TRUE(waitUntil([&] { return !pay->isVisible(); }));

    QDialog* history = openFromMenu(page, QStringLiteral("Payment history\u2026"));
    ASSERT_NE(history, nullptr);
    for (const char* name : {"historyPaid", "historyLeft"}) {
        auto* label = test::child<QLabel>(history, name);
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << name << " " << qPrintable(label->text());
        EXPECT_LE(label->mapTo(history, QPoint(label->width(), 0)).x(), history->width()) << name;
    }
    history->reject();
}

// Cards of nine-digit debts in the columns of a window of either size: the remaining amount shows
// every digit; what was lent and the due date move under it where they do not fit beside it.
TEST(DebtLongTexts, ACardShowsEveryDigitOfWhatIsLeft)
{
    ScopedClock clock{utc(2026, 6, 10, 15)};
    TempStore store;
    store->edit(DocumentChange::Debts, [](AppData& d) {
        for (const char* currency : {"MXN", "NZD", "AED", "EUR"}) {
            Debt loan = debt(QStringLiteral("Car Loan for the Family Toyota Land Cruiser Prado Bought in Decembe 0"),
                             QLatin1String(currency) == QLatin1String("AED") ? DebtKind::OwedToMe : DebtKind::IOwe,
                             kNineDigits, {123456789});
            loan.currency = QString::fromLatin1(currency);
            loan.dueDate = utc(2026, 9, 18);
            d.debts.append(loan);
        }
    });
    DebtsPage page(*store);
    for (const QSize place : {QSize(786, 590), QSize(1226, 850)}) {
        page.resize(place);
        ASSERT_TRUE(showActive(&page));
        settle();
        const QList<DebtCard*> cards = page.findChildren<DebtCard*>(QStringLiteral("debtCard"));
        ASSERT_EQ(cards.size(), 4);
        for (const DebtCard* card : cards)
            EXPECT_EQ(card->shownRemaining().toStdString(), card->remainingText().toStdString()) << place.width();
    }
}
