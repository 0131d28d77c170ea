// The save every record editor ends with: a new record goes at the end of its list, an edited one
// over the stored record with its id, in its place, each as one announced change, and the sheet
// closes; an edited record deleted elsewhere meanwhile is written nowhere, nothing is announced,
// and the sheet stays open saying so.
#include "EventLoop.h"
#include "TempStore.h"

#include "gui/widgets/RecordSave.h"
#include "gui/widgets/SheetDialog.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kv;

TEST(RecordSave, AddsReplacesInPlaceOrSaysTheRecordWentAway)
{
    test::TempStore store;
    const Account first = test::addWallet(*store, QStringLiteral("Everyday"));
    const Account second = test::addWallet(*store, QStringLiteral("Savings"));

    Account added;
    added.name = QStringLiteral("Travel card");
    Account renamed = first;
    renamed.name = QStringLiteral("Everyday, renamed on this computer");
    Account gone;
    gone.name = QStringLiteral("Deleted on the other computer");

    const struct
    {
        const char* name;
        Account record;
        bool isNew;
        bool closes;
        QStringList names; // the wallets afterwards, in their order
        QString error;
    } cases[] = {
        {"new", added, true, true, {"Everyday", "Savings", "Travel card"}, {}},
        {"edited", renamed, false, true, {"Everyday, renamed on this computer", "Savings", "Travel card"}, {}},
        {"gone",
         gone,
         false,
         false,
         {"Everyday, renamed on this computer", "Savings", "Travel card"},
         QStringLiteral("This wallet was deleted on another device; your changes were not saved.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetDialog sheet(QStringLiteral("Edit Wallet"), QStringLiteral("Save"));
        sheet.show();
        QSignalSpy announced(&*store, &AppStore::documentChanged);
        EXPECT_EQ(saveRecord(sheet, *store, DocumentChange::Accounts, &AppData::accounts, c.record, c.isNew,
                             QStringLiteral("wallet")),
                  c.closes);
        test::settle();
        EXPECT_EQ(sheet.isVisible(), !c.closes);
        EXPECT_EQ(sheet.error(), c.error);
        EXPECT_EQ(announced.size(), c.closes ? 1 : 0);
        QStringList names;
        for (const Account& a : store->data().accounts)
            names << a.name;
        EXPECT_EQ(names, c.names);
    }
    EXPECT_EQ(store->data().accounts.at(1).id, second.id);
}
