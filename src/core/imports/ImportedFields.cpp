/*
 * Caps every text field that comes in from outside on a transaction, budget or contact, each
 * through capText, so the caller needs one call per record after filling it and before storing it.
 */
#include "core/imports/ImportedFields.h"

namespace kv::importedfields {

void capText(QString& text)
{
    // Text at or under the bound is left as it is, so the usual field costs only a size check.
    if (text.size() > kMaxFieldChars)
        text = plausible::cappedText(text);
}

void capFields(Transaction& tx)
{
    capText(tx.payee);
    capText(tx.category);
    capText(tx.subcategory);
    capText(tx.currency);
    capText(tx.note);
    capText(tx.attachment);
    capText(tx.image);
    for (QString& tag : tx.tags)
        capText(tag);
    for (QString& companion : tx.companions)
        capText(companion);
    for (Split& split : tx.splits) {
        capText(split.category);
        capText(split.subcategory);
    }
}

void capFields(Budget& budget)
{
    capText(budget.category);
    capText(budget.subcategory);
    capText(budget.note);
}

void capFields(Contact& contact)
{
    capText(contact.name);
    capText(contact.email);
    capText(contact.phone);
    capText(contact.googleResourceName);
}

} // namespace kv::importedfields
