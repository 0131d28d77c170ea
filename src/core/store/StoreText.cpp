/*
 * Checks names taken from the document and formats ids for stored file names.
 */
#include "core/store/StoreText.h"

namespace kv::storetext {

bool isBareName(const QString& name)
{
    // Empty, "." and "..", any slash or backslash, and NUL are all refused, so the name, joined
    // onto a folder, stays an entry of that folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString upperUuid(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace kv::storetext
