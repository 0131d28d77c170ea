// Every number field of the wallet sheets refuses text that is not a finite number: a non-finite
// value in the document would make every later save fail.
#include "CardGridFixture.h"
#include "ChildByName.h"

#include "core/finance/WalletFigures.h"
#include "core/store/AppStore.h"
#include "gui/wallets/TransferSheet.h"
#include "gui/wallets/WalletEditorSheet.h"
#include "gui/widgets/MoneyField.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kv;
using namespace kv::test;

TEST(WalletNumberFields, RefuseNonFiniteText)
{
    PinnedWorld world;
    TempStore store;
    store->edit(DocumentChange::Accounts, [](AppData& d) {
        d.accounts = {wallet(QStringLiteral("A"), AccountType::CreditCard, -12.5),
                      wallet(QStringLiteral("B"), AccountType::Cash)};
        d.accounts[0].creditLimit = 800;
    });
    WalletEditorSheet editor(*store, store->data().accounts.first(), false);
    TransferSheet transfer(*store);
    test::child<MoneyField>(transfer, "transferAmount")->setValue(7);
    struct Field
    {
        const char* what;
        QAbstractSpinBox* field;
        std::function<double()> value; // what the sheet would write
        double before;
    };
    const QList<Field> fields = {
        {"balance", test::child<MoneyField>(editor, "walletBalanceField"),
         [&] { return editor.account().openingBalance; }, -12.5},
        {"credit limit", test::child<MoneyField>(editor, "walletLimitField"),
         [&] { return editor.account().creditLimit; }, 800},
        {"transfer amount", test::child<MoneyField>(transfer, "transferAmount"),
         [&] { return test::child<MoneyField>(transfer, "transferAmount")->value(); }, 7},
    };
    for (const Field& f : fields) {
        // Text that does not read as a number leaves the value as it was.
        typeInto(f.field, QStringLiteral("inf"));
        EXPECT_DOUBLE_EQ(f.value(), f.before) << f.what;
    }
    editor.primaryButton()->click();
    EXPECT_EQ(store->data().accounts.first().openingBalance, -12.5);
    EXPECT_EQ(store->data().accounts.first().creditLimit, 800);

    for (const Field& f : fields) {
        for (const QString& text : {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("-inf"),
                                    QStringLiteral("Infinity"), QStringLiteral("1e400")}) {
            SCOPED_TRACE(std::string(f.what) + " <- " + text.toStdString());
            typeInto(f.field, QStringLiteral("25"));
            typeInto(f.field, text);
            EXPECT_TRUE(std::isfinite(f.value()));
            // The letters never get in: "1e400" can only become 1400.
            EXPECT_EQ(f.value(), text == QStringLiteral("1e400") ? 1400 : 25);
        }
    }
}
