#include "core/model/ExactSum.h"

#include <cmath>
#include <limits>
#include <utility>

namespace kv {

void ExactSum::add(double value)
{
    if (std::isnan(value))
        ++m_nans;
    else if (std::isinf(value))
        ++(value > 0 ? m_positiveInfinities : m_negativeInfinities);
    else
        addFinite(value);
}

void ExactSum::remove(double value)
{
    if (std::isnan(value))
        --m_nans;
    else if (std::isinf(value))
        --(value > 0 ? m_positiveInfinities : m_negativeInfinities);
    else
        addFinite(-value);
}

void ExactSum::clear()
{
    *this = ExactSum();
}

void ExactSum::addFinite(double x)
{
    // Shewchuk's grow-expansion: each part is split into its rounded sum with x and the error of
    // that sum, which is exact; the errors that are not zero stay as parts.
    qsizetype kept = 0;
    for (qsizetype k = 0; k < m_parts.size(); ++k) {
        double y = m_parts.at(k);
        if (std::abs(x) < std::abs(y))
            std::swap(x, y);
        const double hi = x + y;
        if (!std::isfinite(hi)) {
            m_overflowed = true;
            return;
        }
        const double lo = y - (hi - x);
        if (lo != 0.0)
            m_parts[kept++] = lo;
        x = hi;
    }
    m_parts.resize(kept);
    m_parts.append(x);
}

double ExactSum::value() const
{
    if (m_nans > 0 || (m_positiveInfinities > 0 && m_negativeInfinities > 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (m_positiveInfinities > 0)
        return std::numeric_limits<double>::infinity();
    if (m_negativeInfinities > 0)
        return -std::numeric_limits<double>::infinity();
    // From the largest part down until a sum is inexact; that rounding is then corrected for the
    // parts below it, which the sum alone would round half to even where it should not.
    qsizetype n = m_parts.size();
    if (n == 0)
        return 0.0;
    double hi = m_parts.at(--n);
    double lo = 0.0;
    while (n > 0) {
        const double x = hi;
        const double y = m_parts.at(--n);
        hi = x + y;
        lo = y - (hi - x);
        if (lo != 0.0)
            break;
    }
    if (n > 0 && ((lo < 0 && m_parts.at(n - 1) < 0) || (lo > 0 && m_parts.at(n - 1) > 0))) {
        const double y = lo * 2;
        const double x = hi + y;
        if (y == x - hi)
            hi = x;
    }
    return hi;
}

} // namespace kv
