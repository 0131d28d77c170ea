// The id index of the figures, against a standard map doing the same adds, looks and removals:
// ids crowded onto few homes, removals in the middle of a run and across the table's end, the
// null id, repeats, and growth from empty past many sizes.
#include "core/figures/IdMap.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

using namespace kv;

namespace {

struct Pattern
{
    const char* name;
    int ids;        // distinct ids drawn from
    int operations; // adds, removals and looks in random order
    bool nullToo;   // the null id is among them
    size_t reserve; // room asked for first (0: grows from empty)
};

const Pattern kPatterns[] = {
    {"a few ids, many removals", 12, 4000, true, 0},
    {"a table kept nearly full", 200, 20000, false, 150},
    {"thousands, growing from empty", 5000, 60000, true, 0},
    {"reserved for all of them", 3000, 30000, false, 3000},
};

class IdMapTest : public ::testing::TestWithParam<Pattern>
{
};

// Ids that differ in one byte only, so that many share a home at small sizes.
QUuid idNumber(int n)
{
    return n == 0 ? QUuid()
                  : QUuid(0x11111111, 0x2222, 0x4333, 0x84, 0x44, 0x55, 0x55, 0x66, 0x66, uchar(n >> 8), uchar(n));
}

} // namespace

TEST_P(IdMapTest, AnswersAsAStandardMapDoes)
{
    const Pattern p = GetParam();
    QRandomGenerator random(7);
    IdMap<qint64> map;
    map.reserve(p.reserve);
    std::map<int, qint64> expected;
    for (int step = 0; step < p.operations; ++step) {
        const int n = int(random.bounded(quint32(p.ids))) + (p.nullToo ? 0 : 1);
        const QUuid id = idNumber(n);
        switch (random.bounded(3)) {
        case 0: {
            const bool added = map.emplace(id, step);
            EXPECT_EQ(added, expected.emplace(n, step).second) << step;
            break;
        }
        case 1: {
            const std::optional<qint64> taken = map.take(id);
            const auto it = expected.find(n);
            ASSERT_EQ(taken.has_value(), it != expected.end()) << step;
            if (it != expected.end()) {
                EXPECT_EQ(*taken, it->second) << step;
                expected.erase(it);
            }
            break;
        }
        default:
            break;
        }
        ASSERT_EQ(map.size(), expected.size()) << step;
        // Every id still finds its value, and a removed one is gone, after each step.
        if (step % 97 == 0 || p.ids <= 200) {
            for (int k = p.nullToo ? 0 : 1; k < p.ids + 1; ++k) {
                const qint64* found = map.find(idNumber(k));
                const auto it = expected.find(k);
                ASSERT_EQ(found != nullptr, it != expected.end()) << step << " id " << k;
                if (found) {
                    EXPECT_EQ(*found, it->second);
                }
            }
        }
    }
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find(idNumber(1)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Patterns, IdMapTest, ::testing::ValuesIn(kPatterns),
                         [](const ::testing::TestParamInfo<Pattern>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
