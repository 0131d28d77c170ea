#pragma once

#include "core/model/Plausible.h"
#include "core/model/Transaction.h"

#include <QString>

namespace kv::importedfields {

// Longest text one field of an imported transaction keeps, as everywhere text comes in. Real
// payees, notes and categories are far shorter; the bound keeps a crafted file from filling the
// data file with one long text copied into every row.
inline constexpr qsizetype kMaxFieldChars = plausible::maxTextChars;

// The text cut to at most `max` characters, never between the two halves of a surrogate pair.
QString capped(const QString& text, qsizetype max = kMaxFieldChars);

// Every text of an imported transaction (payee, category, subcategory, currency, note, tags,
// split categories, companions, file names) capped; the rest untouched.
void capFields(Transaction& tx);

} // namespace kv::importedfields
