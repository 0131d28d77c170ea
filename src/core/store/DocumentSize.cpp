/*
 * Estimates the data file's size as a base read or written at one revision, plus growth entries
 * tagged with the revision they followed. known() replaces the base and drops the growth it
 * already holds; allows() and notice() compare the sum with DataFile::keepFileBytes().
 */
#include "core/store/DocumentSize.h"

#include "core/model/DataFile.h"

namespace kv {

void DocumentSize::known(quint64 revision, qint64 bytes)
{
    m_known = qMax<qint64>(bytes, 0);
    // What came after `revision` is not in that version yet.
    m_growth.removeIf([revision](const Growth& g) { return g.after < revision; });
}

void DocumentSize::grew(quint64 revision, qint64 bytes)
{
    if (bytes > 0)
        m_growth.append({revision, bytes});
}

qint64 DocumentSize::bytes() const
{
    qint64 total = m_known;
    for (const Growth& g : m_growth)
        total += g.bytes;
    return total;
}

Status DocumentSize::allows(qint64 added) const
{
    const qint64 projected = bytes() + qMax<qint64>(added, 0);
    // Only a positive addition is refused, so a change that adds nothing passes even when the file
    // is already past the bound.
    if (added > 0 && projected > DataFile::keepFileBytes())
        return DataFile::pastKeepBound(projected);
    return Done{};
}

std::optional<QString> DocumentSize::notice() const
{
    const qint64 size = bytes();
    const qint64 keep = DataFile::keepFileBytes();
    // Divides before multiplying: with a bound of 100 bytes the notice starts at 80.
    if (size < keep / 5 * 4)
        return std::nullopt;
    if (size > keep)
        return QStringLiteral("The data file is %1, past the %2 Quorb keeps: imports are refused until it is smaller.")
            .arg(DataFile::sizeText(size), DataFile::sizeText(keep));
    return QStringLiteral("The data file is %1. Quorb keeps up to %2: an import that would pass it is refused.")
        .arg(DataFile::sizeText(size), DataFile::sizeText(keep));
}

} // namespace kv
