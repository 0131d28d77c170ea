#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::CSV {

using Row = QStringList;
using Rows = QList<QStringList>;

// Comma-separated text to rows of fields. Fields are kept exactly as read; rows keep their own
// lengths; rows whose fields are all blank are dropped. Never fails: malformed quoting is read by
// the same rules (an unclosed quote swallows the rest of the text into the last field).
Rows parse(const QString& text);

// One CSV line without a line end. Only fields holding a comma, a double quote or a line feed are
// quoted; everything else is written as it is.
QString row(const QStringList& fields);

// Decodes quoted-printable text: soft line breaks removed, =XY escapes turned into bytes, the
// result read as UTF-8 with invalid sequences replaced by U+FFFD. Malformed escapes stay literal.
QString decodeQuotedPrintable(const QString& text);

} // namespace kv::CSV
