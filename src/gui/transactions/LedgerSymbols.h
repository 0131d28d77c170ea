#pragma once

#include "widgets/Icons.h"

#include <QHash>
#include <QString>

namespace kv::ledger {

// The symbol's own drawing when the bundled set has it, else the nearest drawing it does have, so
// a row or chip never shows the plain circle that stands in for an unknown symbol.
inline QString drawableSymbol(const QString& symbol)
{
    static const QHash<QString, QString> nearest{
        {QStringLiteral("minus.circle"), QStringLiteral("minus")},
        {QStringLiteral("person.fill"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("person.2.fill"), QStringLiteral("person.2")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("rectangle.3.group")},
    };
    if (icons::hasBundled(symbol) || !nearest.contains(symbol))
        return symbol;
    return nearest.value(symbol);
}

} // namespace kv::ledger
