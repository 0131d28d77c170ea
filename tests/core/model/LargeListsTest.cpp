#include "core/model/LargeLists.h"

#include <QString>

#include <gtest/gtest.h>

using namespace kv::detail;

namespace {

QList<QString> numbered(qsizetype n)
{
    QList<QString> list;
    for (qsizetype i = 0; i < n; ++i)
        list.append(QString::number(i));
    return list;
}

// A record put in at the top goes into the room in front: the block stays where it was and no
// other record moves.
void expectRoomInFront(QList<QString>& list)
{
    const QString* first = list.constData();
    for (int i = 0; i < 100; ++i)
        list.prepend(QStringLiteral("new %1").arg(i));
    EXPECT_EQ(list.constData(), first - 100);
}

} // namespace

TEST(LargeList, RegrowKeepsTheRecordsAndMakesRoomInFront)
{
    for (const qsizetype n : {qsizetype(1), LargeList::kFrom, 3 * LargeList::kFrom + 7}) {
        SCOPED_TRACE(n);
        QList<QString> list = numbered(n);
        LargeList::regrow(list, 10);
        EXPECT_EQ(list, numbered(n));
        expectRoomInFront(list);
        EXPECT_EQ(list.at(100), QStringLiteral("0"));
        EXPECT_EQ(list.constLast(), QString::number(n - 1));
    }
}

TEST(LargeList, RegrowCopiesAListSharedWithAnother)
{
    QList<QString> list = numbered(LargeList::kFrom);
    const QList<QString> other = list;
    LargeList::regrow(list, 0);
    EXPECT_EQ(list, other);
    EXPECT_FALSE(other.isEmpty());
    EXPECT_TRUE(list.isDetached());
    expectRoomInFront(list);
}
