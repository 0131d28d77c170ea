#include "core/model/ExactSum.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv;

namespace {

double sumOf(const QList<double>& values)
{
    ExactSum sum;
    for (double v : values)
        sum.add(v);
    return sum.value();
}

} // namespace

// The exact sum rounded once, where adding in turn rounds at each step.
TEST(ExactSum, ReadsTheExactSumRoundedOnce)
{
    struct Case
    {
        const char* what;
        QList<double> values;
        double expected;
    };
    QList<double> tenths(10, 0.1);
    QList<double> harmonic;
    for (int n = 1; n <= 1000; ++n)
        harmonic.append(1.0 / n);
    const double p53 = std::ldexp(1.0, 53);
    const QList<Case> cases = {
        {"nothing", {}, 0.0},
        {"ten tenths", tenths, 1.0},
        // Added in turn, 0.1 + 0.2 - 0.3 reads 2^-54; what the three doubles hold sums to 2^-55.
        {"cents that nearly cancel", {0.1, 0.2, -0.3}, std::ldexp(1.0, -55)},
        {"a small one between large ones that cancel", {1e100, 1.0, -1e100, 1e-100, 1e50, -1.0, -1e50}, 1e-100},
        {"rounded down at a tie", {p53, -0.5, -std::ldexp(1.0, -54)}, p53 - 1.0},
        {"rounded up past a tie", {p53, 1.0, std::ldexp(1.0, -100)}, p53 + 2.0},
        {"rounded up past a tie above", {p53 + 10.0, 1.0, std::ldexp(1.0, -100)}, p53 + 12.0},
        {"rounded up near a tie below", {p53 - 4.0, 0.5, std::ldexp(1.0, -54)}, p53 - 3.0},
        {"the first thousand of the harmonic series", harmonic, 0x1.df11f45f4e61ap+2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sumOf(c.values), c.expected);
    }
}

// Values added and taken out in any order read as the remaining ones summed afresh, to the bit:
// a total kept through changes equals one worked out again.
TEST(ExactSum, AddedAndTakenOutInAnyOrderEqualsTheRemainingSummedAfresh)
{
    QRandomGenerator rng(29);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ExactSum kept;
        QList<double> present;
        for (int step = 0; step < 2000; ++step) {
            if (!present.isEmpty() && rng.bounded(3) == 0) {
                const double gone = present.takeAt(rng.bounded(int(present.size())));
                kept.remove(gone);
            } else {
                // Amounts in cents times a rate, over many magnitudes.
                const double v = (rng.bounded(2) ? 1 : -1) * rng.bounded(1, 10000000) / 100.0 *
                                 (1.0 + rng.bounded(1000) / 997.0) * std::pow(10.0, rng.bounded(-3, 6));
                present.append(v);
                kept.add(v);
            }
        }
        ASSERT_TRUE(kept.holds());
        QList<double> reversed(present.crbegin(), present.crend());
        EXPECT_EQ(kept.value(), sumOf(present));
        EXPECT_EQ(kept.value(), sumOf(reversed));
    }
}

// Infinities and NaNs read as IEEE sums read them, and taking them out brings the finite sum back.
TEST(ExactSum, InfinitiesAndNaNsComeAndGoWithoutLosingTheFiniteSum)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExactSum sum;
    sum.add(0.1);
    sum.add(0.2);
    const double finite = sum.value();
    sum.add(inf);
    EXPECT_EQ(sum.value(), inf);
    sum.add(-inf);
    EXPECT_TRUE(std::isnan(sum.value()));
    sum.remove(inf);
    EXPECT_EQ(sum.value(), -inf);
    sum.remove(-inf);
    sum.add(nan);
    EXPECT_TRUE(std::isnan(sum.value()));
    sum.remove(nan);
    EXPECT_EQ(sum.value(), finite);
    EXPECT_TRUE(sum.holds());
}

// A sum of parts past the largest double says so, and the owner sums afresh.
TEST(ExactSum, ASumPastTheLargestDoubleSaysItNoLongerHolds)
{
    ExactSum sum;
    sum.add(std::numeric_limits<double>::max());
    EXPECT_TRUE(sum.holds());
    sum.add(std::numeric_limits<double>::max());
    EXPECT_FALSE(sum.holds());
    sum.clear();
    EXPECT_TRUE(sum.holds());
    EXPECT_EQ(sum.value(), 0.0);
}
