#pragma once

#include "core/model/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <variant>

namespace kv::XLSX {

using Rows = QList<QStringList>;

// Error codes of the "XLSX" domain.
enum ErrorCode
{
    ZipFailed = 1,     // "zip failed (status N)", N being libzip's error code
    UnzipFailed = 2,   // "Could not unzip xlsx file."
    SheetMissing = 3,  // the package has no xl/worksheets/sheet1.xml
    SheetTooLarge = 4, // the dense table would exceed ReadLimits::maxCells
    NoSheets = 5,      // write() was given no sheet
    Unreadable = 6,    // a part is not well-formed XML, or declares a document type
    TextTooLarge = 7,  // the cells' text, shared strings filled in, would exceed ReadLimits::maxTextChars
    Cancelled = 8,     // ReadLimits::cancelled asked the read to stop, or a write's check its write
};
inline const QString errorDomain = QStringLiteral("XLSX");

// SpreadsheetML stops at column XFD; references beyond it are ignored by the reader.
inline constexpr int kMaxColumns = 16384;

// One typed cell of a written sheet.
class Cell
{
public:
    static Cell text(QString value) { return Cell(std::move(value)); }
    static Cell number(double value) { return Cell(value); }

    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isNumber() const { return std::holds_alternative<double>(m_value); }
    QString textValue() const { return isText() ? std::get<QString>(m_value) : QString(); }
    double numberValue() const { return isNumber() ? std::get<double>(m_value) : 0.0; }

    bool operator==(const Cell&) const = default;

private:
    explicit Cell(QString value)
        : m_value(std::move(value))
    {
    }
    explicit Cell(double value)
        : m_value(value)
    {
    }
    std::variant<QString, double> m_value;
};

struct Sheet
{
    QString name;
    QList<QList<Cell>> rows;
};

// A row of a read sheet holding a cell the reader could not read: a shared-string cell whose
// index the table does not hold (past its end, negative, not a whole number). The cell reads as
// empty.
struct FaultyRow
{
    qsizetype index = 0; // in the rows read
    qint64 sheetRow = 0; // its number in the sheet, as a spreadsheet program shows it

    bool operator==(const FaultyRow&) const = default;
};
using FaultyRows = QList<FaultyRow>;
// Why faulty rows could not be read, in words that follow "Nothing was imported from “…”: ". A
// workbook without its shared-string table (or with cells past its end) is read this way, never as
// the cells' index numbers, which an import would take for a payee or an amount.
inline const QString faultyRowsCause = QStringLiteral("its cells name shared strings the workbook does not hold");

// Bounds on what a read may inflate, so a crafted archive fails fast instead of exhausting memory.
struct ReadLimits
{
    qint64 maxEntryBytes = 256LL * 1024 * 1024;
    qint64 maxTotalBytes = 384LL * 1024 * 1024;
    qint64 maxCells = 20'000'000; // rows x columns of the dense result
    // Characters of the shared-string table (each item counting 16 more), and of all cells with
    // each shared string counted wherever a cell names it: a few kilobytes that name one long
    // string a thousand times would otherwise become gigabytes once the rows are joined or imported.
    qint64 maxTextChars = 32'000'000;
    // Asked now and then while the parts are parsed; true ends the read with the Cancelled error.
    std::function<bool()> cancelled;
};

// The cell texts of the part xl/worksheets/sheet1.xml, as dense rows of equal width. Numbers and
// dates come as their stored number text, shared and inline strings as their text. Rows holding a
// cell that cannot be read are listed in `faults`; without a list to put them in, the first such
// row makes the read fail (Unreadable), naming the row.
Result<Rows> readFirstSheet(const QString& path, const ReadLimits& limits = {}, FaultyRows* faults = nullptr);
Result<Rows> readFirstSheetFromData(const QByteArray& package, const ReadLimits& limits = {},
                                    FaultyRows* faults = nullptr);

// Asked between the parts of a package being written; true stops the write with Cancelled.
using WriteCancelCheck = std::function<bool()>;

// Writes a minimal package (inline strings and numbers, no styles) and replaces the destination
// atomically: on failure an existing file at the destination is left as it was. `cancelled` is
// asked before each part and once more just before the destination is replaced; a cancelled write
// leaves the destination as it was.
Status write(const QList<Sheet>& sheets, const QString& path, const WriteCancelCheck& cancelled = {});

// The package bytes write() stores; `cancelled` as write() asks it.
Result<QByteArray> package(const QList<Sheet>& sheets, const WriteCancelCheck& cancelled = {});

// Bijective base 26: 0 -> A, 25 -> Z, 26 -> AA.
QString columnName(int index);

// Shortest round-trip text of a finite number, with ".0" on whole numbers (12 -> 12.0).
QString numberText(double value);

// Escapes & < > " for XML text and attributes; drops characters XML 1.0 does not allow and writes
// a carriage return as a character reference so readers do not fold it into a line feed.
QString escape(const QString& text);

namespace detail {
// Packs named entries into an in-memory zip; a libzip failure gives the code-1 error.
Result<QByteArray> zipEntries(const QList<QPair<QString, QByteArray>>& entries);
} // namespace detail

} // namespace kv::XLSX
