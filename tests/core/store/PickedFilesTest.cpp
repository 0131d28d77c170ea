// Copies of files the user chose: the bound of an attachment to the byte, checked by the size before
// anything is read and again while copying (a file that grows), and a cancel wherever it comes,
// each leaving the target as it was and no temporary file.
#include "FifoGuard.h"
#include "PickedCopies.h"
#include "StoreTestSupport.h"

#include "core/model/RegularFile.h"
#include "core/store/PickedFiles.h"

using namespace kv;
using namespace kv::test;

namespace {

class PickedFileCopies : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    // The folder holds the chosen file and the target as it was, and nothing else.
    void expectTargetUntouched(const QString& target, const QByteArray& before)
    {
        EXPECT_TRUE(readFile(target) == before);
        EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("chosen.pdf"), QFileInfo(target).fileName()}));
    }
};

} // namespace

// A file of exactly the bound is taken; one byte more is refused by its size, before it is read.
TEST_F(PickedFileCopies, AnAttachmentMayBeAsLargeAsItsBoundToTheByte)
{
    const QString chosen = path(QStringLiteral("chosen.pdf"));
    const QString target = path(QStringLiteral("receipt.pdf"));
    const auto never = [] { return false; };

    ASSERT_TRUE(writeSparseFile(chosen, pickedfiles::maxAttachmentBytes));
    ASSERT_TRUE(pickedfiles::copyAttachment(chosen, target, never).ok());
    EXPECT_EQ(QFileInfo(target).size(), pickedfiles::maxAttachmentBytes);

    writeFile(target, "the receipt attached before");
    ASSERT_TRUE(writeSparseFile(chosen, pickedfiles::maxAttachmentBytes + 1));
    const qint64 readBefore = bytesReadByProcess();
    const Status refused = pickedfiles::copyAttachment(chosen, target, never);
    EXPECT_LT(bytesReadByProcess() - readBefore, qint64(1) << 20) << "the file was read";
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), pickedfiles::attachmentTooLarge());
    EXPECT_EQ(refused.error().message, QStringLiteral("It is larger than 64 MB."));
    expectTargetUntouched(target, "the receipt attached before");
}

// A scan still being written when it is chosen: within the bound when its size is checked, past it
// by the time it is copied. The copy stops one byte past the bound.
TEST_F(PickedFileCopies, AFileThatGrowsPastItsBoundWhileCopiedIsRefused)
{
    const QString chosen = path(QStringLiteral("chosen.pdf"));
    const QString target = path(QStringLiteral("receipt.pdf"));
    writeFile(chosen, QByteArray(3 << 20, 'p'));
    writeFile(target, "before");
    int checks = 0;
    const Status refused = pickedfiles::copyAttachment(chosen, target, [&] {
        if (++checks == 2) {
            EXPECT_TRUE(QFile::resize(chosen, pickedfiles::maxAttachmentBytes + (qint64(8) << 20)));
        }
        return false;
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), pickedfiles::attachmentTooLarge());
    expectTargetUntouched(target, "before");
}

// A copy of 3 MB asks six times whether it was cancelled: before the file is opened, before each of
// four reads (the last finds the end) and before the rename. Cancelled at any of them, nothing of it
// is left and the earlier file stays whole.
TEST_F(PickedFileCopies, ACancelAnywhereLeavesTheTargetAsItWas)
{
    const QString chosen = path(QStringLiteral("chosen.pdf"));
    const QString target = path(QStringLiteral("receipt.pdf"));
    const QByteArray bytes(3 << 20, 'r');
    writeFile(chosen, bytes);
    for (const int cancelAt : {1, 2, 4, 6}) {
        SCOPED_TRACE(cancelAt);
        writeFile(target, "before");
        int checks = 0;
        const Status cancelled = pickedfiles::copyAttachment(chosen, target, [&] { return ++checks >= cancelAt; });
        ASSERT_FALSE(cancelled.ok());
        EXPECT_TRUE(fileops::isCancelled(cancelled.error())) << cancelled.error().message.toStdString();
        expectTargetUntouched(target, "before");
    }
    int checks = 0;
    ASSERT_TRUE(pickedfiles::copyAttachment(chosen, target, [&] { return ++checks > 6; }).ok());
    EXPECT_EQ(checks, 6);
    EXPECT_TRUE(readFile(target) == bytes);
}

// Anything but a regular file is refused without waiting on it: a FIFO would block the copy until a
// writer came, a folder has nothing to copy.
TEST_F(PickedFileCopies, OnlyARegularFileIsCopied)
{
    const QString target = path(QStringLiteral("receipt.pdf"));
    FifoGuard fifo(path(QStringLiteral("pipe.png")));
    ASSERT_TRUE(fifo.made());
    const auto never = [] { return false; };
    for (const Status& refused : {pickedfiles::copyAttachment(path(QStringLiteral("pipe.png")), target, never),
                                  pickedfiles::copyPicture(path(QStringLiteral("pipe.png")), target, never),
                                  pickedfiles::copyAttachment(dir.path(), target, never)}) {
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, regularfile::notRegularCode) << refused.error().message.toStdString();
    }
    EXPECT_FALSE(fifo.rescued());
    EXPECT_FALSE(QFileInfo::exists(target));
}
