// How large the data file is for the document now, at the real bounds: what imports added since
// the last read or write counts until a save of a later version says the size itself, and an import
// that would pass the keep bound is refused naming the size it would reach.
#include "core/store/DocumentSize.h"
#include "core/model/DataFile.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

constexpr qint64 kMB = qint64(1) << 20;

} // namespace

TEST(DocumentSize, AnImportPastTheKeepBoundIsRefusedNamingTheSize)
{
    DocumentSize size;
    size.known(1, 239 * kMB);
    const struct
    {
        qint64 added;
        const char* refusal; // none: it fits
    } cases[] = {
        {kMB / 2, nullptr},
        {kMB, nullptr},
        {kMB + 1,
         "This would make the data file about 241 MB, larger than the 240 MB Quorb keeps, so nothing was added."},
        {50 * kMB,
         "This would make the data file about 289 MB, larger than the 240 MB Quorb keeps, so nothing was added."},
        {0, nullptr},
        {-kMB, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        const Status room = size.allows(c.added);
        EXPECT_EQ(room.ok(), c.refusal == nullptr);
        if (!room) {
            EXPECT_EQ(room.error().description(), QString::fromUtf8(c.refusal));
        }
    }
}

TEST(DocumentSize, GrowthCountsUntilASaveOfALaterVersion)
{
    DocumentSize size;
    size.known(3, 100 * kMB);
    size.grew(3, 60 * kMB); // an import in revision 4
    EXPECT_EQ(size.bytes(), 160 * kMB);
    size.grew(5, 60 * kMB); // another in revision 6, before any save ended
    EXPECT_EQ(size.bytes(), 220 * kMB);
    EXPECT_FALSE(size.allows(30 * kMB));
    // A save of revision 3 (started before both) says nothing of them.
    size.known(3, 101 * kMB);
    EXPECT_EQ(size.bytes(), 221 * kMB);
    // The save of revision 5 holds the first import; the second is still to come.
    size.known(5, 161 * kMB);
    EXPECT_EQ(size.bytes(), 221 * kMB);
    size.known(6, 222 * kMB);
    EXPECT_EQ(size.bytes(), 222 * kMB);
}

TEST(DocumentSize, TheSettingsTellTheSizeOnlyNearTheBound)
{
    const struct
    {
        qint64 bytes;
        const char* notice;
    } cases[] = {
        {50 * kMB, nullptr},
        {191 * kMB, nullptr},
        {200 * kMB, "The data file is 200 MB. Quorb keeps up to 240 MB: an import that would pass it is refused."},
        {240 * kMB, "The data file is 240 MB. Quorb keeps up to 240 MB: an import that would pass it is refused."},
        {250 * kMB, "The data file is 250 MB, past the 240 MB Quorb keeps: imports are refused until it is smaller."},
    };
    for (const auto& c : cases) {
        DocumentSize size;
        size.known(1, c.bytes);
        EXPECT_EQ(size.notice(), c.notice ? std::optional<QString>(QString::fromUtf8(c.notice)) : std::nullopt)
            << c.bytes;
    }
}
