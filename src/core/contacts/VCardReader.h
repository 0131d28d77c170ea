#pragma once

#include "core/model/Contacts.h"
#include "core/model/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

// A contacts file in vCard form (versions 2.1, 3.0 and 4.0, as address books export them) read into
// contacts of source "mac" (the stored word for a contact from a contacts file). Each card is read
// on its own: a card that cannot be read is skipped and counted, never the whole file.
namespace kv::contacts::vcard {

// Files above this size are refused before they are read: a whole address book with a photo on
// every card stays well below it.
inline constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

struct ReadResult
{
    QList<Contact> contacts; // in file order
    int cards = 0;           // BEGIN:VCARD ... END:VCARD blocks seen
    int skipped = 0;         // cards without a usable name
    bool cancelled = false;  // the reading was stopped; what was read is incomplete
};

// Name: given, middle and family name (N) joined by single spaces, else the formatted name (FN),
// else the nickname, else the organisation; trimmed of spaces and tabs; a card whose name ends up
// empty is skipped. E-mail and phone: the first of each. googleResourceName: "mac:" and the card's
// UID (or X-ABUID); a UID seen before in the file gets "#2", "#3", … so each card keeps a key of its
// own; a card without one is keyed by a hash of its name, e-mail and phone. Time grows with the
// size of the file only, however the cards repeat keys or fold their lines.
// When `cancel` becomes true the reading stops soon after and the result says `cancelled`.
ReadResult parse(const QByteArray& bytes, const std::atomic<bool>* cancel = nullptr);

// Reads and parses a file: refuses one larger than maxFileBytes, one that is not a regular file or
// cannot be opened, one that holds no card at all (most likely not a contacts file), and one whose
// reading was cancelled.
Result<ReadResult> readFile(const QString& path, const std::atomic<bool>* cancel = nullptr);

} // namespace kv::contacts::vcard
