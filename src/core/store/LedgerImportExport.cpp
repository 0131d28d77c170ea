#include "core/store/LedgerImportExport.h"

#include "core/imports/Csv.h"
#include "core/imports/CsvTransactions.h"
#include "core/imports/Xlsx.h"
#include "core/imports/XlsxExport.h"
#include "core/store/AppStore.h"
#include "core/store/FileOps.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace kv::ledgerio {

QString csvExportName(const QDate& day)
{
    return QStringLiteral("transactions-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

QString xlsxExportName(const QDate& day)
{
    return QStringLiteral("Quorb-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx");
}

Status writeCsv(const AppStore& store, const QString& path)
{
    return fileops::writeAtomically(path, CSV::exportTransactions(store.data().transactions).toUtf8());
}

Status writeWorkbook(const AppStore& store, const QString& path)
{
    return XLSX::exportWorkbook(store.data(), path);
}

Result<QList<Transaction>> readCsv(const QString& path)
{
    Result<QByteArray> bytes = fileops::readAll(path);
    if (!bytes)
        return bytes.error();
    // Stateless: a sequence cut off at the end of the file counts as an error instead of being
    // held back for more input that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes.value());
    // Text that is not UTF-8 is refused rather than imported with replacement characters.
    if (decoder.hasError()) {
        return Error{QStringLiteral("Import"), 1,
                     QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t in the "
                                    "correct format.")
                         .arg(QFileInfo(path).fileName())};
    }
    return CSV::readTransactions(CSV::parse(text), QFileInfo(path).fileName());
}

Result<QList<Transaction>> readWorkbook(const QString& path)
{
    Result<XLSX::Rows> rows = XLSX::readFirstSheet(path);
    if (!rows)
        return rows.error();
    return CSV::readTransactions(rows.value(), QFileInfo(path).fileName());
}

QString categorizedText(int count)
{
    return QStringLiteral("AI categorized %1 transaction%2.")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace kv::ledgerio
