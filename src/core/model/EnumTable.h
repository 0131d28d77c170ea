/*
 * Value–text pairs searched linearly in both directions; no index is kept.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kv::detail {

// Stored strings of an enumeration, in case order. Lookups are exact and case-sensitive.
template <typename E, std::size_t N>
struct EnumTable
{
    std::pair<E, const char*> entries[N];

    QString toString(E value) const
    {
        for (const auto& [e, text] : entries) {
            if (e == value)
                return QString::fromUtf8(text);
        }
        // A value missing from the table gives an empty string, as unknown text gives nullopt
        // below.
        return {};
    }

    std::optional<E> fromString(QStringView text) const
    {
        for (const auto& [e, s] : entries) {
            // Entries are compared as Latin-1 text, while toString decodes them as UTF-8; both
            // agree only for ASCII.
            if (text == QLatin1StringView(s))
                return e;
        }
        return std::nullopt;
    }

    QList<E> all() const
    {
        QList<E> out;
        out.reserve(N);
        for (const auto& entry : entries)
            out.append(entry.first);
        return out;
    }
};

} // namespace kv::detail
