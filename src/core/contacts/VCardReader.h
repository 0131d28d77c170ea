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
// reading was cancelled. The same as readBytes(fileBytes(path)).
Result<ReadResult> readFile(const QString& path, const std::atomic<bool>* cancel = nullptr);

// The two steps of readFile: the file's bytes, refused by its size before they are read (or when it
// cannot be read), and what they give, refused when they hold no card or the parse was cancelled.
Result<QByteArray> fileBytes(const QString& path);
Result<ReadResult> readBytes(const QByteArray& bytes, const std::atomic<bool>* cancel = nullptr);

// How many cards of `bytes` give a contact for certain, found in one quick pass without parsing
// them: a card whose name (the first N, or without one the last FN) is written plainly (no
// parameters, no encoding) with a letter or digit in it. Never more than parse() gives, so what
// these cards alone add to the data file is known before the parse costs anything; cards it is not
// sure of (encoded, folded, nested, without an END) are left uncounted.
int cardsSurelyNamed(const QByteArray& bytes);

// The least a contact from a contacts file adds to the data file (a one-letter name, the shortest
// key, no e-mail or phone).
qint64 leastContactBytes();

} // namespace kv::contacts::vcard
