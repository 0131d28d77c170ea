#pragma once

#include "core/imports/Xlsx.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

// Why a parse ended before the end of its part.
struct ParseStop
{
    enum class Reason
    {
        None,         // read to the end
        Malformed,    // not well-formed XML, or XML a workbook part never holds (a document type)
        TooManyCells, // the dense table would exceed maxCells
        TooMuchText,  // the text would exceed maxTextChars
        Cancelled,    // the caller asked to stop
    };
    Reason reason = Reason::None;
    // For Malformed: the XML reader's message and the line it stopped on.
    QString detail;

    bool stopped() const { return reason != Reason::None; }
};

// Bounds and a way out for one parse; a negative bound is no bound.
struct ParseOptions
{
    qint64 maxCells = -1;
    // Characters of all texts the result holds, each shared string counted once per cell that
    // refers to it: that is what callers expand it to when they join or store the rows. Each item
    // of the shared-string table also counts 16 characters for what holding it costs.
    qint64 maxTextChars = -1;
    // Asked now and then during the parse; true stops it with Reason::Cancelled.
    std::function<bool()> cancelled;
    // Reads with QXmlStreamReader only. Plain parts are otherwise read by a faster scanner, which
    // hands anything it does not read to QXmlStreamReader; both give the same result, and this is
    // what the scanner is checked against.
    bool streamReaderOnly = false;
};

// Reads the shared-string table: each item's text is all its `t` runs joined, in document order.
// Malformed XML stops the parse; the items finished before the fault are kept and `stop` says why.
class SharedStringsParser
{
public:
    static QStringList parse(const QByteArray& xml, const ParseOptions& options = {}, ParseStop* stop = nullptr);
};

// Reads a worksheet into rows of cell texts. Only values are kept; no tree is built.
class SheetParser
{
public:
    // A row that stored no value is dropped; the rest are widened to the widest column used.
    // A cell without a reference takes the column after the previous cell of its row (the first
    // column for the first cell). Malformed XML ends the parse with the rows finished before the
    // fault. Past a bound of `options` the result is empty; `stop` says why the parse ended early.
    // A cell that names a shared string the table does not hold reads as empty, and its row is
    // listed in `faults`.
    static QList<QStringList> parse(const QByteArray& xml, const QStringList& sharedStrings,
                                    const ParseOptions& options, ParseStop* stop = nullptr,
                                    XLSX::FaultyRows* faults = nullptr);

    // maxCells bounds rows x columns of that dense result; beyond it `tooLarge` is set and the
    // result is empty.
    static QList<QStringList> parse(const QByteArray& xml, const QStringList& sharedStrings, qint64 maxCells = -1,
                                    bool* tooLarge = nullptr);

    // Zero-based column of a reference such as "B12". Letters are read up to the first non-letter
    // (ASCII only); no letters gives 0. A column beyond XFD gives kMaxColumns, which the sheet
    // reader ignores.
    static int columnIndex(QStringView reference);
};

} // namespace kv
