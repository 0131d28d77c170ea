/*
 * Builds a contacts Error, replacing an empty description with generic text that names the domain
 * and code.
 */
#include "ContactsError.h"

namespace kv::contacts {

Error makeError(const QString& domain, int code, const QString& description)
{
    QString text = description;
    if (text.isEmpty())
        text = QStringLiteral("The operation couldn’t be completed. (%1 error %2.)").arg(domain).arg(code);
    return Error{domain, code, text};
}

} // namespace kv::contacts
