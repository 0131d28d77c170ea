/*
 * Reads the first worksheet of an xlsx package into rows of cell texts, either from a file path or
 * from bytes in memory. Both entry points open a ZipReader capped by the entry and total byte
 * limits of ReadLimits, then pass it to readOpened. readOpened parses the shared-string table when
 * the package has one, then parses xl/worksheets/sheet1.xml against that table using the same
 * ParseOptions. stopError turns any early end of either parse into the Error the user sees.
 */
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxParsers.h"
#include "core/imports/ZipReader.h"

#include <optional>

namespace kv::XLSX {
namespace {

Error unzipError()
{
    return Error{errorDomain, UnzipFailed, QStringLiteral("Could not unzip xlsx file.")};
}

// An exact multiple of a million is written in words and anything else as the plain number:
// 2000000 gives "2 million", 1500000 gives "1500000".
QString roundCount(qint64 count)
{
    constexpr qint64 kMillion = 1'000'000;
    if (count >= kMillion && count % kMillion == 0)
        return QStringLiteral("%1 million").arg(count / kMillion);
    return QString::number(count);
}

// Why a part's parse ended early, as the error the user reads; none when it read to the end.
std::optional<Error> stopError(const ParseStop& stop, const QString& part, const ReadLimits& limits)
{
    // Malformed names the part and adds the XML reader's message; the two size reasons quote the
    // bound from limits, not the count reached when the parse stopped.
    switch (stop.reason) {
    case ParseStop::Reason::None:
        return std::nullopt;
    case ParseStop::Reason::Malformed:
        return Error{errorDomain, Unreadable,
                     QStringLiteral("The workbook’s %1 could not be read: %2.").arg(part, stop.detail)};
    case ParseStop::Reason::TooManyCells:
        return Error{errorDomain, SheetTooLarge,
                     QStringLiteral("The worksheet is too large to read: its rows and columns make more than %1 "
                                    "cells.")
                         .arg(roundCount(limits.maxCells))};
    case ParseStop::Reason::TooMuchText:
        return Error{errorDomain, TextTooLarge,
                     QStringLiteral("The workbook holds too much text to read: its cells add up to more than %1 "
                                    "characters.")
                         .arg(roundCount(limits.maxTextChars))};
    case ParseStop::Reason::Cancelled:
        return Error{errorDomain, Cancelled, QStringLiteral("Reading the workbook was cancelled.")};
    }
    // Reached only for a reason value outside the listed enumerators.
    return std::nullopt;
}

Result<Rows> readOpened(ZipReader& zip, const ReadLimits& limits, FaultyRows* faults)
{
    ParseOptions options;
    options.maxCells = limits.maxCells;
    options.maxTextChars = limits.maxTextChars;
    options.cancelled = limits.cancelled;

    QStringList shared;
    // A missing shared-string table is not an error: the sheet is then read against an empty
    // table, so any cell naming a shared string becomes a faulty row.
    const ZipReader::Entry strings = zip.read("xl/sharedStrings.xml");
    if (strings.status == ZipReader::Status::Ok) {
        ParseStop stop;
        shared = SharedStringsParser::parse(strings.data, options, &stop);
        if (auto error = stopError(stop, QStringLiteral("shared strings"), limits))
            return *error;
    } else if (strings.status == ZipReader::Status::Failed) {
        return unzipError(); // present but over a cap or corrupt: an archive we cannot unpack
    }

    const ZipReader::Entry sheet = zip.read("xl/worksheets/sheet1.xml");
    if (sheet.status == ZipReader::Status::Missing)
        return Error{errorDomain, SheetMissing,
                     QStringLiteral("The workbook has no first worksheet (xl/worksheets/sheet1.xml).")};
    if (sheet.status == ZipReader::Status::Failed)
        return unzipError();

    ParseStop stop;
    FaultyRows found;
    Rows rows = SheetParser::parse(sheet.data, shared, options, &stop, &found);
    if (auto error = stopError(stop, QStringLiteral("sheet"), limits))
        return *error;
    // With a faults list, the caller gets every faulty row and the rows as read, with those cells
    // empty; without one, the first faulty row turns the whole read into an Unreadable error.
    if (faults) {
        *faults = std::move(found);
    } else if (!found.isEmpty()) {
        return Error{errorDomain, Unreadable,
                     QStringLiteral("The workbook’s sheet could not be read: a cell in row %1 names a shared string "
                                    "the workbook does not hold.")
                         .arg(found.constFirst().sheetRow)};
    }
    return rows;
}

} // namespace

Result<Rows> readFirstSheet(const QString& path, const ReadLimits& limits, FaultyRows* faults)
{
    // The two entry points differ only in how the archive is opened; a failed open reports the
    // same unzip error as a corrupt entry.
    ZipReader zip(limits.maxEntryBytes, limits.maxTotalBytes);
    if (!zip.openFile(path))
        return unzipError();
    return readOpened(zip, limits, faults);
}

Result<Rows> readFirstSheetFromData(const QByteArray& package, const ReadLimits& limits, FaultyRows* faults)
{
    ZipReader zip(limits.maxEntryBytes, limits.maxTotalBytes);
    if (!zip.openData(package))
        return unzipError();
    return readOpened(zip, limits, faults);
}

} // namespace kv::XLSX
