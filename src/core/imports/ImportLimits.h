#pragma once

#include <QtGlobal>

// What one file the user picks for an import may hold: the statement import and the ledger's CSV
// and Excel imports share these. A bank or ledger export of 100,000 transactions stays under each
// (the ledger's own CSV export of 100,000 transactions is under 5 million characters); past one,
// the file is refused before the work it would cost, and inside them a read takes seconds on a
// worker thread, never minutes or gigabytes.
namespace kv::importlimits {

// Characters of text a file may give: a CSV's decoded text, a workbook's cells.
inline constexpr qint64 kMaxTextChars = 8'000'000;

// A UTF-8 byte gives at most one character: a text file of more bytes than this cannot stay under
// the text bound however it decodes, so it is refused before it is read.
inline constexpr qint64 kMaxFileBytes = 4 * kMaxTextChars;

// Cells of a worksheet's dense table (rows times its widest row). Each cell is a text of its own,
// empty or not, so this bounds what a sheet of millions of one-character cells costs.
inline constexpr qint64 kMaxCells = 2'000'000;

} // namespace kv::importlimits
