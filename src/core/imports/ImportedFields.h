#pragma once

#include "core/model/Contacts.h"
#include "core/model/Planning.h"
#include "core/model/Plausible.h"
#include "core/model/Transaction.h"

#include <QString>

namespace kv::importedfields {

// Longest text one field keeps where it comes in from outside (a file, a service's reply, an AI
// answer), as everywhere text comes in. Real payees, notes, categories and names are far shorter;
// the bound keeps a crafted file or answer from filling the data file with one long text, and
// every page that lays it out from stalling on it.
inline constexpr qsizetype kMaxFieldChars = plausible::maxTextChars;

// `text` cut in place to at most kMaxFieldChars UTF-16 units, between whole characters, as
// plausible::cappedText cuts it.
void capText(QString& text);

// Every text of an imported transaction (payee, category, subcategory, currency, note, tags,
// split categories, companions, file names) capped; the rest untouched.
void capFields(Transaction& tx);
// Category, subcategory and note of a budget brought in; the rest untouched.
void capFields(Budget& budget);
// Name, e-mail, phone and key of a contact read from a contacts file or a contacts service.
void capFields(Contact& contact);

} // namespace kv::importedfields
