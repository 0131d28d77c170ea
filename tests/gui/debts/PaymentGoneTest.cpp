// A payment that another device deletes while its debt stays, merged in while the Payment History
// is open: each of the payment's own changes, made afterwards from the sheet that still offers it,
// writes nothing and says so, as the editors of every other record do. The history is reached from
// the debt card's menu, the edit sheet from the payment's row, as a user reaches them.
#include "ChildByName.h"
#include "DebtsTestUtil.h"
#include "MenuDriving.h"
#include "OpenSheet.h"

#include "core/store/FileOps.h"
#include "core/store/SaveQueue.h"
#include "core/store/SyncFolderService.h"
#include "gui/debts/DebtCard.h"
#include "gui/debts/DebtColumn.h"
#include "gui/debts/DebtPaymentEditSheet.h"
#include "gui/debts/DebtPaymentsSheet.h"
#include "gui/debts/DebtsPage.h"
#include "gui/widgets/ErrorLine.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::test;

namespace {

const QString kGone = QStringLiteral("This payment was deleted on another device; your changes were not saved.");

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Deletes the payment from the data file the way QuorbMCP or a synced copy writes it: untyped JSON,
// under the shared lock, atomically.
bool deletePaymentElsewhere(const QString& file, const QUuid& paymentId)
{
    QLockFile lock(QFileInfo(file).absolutePath() + QStringLiteral("/data.json.lock"));
    if (!lock.tryLock(5000))
        return false;
    QJsonObject root = QJsonDocument::fromJson(readBytes(file)).object();
    QJsonArray debts = root.value(QStringLiteral("debts")).toArray();
    bool found = false;
    for (qsizetype i = 0; i < debts.size(); ++i) {
        QJsonObject debt = debts.at(i).toObject();
        QJsonArray payments = debt.value(QStringLiteral("payments")).toArray();
        for (qsizetype p = payments.size() - 1; p >= 0; --p) {
            if (QUuid(payments.at(p).toObject().value(QStringLiteral("id")).toString()) == paymentId) {
                payments.removeAt(p);
                found = true;
            }
        }
        debt.insert(QStringLiteral("payments"), payments);
        debts[i] = debt;
    }
    root.insert(QStringLiteral("debts"), debts);
    return found && fileops::writeAtomically(file, QJsonDocument(root).toJson()).ok();
}

bool saved(AppStore& store)
{
    return waitUntil([&] {
        return !store.saves().isSaving() && !store.saves().hasUnsavedChanges() && !store.saves().isScheduled() &&
               !store.syncFolder().busy();
    });
}

bool holdsPayment(const AppData& d, const QUuid& paymentId)
{
    for (const Debt& debt : d.debts) {
        for (const DebtPayment& p : debt.payments) {
            if (p.id == paymentId)
                return true;
        }
    }
    return false;
}

// The two payments of a settled car loan of 900: 600 and, the one deleted elsewhere, 300.
Debt carLoan()
{
    Debt d = debt(QStringLiteral("Car"), DebtKind::IOwe, 900, {}, true);
    d.payments = {payment(600, utc(2026, 2, 1)), payment(300, utc(2026, 3, 1), QStringLiteral("March"))};
    return d;
}

struct GoneCase
{
    const char* name;
    // Acts on the payment through the history, which still lists it; sets `opened` once the sheet
    // acted on is up, and returns it (null once it closed and went).
    std::function<QPointer<SheetDialog>(DebtPaymentsSheet* history, QAbstractButton* row,
                                        const std::function<void()>& deleteElsewhere, bool& opened)>
        act;
};

// Opens the edit sheet from the payment's row, lets the deletion arrive, then changes the amount
// and clicks `button` ("savePayment" or "deletePayment").
QPointer<SheetDialog> editThen(DebtPaymentsSheet* history, QAbstractButton* row,
                               const std::function<void()>& deleteElsewhere, const char* button, bool& opened)
{
    QTest::mouseClick(row, Qt::LeftButton);
    DebtPaymentEditSheet* edit = nullptr;
    if (!waitUntil([&] { return (edit = openSheet<DebtPaymentEditSheet>(history)) != nullptr; }))
        return nullptr;
    QPointer<SheetDialog> sheet(edit);
    deleteElsewhere();
    opened = sheet && sheet->isVisible();
    if (!opened)
        return nullptr;
    auto* amount = child<QAbstractSpinBox>(sheet, "editPaymentAmount");
    QTest::mouseClick(amount, Qt::LeftButton);
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, QStringLiteral("250"));
    QTest::mouseClick(child<QPushButton>(sheet, button), Qt::LeftButton);
    backInTheLoop();
    return sheet;
}

const GoneCase kCases[] = {
    {"the edit sheet's Save", [](DebtPaymentsSheet* h, QAbstractButton* row, const std::function<void()>& gone,
                                 bool& opened) { return editThen(h, row, gone, "savePayment", opened); }},
    {"the edit sheet's Delete", [](DebtPaymentsSheet* h, QAbstractButton* row, const std::function<void()>& gone,
                                   bool& opened) { return editThen(h, row, gone, "deletePayment", opened); }},
    {"the row menu's Delete, chosen while the deletion arrives",
     [](DebtPaymentsSheet* h, QAbstractButton* row, const std::function<void()>& gone, bool& opened) {
         QPointer<SheetDialog> history(h);
         const bool chosen =
             withOpenMenu([&] { rightClick(row); },
                          [&](QMenu* menu) {
                              gone();
                              choose(menu, test::menuAction(menu, QStringLiteral("Delete")), Pick::Mouse);
                          });
         opened = chosen;
         backInTheLoop();
         return history;
     }},
};

class PaymentGone : public ::testing::TestWithParam<int>
{
protected:
    ScopedClock clock{utc(2026, 6, 10, 15)};
    TempStore store;
};

} // namespace

TEST_P(PaymentGone, AChangeToItWritesNothingAndSaysSo)
{
    const GoneCase& c = kCases[GetParam()];
    store->edit(DocumentChange::Debts, [](AppData& d) { d.debts = {carLoan()}; });
    const QUuid paymentId = store->data().debts.at(0).payments.at(1).id;
    store->saves().saveNow();
    ASSERT_TRUE(saved(*store));
    const QString file = store->saves().dataFilePath();

    DebtsPage page(*store);
    page.resize(1000, 700);
    ASSERT_TRUE(showActive(&page));
    DebtCard* card = columnCards(page, QStringLiteral("iOweColumn")).at(0);
    ASSERT_TRUE(withOpenMenu([&] { rightClick(card); },
                             [&](QMenu* menu) {
                                 choose(menu, test::menuAction(menu, QStringLiteral("Payment history\u2026")),
                                        Pick::Mouse);
                             }));
    DebtPaymentsSheet* history = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (history = openSheet<DebtPaymentsSheet>(page)) != nullptr; }));
    const QList<QAbstractButton*> rows = children<QAbstractButton>(history, QStringLiteral("paymentRow"));
    ASSERT_EQ(rows.size(), 2);
    QAbstractButton* row = rows.at(0); // newest first: the payment of 300
    ASSERT_TRUE(row->accessibleName().startsWith(QStringLiteral("$300.00")));

    // Another device deletes the payment; a save here (of another change) merges that in.
    QByteArray onDisk;
    quint64 revision = 0;
    const auto deleteElsewhere = [&] {
        ASSERT_TRUE(deletePaymentElsewhere(file, paymentId));
        store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.userName = QStringLiteral("Ann"); });
        store->saves().saveNow();
        ASSERT_TRUE(waitUntil([&] { return !holdsPayment(store->data(), paymentId); }))
            << "the deletion was not taken in";
        ASSERT_TRUE(saved(*store));
        onDisk = readBytes(file);
        revision = store->revision();
    };
    bool opened = false;
    const QPointer<SheetDialog> sheet = c.act(history, row, deleteElsewhere, opened);
    ASSERT_TRUE(opened) << "the sheet did not open";
    ASSERT_FALSE(onDisk.isEmpty()) << "the deletion did not arrive";

    EXPECT_FALSE(sheet.isNull()) << "the sheet closed as if saved";
    if (sheet) {
        EXPECT_TRUE(sheet->isVisible()) << "the sheet closed as if saved";
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(sheet->error(), kGone);
        EXPECT_TRUE(sheet->errorLine()->isVisible());
    }
    EXPECT_EQ(store->revision(), revision) << "the document changed";
    EXPECT_FALSE(store->saves().isScheduled()) << "a save was asked for";
    const Debt& car = store->data().debts.at(0);
    EXPECT_TRUE(car.settled) << "the debt was re-opened for a change that was not saved";
    ASSERT_EQ(car.payments.size(), 1);
    EXPECT_EQ(car.payments.at(0).amount, 600);
    store->saves().saveNow();
    ASSERT_TRUE(saved(*store));
    EXPECT_EQ(readBytes(file), onDisk) << "the data file changed";
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, PaymentGone, ::testing::Range(0, int(std::size(kCases))), [](const auto& info) {
    std::string name = kCases[info.param].name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
});
