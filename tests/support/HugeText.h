#pragma once

#include "core/model/Plausible.h"

#include <QString>

#include <gtest/gtest.h>

// A text of megabytes, as a crafted file or a runaway answer may carry in one field, and the check
// that only its start was kept.
namespace kv::test {

inline constexpr qsizetype kHugeTextChars = qsizetype(7) * 1024 * 1024;

// `start` followed by words up to kHugeTextChars characters: no quote, separator or escape of any
// format it is put in.
inline QString hugeText(const QString& start)
{
    const QString words = QStringLiteral(" and more words");
    QString text;
    text.reserve(kHugeTextChars + words.size());
    text += start;
    while (text.size() < kHugeTextChars)
        text += words;
    text.truncate(kHugeTextChars);
    return text;
}

// `kept` is the start of `original`, within the bound of a text from outside and no more than a
// key's prefix and suffix short of it.
inline ::testing::AssertionResult isKeptStart(const QString& kept, const QString& original)
{
    constexpr qsizetype kSlack = 16;
    if (kept.size() > plausible::maxTextChars || kept.size() < plausible::maxTextChars - kSlack)
        return ::testing::AssertionFailure() << kept.size() << " characters kept";
    if (!original.startsWith(kept))
        return ::testing::AssertionFailure() << "the kept text is not the start of the original";
    return ::testing::AssertionSuccess();
}

} // namespace kv::test
