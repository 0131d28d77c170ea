#include "core/imports/ImportedFields.h"

#include <algorithm>

namespace kv::importedfields {

QString capped(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype cut = std::max<qsizetype>(max, 0);
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

namespace {

void capInPlace(QString& text)
{
    if (text.size() > kMaxFieldChars)
        text = capped(text);
}

} // namespace

void capFields(Transaction& tx)
{
    capInPlace(tx.payee);
    capInPlace(tx.category);
    capInPlace(tx.subcategory);
    capInPlace(tx.currency);
    capInPlace(tx.note);
    capInPlace(tx.attachment);
    capInPlace(tx.image);
    for (QString& tag : tx.tags)
        capInPlace(tag);
    for (QString& companion : tx.companions)
        capInPlace(companion);
    for (Split& split : tx.splits) {
        capInPlace(split.category);
        capInPlace(split.subcategory);
    }
}

} // namespace kv::importedfields
