// A file the user chooses in a sheet (a transaction's photo or receipt, a wish's picture, a logo) is
// copied in on a worker while the window answers; one past its bound is refused by its size before
// a byte of it is read; leaving the sheet while the copy runs leaves no file behind.
#include "ChildByName.h"
#include "EventLoop.h"
#include "PickedCopies.h"
#include "PicturesDecoded.h"
#include "ScriptedPanel.h"
#include "TempStore.h"
#include "TickingGate.h"

#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "core/store/LogoService.h"
#include "core/store/StoredFiles.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/transactions/TransactionEditorSheet.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/LogoAssignSheet.h"

#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

constexpr qint64 kMegabyte = qint64(1024) * 1024;

const LogoTarget& chosenLogoTarget()
{
    static const LogoTarget target = LogoTarget::merchant(QStringLiteral("Corner Market"));
    return target;
}

// One way a chosen file comes into the program, from the sheet it is chosen in.
struct ChosenRoute
{
    const char* what;
    const char* button;   // the button that asks for the file
    const char* fileName; // what the user picks
    const char* failure;  // how its failure line begins
    std::function<SheetDialog*(AppStore&)> open;
    // The file the sheet or the store keeps now, empty for none.
    std::function<QString(AppStore&, SheetDialog*)> kept;
    std::function<QString(AppStore&)> folder;
};

QString attachmentsOf(AppStore& store)
{
    return store.locations().attachmentsDir();
}

const QList<ChosenRoute>& chosenRoutes()
{
    static const QList<ChosenRoute> routes{
        {"TransactionPhoto", "addImage", "IMG_2041.png", "Could not add image: ",
         [](AppStore& store) -> SheetDialog* {
             return new TransactionEditorSheet(store, TransactionEditorSheet::newTransaction(store), true);
         },
         [](AppStore&, SheetDialog* sheet) { return static_cast<TransactionEditorSheet*>(sheet)->transaction().image; },
         attachmentsOf},
        {"Receipt", "attachReceiptButton", "Statement scan.pdf", "Could not attach file: ",
         [](AppStore& store) -> SheetDialog* {
             return new TransactionEditorSheet(store, TransactionEditorSheet::newTransaction(store), true);
         },
         [](AppStore&, SheetDialog* sheet) {
             return static_cast<TransactionEditorSheet*>(sheet)->transaction().attachment;
         },
         attachmentsOf},
        {"WishPicture", "addImage", "lamp.png", "Could not add image: ",
         [](AppStore& store) -> SheetDialog* { return new WishEditorSheet(store, WishEditorSheet::newWish(), true); },
         [](AppStore&, SheetDialog* sheet) { return static_cast<WishEditorSheet*>(sheet)->item().image; },
         attachmentsOf},
        {"Logo", "logoChoose", "corner-market.png", "Could not set logo: ",
         [](AppStore& store) -> SheetDialog* {
             return new LogoAssignSheet(store, chosenLogoTarget(), QStringLiteral("Corner Market"));
         },
         [](AppStore& store, SheetDialog*) {
             return QFileInfo(store.logos().url(chosenLogoTarget()).value_or(QString())).fileName();
         },
         [](AppStore& store) { return store.locations().logosDir(); }},
    };
    return routes;
}

class ChosenFiles : public ::testing::TestWithParam<int>
{
protected:
    test::TempStore store;
    test::ScriptedPanel panel;

    void SetUp() override { FilePanels::setDialogsForTesting(&panel); }
    void TearDown() override
    {
        FilePanels::setDialogsForTesting(nullptr);
        test::picturesDecoded();
    }

    const ChosenRoute& route() const { return chosenRoutes().at(GetParam()); }
    QString folder() { return route().folder(*store); }

    // The sheet of the route, up as a user sees it; it deletes itself when it closes.
    SheetDialog* openSheet()
    {
        SheetDialog* sheet = route().open(*store);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        return sheet;
    }
    QPushButton* chooser(SheetDialog* sheet) const
    {
        return test::child<QPushButton>(sheet, QString::fromLatin1(route().button));
    }

    // A file of `bytes` that the route takes: a picture, or for a receipt a scanned PDF.
    QByteArray content(qint64 bytes) const
    {
        if (QFileInfo(QString::fromLatin1(route().fileName)).suffix() != QLatin1String("pdf"))
            return test::paddedPng(bytes);
        QByteArray pdf = "%PDF-1.7\n";
        pdf.append(QByteArray(bytes - pdf.size(), ' '));
        return pdf;
    }
};

std::string chosenRouteName(const ::testing::TestParamInfo<int>& info)
{
    return chosenRoutes().at(info.param).what;
}

} // namespace

// A 40 MB photo or scan: the worker holds the copy until the window has answered three times
// meanwhile; the sheet's primary action waits for it; the whole file comes in.
TEST_P(ChosenFiles, ALargeFileIsCopiedOnAWorkerWhileTheWindowAnswers)
{
    const QByteArray bytes = content(40 * kMegabyte);
    panel.answer = store.path(QString::fromLatin1(route().fileName));
    ASSERT_TRUE(test::writeChosenFile(*panel.answer, bytes));
    test::TickingGate gate(&PickedFileCopy::setWorkerProbeForTesting);
    QPointer<SheetDialog> sheet = openSheet();

    QTest::mouseClick(chooser(sheet), Qt::LeftButton);
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(sheet->primaryButton()->isEnabled()) << "the sheet waits for the copy";
    EXPECT_FALSE(chooser(sheet)->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !route().kept(*store, sheet).isEmpty(); }, 60000));

    EXPECT_TRUE(gate.reached());
    EXPECT_FALSE(gate.ranOnGuiThread()) << "the file was copied on the GUI thread";
    EXPECT_GE(gate.ticksWhileHeld(), 3);
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(chooser(sheet)->isEnabled());
    EXPECT_FALSE(store->lastError().has_value());
    const QString kept = route().kept(*store, sheet);
    QFile copy(QDir(folder()).filePath(kept));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == bytes) << "the copy is whole";
    EXPECT_EQ(test::filesIn(folder()), QStringList{kept}) << "and no temporary file is left";
    EXPECT_EQ(panel.opened, 1);
    delete sheet.data();
}

// A file that says it is a gigabyte (sparse: nothing to read but zeros) is refused with its bound,
// before the copy reads a byte of it; the record and the folder stay as they were.
TEST_P(ChosenFiles, AFilePastItsBoundIsRefusedByItsSizeBeforeItIsRead)
{
    panel.answer = store.path(QStringLiteral("huge-") + QString::fromLatin1(route().fileName));
    ASSERT_TRUE(test::writeSparseFile(*panel.answer, qint64(1) << 30));
    QPointer<SheetDialog> sheet = openSheet();
    const qint64 readBefore = test::bytesReadByProcess();
    ASSERT_GE(readBefore, 0);

    QTest::mouseClick(chooser(sheet), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return store->lastError().has_value(); }, 60000));

    EXPECT_EQ(store->lastError(), QString::fromLatin1(route().failure) + QStringLiteral("It is larger than 64 MB."));
    EXPECT_LT(test::bytesReadByProcess() - readBefore, kMegabyte) << "the file was read";
    EXPECT_TRUE(route().kept(*store, sheet).isEmpty());
    EXPECT_EQ(test::filesIn(folder()), QStringList());
    EXPECT_TRUE(test::waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_TRUE(chooser(sheet)->isEnabled());
    delete sheet.data();
}

// Cancel, Escape, or the sheet going away while the copy waits: the copy stops, no file is left,
// nothing is reported and nothing is kept. While it waits, a second choice asks for no file.
TEST_P(ChosenFiles, LeavingTheSheetDuringTheCopyLeavesNoFile)
{
    enum class Leave
    {
        Cancel,
        Escape,
        Gone,
    };
    panel.answer = store.path(QString::fromLatin1(route().fileName));
    ASSERT_TRUE(test::writeChosenFile(*panel.answer, content(8 * kMegabyte)));
    for (const Leave leave : {Leave::Cancel, Leave::Escape, Leave::Gone}) {
        SCOPED_TRACE(leave == Leave::Cancel ? "Cancel" : leave == Leave::Escape ? "Escape" : "gone");
        panel.opened = 0;
        const quint64 revision = store->revision();
        QPointer<SheetDialog> sheet = openSheet();
        {
            test::TickingGate gate(&PickedFileCopy::setWorkerProbeForTesting);
            gate.holdUntilReleased();
            QTest::mouseClick(chooser(sheet), Qt::LeftButton);
            ASSERT_TRUE(test::waitUntil([&] { return gate.reached(); }));
            EXPECT_TRUE(sheet->isBusy());
            EXPECT_TRUE(sheet->cancelButton()->isVisible()) << "a way out while the copy runs";

            QTest::mouseClick(chooser(sheet), Qt::LeftButton);
            chooser(sheet)->click();
            EXPECT_EQ(panel.opened, 1) << "a second choice stacked on the first";

            if (leave == Leave::Cancel)
                QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
            else if (leave == Leave::Escape)
                QTest::keyClick(sheet, Qt::Key_Escape);
            else
                delete sheet.data();
            EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
        } // the gate lets the worker go and waits for it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        EXPECT_TRUE(sheet.isNull()) << "the sheet was deleted on close";
        EXPECT_EQ(test::filesIn(folder()), QStringList());
        EXPECT_FALSE(store->lastError().has_value());
        EXPECT_EQ(store->revision(), revision) << "nothing reached the document";
        EXPECT_FALSE(store->logos().has(chosenLogoTarget()));
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, ChosenFiles, ::testing::Range(0, int(chosenRoutes().size())), chosenRouteName);
