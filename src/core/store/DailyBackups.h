#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace kv::backups {

inline constexpr int kDailyCopiesKept = 14;

// "data-yyyy-MM-dd.json"
QString dailyCopyName(const QDate& day);

// Writes the day's copy once (the document as it was after the day's first save), then keeps the
// newest `kDailyCopiesKept` files whose name begins with "data-"; other files are never touched.
// Every failure is ignored: the copies are a convenience beside the real file.
void rotateDailyBackup(const QString& backupsDir, const QByteArray& bytes, const QDate& today);

// Replaces `<data file>.bak` with a copy of the data file, by temporary file and rename, so the
// previous .bak stays until the new one exists. Ignores failure. With `scrubSecrets` (the data file
// still holds keys from before they moved to the keyring) the copy is written with the keys emptied.
void refreshBak(const QString& dataFile, bool scrubSecrets = false);

// Empties the keys in every dated copy that still holds them (copies made before the keys moved
// to the keyring). Copies that do not decode cleanly are left as they are.
void scrubSecretsInDailyCopies(const QString& backupsDir);

} // namespace kv::backups
