#pragma once

#include <QString>

namespace kv::longtexts {

// A text of the data file longer than its field keeps where text comes in is held in memory
// shortened, so no page lays out, searches or sends megabytes of one payee. The original is kept
// for the life of the program, and the data file's writer puts it back wherever the shortened text
// still stands: a load and a save leave the file's text as it was, through merges and copies of the
// document alike, while a field edited to another text is written as edited.
//
// A shortened text is the start of its original followed by "…", at most `max` characters long.
// Two different originals never share one: where an earlier original with the same start holds it, a
// later one gets a shorter start followed by a number, " (2)…", " (3)…" and on, found in one or two
// looks however many texts start alike. Nothing reads the form: the writer finds the original by the
// whole shortened text. One original read again gets the same one, so decoding a file twice gives
// equal documents. Safe from any thread: files are read and written on workers.

// `text` itself when it has at most `max` characters, else its shortened form.
QString shortened(QString text, qsizetype max);
// The original of a shortened text; any other text itself.
QString original(const QString& text);

} // namespace kv::longtexts
