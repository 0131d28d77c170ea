#include "core/imports/Xlsx.h"
#include "core/imports/XlsxParsers.h"
#include "core/imports/ZipReader.h"

namespace kv::XLSX {
namespace {

Error unzipError()
{
    return Error{errorDomain, UnzipFailed, QStringLiteral("Could not unzip xlsx file.")};
}

Result<Rows> readOpened(ZipReader& zip, const ReadLimits& limits)
{
    QStringList shared;
    const ZipReader::Entry strings = zip.read("xl/sharedStrings.xml");
    if (strings.status == ZipReader::Status::Ok)
        shared = SharedStringsParser::parse(strings.data);
    else if (strings.status == ZipReader::Status::Failed)
        return unzipError(); // present but over a cap or corrupt: an archive we cannot unpack

    const ZipReader::Entry sheet = zip.read("xl/worksheets/sheet1.xml");
    if (sheet.status == ZipReader::Status::Missing)
        return Error{errorDomain, SheetMissing,
                     QStringLiteral("The workbook has no first worksheet (xl/worksheets/sheet1.xml).")};
    if (sheet.status == ZipReader::Status::Failed)
        return unzipError();

    bool tooLarge = false;
    Rows rows = SheetParser::parse(sheet.data, shared, limits.maxCells, &tooLarge);
    if (tooLarge)
        return Error{errorDomain, SheetTooLarge, QStringLiteral("The worksheet is too large to read.")};
    return rows;
}

} // namespace

Result<Rows> readFirstSheet(const QString& path, const ReadLimits& limits)
{
    ZipReader zip(limits.maxEntryBytes, limits.maxTotalBytes);
    if (!zip.openFile(path))
        return unzipError();
    return readOpened(zip, limits);
}

Result<Rows> readFirstSheetFromData(const QByteArray& package, const ReadLimits& limits)
{
    ZipReader zip(limits.maxEntryBytes, limits.maxTotalBytes);
    if (!zip.openData(package))
        return unzipError();
    return readOpened(zip, limits);
}

} // namespace kv::XLSX
