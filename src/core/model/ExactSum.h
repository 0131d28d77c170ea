#pragma once

#include <QList>

namespace kv {

// A sum of doubles that values can be added to and taken out of again without the rounding of
// each step piling up: it keeps the exact sum as a few non-overlapping parts and rounds once when
// read. Any order of the same additions and removals reads the same, to the last bit, so a total
// kept by following changes equals one summed afresh. Infinities and NaNs are counted apart, so
// taking one out brings the finite sum back.
class ExactSum
{
public:
    void add(double value);
    // Takes out a value added before.
    void remove(double value);
    void clear();
    // The exact sum rounded to the nearest double (ties to even).
    double value() const;
    // False once a sum of two parts passed the largest double: the parts no longer hold the sum,
    // and the owner sums its values afresh (clear(), then add each).
    bool holds() const { return !m_overflowed; }

private:
    void addFinite(double value);

    QList<double> m_parts; // non-overlapping, smallest magnitude first
    int m_positiveInfinities = 0;
    int m_negativeInfinities = 0;
    int m_nans = 0;
    bool m_overflowed = false;
};

} // namespace kv
