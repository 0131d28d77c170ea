#pragma once

#include "core/model/Result.h"

#include <QString>

// What a logo is fetched for: the website the user types, reduced to the bare host the
// website-icon service is asked about. The text is the user's own ("https://www.Chase.com/cards",
// "Acme"); what is sent must be a host name, never a stray character or a word with a space.
namespace kv::logodomain {

inline const QString errorDomain = QStringLiteral("LogoDomain");
// Why a typed text gives no host, each with the line the logo sheet shows.
enum ErrorCode
{
    Empty = 1,      // nothing left once the scheme, "www." and any path are taken off
    Spaces = 2,     // "my shop.com"
    Characters = 3, // "%%%", "😀", "shop.com:8080"
    Shape = 4,      // "-", "a..b", "-shop.com": a part between dots that is empty or starts or ends with "-"
    Length = 5,     // a part longer than 63 characters, or the whole longer than 253
};

// The typed text trimmed of spaces and tabs, lower-cased, without "https://", "http://" and
// "www." wherever they occur, and cut at its first "/"; ".com" added to a single word.
QString normalized(const QString& typed);

// The normalised text when it is a host name: parts of letters (any script), digits and hyphens,
// joined by dots, none empty or starting or ending with a hyphen, within the lengths of the
// domain name system. Otherwise why not, in the words the sheet shows.
Result<QString> host(const QString& typed);

} // namespace kv::logodomain
