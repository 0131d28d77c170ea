#include "core/model/TieredList.h"

#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Counts the live ones, so that a test sees every element made is destroyed once.
struct Counted
{
    Counted() { ++live; }
    explicit Counted(int v)
        : text(QString::number(v))
    {
        ++live;
    }
    Counted(const Counted& other)
        : text(other.text)
    {
        ++live;
    }
    Counted(Counted&& other) noexcept
        : text(std::move(other.text))
    {
        ++live;
    }
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) noexcept = default;
    ~Counted() { --live; }
    bool operator==(const Counted& other) const { return text == other.text; }

    QString text;
    static inline int live = 0;
};

} // namespace

Q_DECLARE_TYPEINFO(Counted, Q_RELOCATABLE_TYPE);

namespace {

// Blocks of four: every change crosses blocks, and rings wrap within a few steps.
using Small = TieredList<Counted, 2>;

::testing::AssertionResult sameAs(const Small& list, const QList<Counted>& reference)
{
    if (list.size() != reference.size())
        return ::testing::AssertionFailure() << "size " << list.size() << " vs " << reference.size();
    for (qsizetype i = 0; i < reference.size(); ++i) {
        if (!(list.at(i) == reference.at(i)))
            return ::testing::AssertionFailure() << "at " << i << ": " << list.at(i).text.toStdString() << " vs "
                                                 << reference.at(i).text.toStdString();
    }
    for (qsizetype b = 1; b + 1 < list.blockCount(); ++b) {
        if (list.block(b).count() != Small::kBlock)
            return ::testing::AssertionFailure() << "block " << b << " holds " << list.block(b).count();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Random runs of every change against a plain list, with copies taken and written on the way: the
// elements and their order agree after each step, a copy keeps what it held, every block but the
// first and the last stays full, and every element made is destroyed once.
TEST(TieredList, EveryChangeLeavesWhatAPlainListHoldsAndCopiesKeepTheirOwn)
{
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        {
            QRandomGenerator rng(seed);
            Small list;
            QList<Counted> reference;
            Small copy;
            QList<Counted> copyHeld;
            int next = 0;
            for (int step = 0; step < 3000; ++step) {
                const qsizetype n = reference.size();
                const qsizetype at = n > 0 ? qsizetype(rng.bounded(int(n))) : 0;
                switch (rng.bounded(10)) {
                case 0:
                case 1:
                case 2: {
                    const qsizetype where = qsizetype(rng.bounded(int(n) + 1));
                    list.insert(where, Counted(++next));
                    reference.insert(where, Counted(next));
                    break;
                }
                case 3:
                case 4:
                    if (n > 0)
                        ASSERT_EQ(list.takeAt(at), reference.takeAt(at));
                    break;
                case 5:
                    if (n > 0) {
                        const qsizetype count = 1 + rng.bounded(12);
                        list.remove(at, count);
                        reference.remove(at, std::min(count, n - at));
                    }
                    break;
                case 6:
                    if (n > 0) {
                        list.ref(at).text = QStringLiteral("edited %1").arg(step);
                        reference[at].text = QStringLiteral("edited %1").arg(step);
                    }
                    break;
                case 7:
                    copy = list;
                    copyHeld = reference;
                    break;
                default:
                    if (rng.bounded(4) == 0) {
                        list.truncate(n / 2);
                        reference.resize(n / 2);
                    } else {
                        list.append(Counted(++next));
                        reference.append(Counted(next));
                    }
                    break;
                }
                ASSERT_TRUE(sameAs(list, reference));
                ASSERT_TRUE(sameAs(copy, copyHeld));
            }
            // Put whole from a plain list (its own, so moved from), while a copy still shares
            // the blocks put aside.
            list.putAll(QList<Counted>(reference.cbegin(), reference.cend()));
            ASSERT_TRUE(sameAs(list, reference));
            ASSERT_TRUE(sameAs(copy, copyHeld));
        }
        EXPECT_EQ(Counted::live, 0);
    }
}

// A copy shares every block; a write copies only the block written, and one element put in at the
// top moves one element per block (each block below is written, so each is copied from the other
// list, but no element is made twice in this list).
TEST(TieredList, ACopySharesItsBlocksUntilOneIsWritten)
{
    Small list;
    for (int i = 0; i < 40; ++i)
        list.append(Counted(i));
    const Small copy = list;
    EXPECT_TRUE(list.sharesBlock(copy, 3));
    list.ref(13).text = QStringLiteral("written");
    EXPECT_FALSE(list.sharesBlock(copy, 3));
    for (const qsizetype b : {0, 1, 2, 4, 9})
        EXPECT_TRUE(list.sharesBlock(copy, b)) << b;
    EXPECT_EQ(copy.at(13).text, QStringLiteral("13"));
    list.takeAt(30);
    EXPECT_TRUE(list.sharesBlock(copy, 6)) << "blocks above the change are not written";
    EXPECT_FALSE(list.sharesBlock(copy, 7));
    EXPECT_EQ(list.at(30).text, QStringLiteral("31"));
    EXPECT_EQ(copy.at(30).text, QStringLiteral("30"));
}

// Put in or taken out at either end or near it, no element of a block in between moves; in the
// middle, only the blocks between the change and the nearer end are written.
TEST(TieredList, AChangeWritesOnlyTheBlocksOnItsShorterSide)
{
    struct Case
    {
        const char* what;
        qsizetype at;
        bool insert;
        qsizetype firstWritten; // blocks of the copy the change may write, by index in the copy
        qsizetype lastWritten;
    };
    // 40 elements in ten blocks of four.
    const Case cases[] = {
        {"put in at the top", 0, true, 0, 0},    {"taken from the top", 0, false, 0, 0},
        {"put in at the end", 40, true, 9, 9},   {"taken from the end", 39, false, 9, 9},
        {"put in near the top", 9, true, 0, 2},  {"taken near the top", 9, false, 0, 2},
        {"put in near the end", 33, true, 8, 9}, {"taken near the end", 33, false, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Small list;
        QList<Counted> reference;
        for (int i = 0; i < 40; ++i) {
            list.append(Counted(i));
            reference.append(Counted(i));
        }
        const Small copy = list;
        if (c.insert) {
            list.insert(c.at, Counted(-1));
            reference.insert(c.at, Counted(-1));
        } else {
            list.takeAt(c.at);
            reference.removeAt(c.at);
        }
        ASSERT_TRUE(sameAs(list, reference));
        // A block of the copy not written is still held by the list, whatever its index there.
        for (qsizetype b = 0; b < copy.blockCount(); ++b) {
            if (b >= c.firstWritten && b <= c.lastWritten)
                continue;
            bool held = false;
            for (qsizetype mine = 0; mine < list.blockCount(); ++mine)
                held = held || &list.block(mine) == &copy.block(b);
            EXPECT_TRUE(held) << "block " << b << " was written";
        }
    }
}
