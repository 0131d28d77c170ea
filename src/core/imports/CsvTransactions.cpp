#include "core/imports/CsvTransactions.h"

#include "core/imports/CsvDate.h"
#include "core/model/Clock.h"
#include "core/model/LongTexts.h"
#include "core/model/Plausible.h"
#include "core/model/TextTrim.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kv::CSV {
namespace {

struct KeyWords
{
    const char* key;
    std::initializer_list<const char*> words;
};

// Tested in this order; a key takes the first column that matches while it has none.
const KeyWords kKeys[] = {
    {"date", {"date"}},
    {"payee", {"payee", "description", "merchant", "name"}},
    {"category", {"categ"}},
    {"amount", {"amount", "value", "total"}},
    {"type", {"type", "debit/credit"}},
    {"note", {"note", "memo", "comment"}},
};

QString cell(const QStringList& row, const QMap<QString, int>& map, const QString& key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it.value() < 0 || it.value() >= row.size())
        return QString();
    return kv::trimSpacesAndTabs(row[it.value()]);
}

QString amountText(const QString& raw)
{
    QString cleaned;
    cleaned.reserve(raw.size());
    for (QChar c : raw) {
        if (c != u',' && c != u'$' && c != QChar(0x20AC) && c != QChar(0x00A3))
            cleaned += c;
    }
    return cleaned;
}

} // namespace

QMap<QString, int> headerMap(const QStringList& header)
{
    QMap<QString, int> map;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString text = kv::trimSpacesAndTabs(header[i].toLower());
        for (const KeyWords& k : kKeys) {
            const QString key = QLatin1String(k.key);
            if (map.contains(key))
                continue;
            bool matched = false;
            for (const char* word : k.words) {
                if (text.contains(QLatin1String(word))) {
                    matched = true;
                    break;
                }
            }
            if (matched) {
                map.insert(key, int(i));
                break;
            }
        }
    }
    return map;
}

namespace {

const QString kDate = QStringLiteral("date"), kPayee = QStringLiteral("payee"), kCategory = QStringLiteral("category"),
              kAmount = QStringLiteral("amount"), kType = QStringLiteral("type"), kNote = QStringLiteral("note");

struct ReadRow
{
    Transaction tx;
    bool dated = false; // the date came from the row, not from the clock
};

// The transaction of one data row; none when the row has no usable, non-zero amount.
std::optional<ReadRow> readRow(const QStringList& row, const QMap<QString, int>& map)
{
    const auto number = parseDecimal(amountText(cell(row, map, kAmount)));
    if (!number || *number == 0.0 || !plausible::isAmount(*number))
        return std::nullopt;

    ReadRow read;
    Transaction& tx = read.tx;
    tx.amount = std::fabs(*number);
    const QString payee = cell(row, map, kPayee);
    tx.payee = payee.isEmpty() ? QStringLiteral("Imported") : payee;
    const QString category = cell(row, map, kCategory);
    tx.category = category.isEmpty() ? QStringLiteral("Other") : category;
    tx.currency = QStringLiteral("USD");
    const QString type = cell(row, map, kType);
    const QString lowerType = type.toLower();
    const bool income = lowerType.contains(QLatin1String("income")) || lowerType.contains(QLatin1String("credit")) ||
                        (type.isEmpty() && *number < 0);
    tx.type = income ? TxType::Income : TxType::Expense;
    tx.note = cell(row, map, kNote);
    const auto date = parseDate(cell(row, map, kDate));
    read.dated = date.has_value();
    tx.date = date ? *date : Clock::now();
    return read;
}

bool isBlank(const QStringList& row)
{
    return std::all_of(row.cbegin(), row.cend(),
                       [](const QString& field) { return kv::trimSpacesAndTabs(field).isEmpty(); });
}

Error unreadable(const QString& fileName, const QString& why)
{
    return Error{importErrorDomain, NothingReadable,
                 QStringLiteral("Nothing was imported from \u201C%1\u201D: %2").arg(fileName, why)};
}

} // namespace

QList<Transaction> importTransactions(const Rows& rows)
{
    QList<Transaction> result;
    if (rows.isEmpty())
        return result;
    const QMap<QString, int> map = headerMap(rows.first());
    if (!map.contains(kAmount))
        return result;
    result.reserve(rows.size() - 1);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        if (std::optional<ReadRow> read = readRow(rows[r], map))
            result.append(std::move(read->tx));
    }
    return result;
}

Result<RowsRead> readTransactions(const Rows& rows, const QString& fileName, const CancelCheck& cancelled,
                                  const QSet<qsizetype>& unreadableRows, const QString& unreadableWhy)
{
    bool hasDataRows = false;
    for (qsizetype r = 1; r < rows.size() && !hasDataRows; ++r)
        hasDataRows = !isBlank(rows[r]) || unreadableRows.contains(r);
    if (!hasDataRows)
        return RowsRead{importTransactions(rows), 0};
    // Why rows the file's reader could not read gave nothing, in the reader's words.
    const QString why = unreadableWhy.isEmpty() ? QStringLiteral("some of its rows could not be read") : unreadableWhy;
    const QMap<QString, int> map = headerMap(rows.first());
    if (!map.contains(kAmount)) {
        // A header the reader could not read whole may well name an amount column.
        if (unreadableRows.contains(0))
            return unreadable(fileName, why + QLatin1Char('.'));
        return unreadable(fileName, QStringLiteral("its first row names no amount column (Amount, Value or Total). "
                                                   "Columns must be separated by commas."));
    }
    RowsRead read;
    read.transactions.reserve(rows.size() - 1);
    bool anyDated = false;
    // A row's dates are tried in several patterns: asking every few thousand rows is often enough.
    constexpr qsizetype kCheckEvery = 2048;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        if (cancelled && r % kCheckEvery == 0 && cancelled())
            return Error{importErrorDomain, ReadCancelled, QStringLiteral("Reading the file was cancelled.")};
        if (unreadableRows.contains(r)) {
            ++read.skippedRows;
            continue;
        }
        if (std::optional<ReadRow> row = readRow(rows[r], map)) {
            anyDated = anyDated || row->dated;
            read.transactions.append(std::move(row->tx));
        } else if (!isBlank(rows[r])) {
            ++read.skippedRows;
        }
    }
    if (read.transactions.isEmpty()) {
        // Rows skipped unread hold amounts nobody looked at: the reason is theirs.
        int unread = 0;
        for (qsizetype r = 1; r < rows.size(); ++r)
            unread += unreadableRows.contains(r) ? 1 : 0;
        if (unread > 0 && unread == read.skippedRows)
            return unreadable(fileName, why + QLatin1Char('.'));
        if (unread > 0) {
            return unreadable(fileName, why + QStringLiteral(", and no other row has an amount that reads as a number "
                                                             "(such as 1234.56) other than zero."));
        }
        return unreadable(fileName, QStringLiteral("no row has an amount that reads as a number (such as 1234.56) "
                                                   "other than zero."));
    }
    // Rows whose date alone is unreadable are dated now; a file in which no date reads at all is
    // in a form this reader does not know, and every row would land on today.
    if (map.contains(kDate) && !anyDated) {
        return unreadable(fileName,
                          QStringLiteral("no row has a date that reads as one (such as 2024-03-05 or 03/05/2024)."));
    }
    return read;
}

namespace {

// "%.2f" as the C locale writes it (exact rounding of the binary value), whatever LC_NUMERIC the
// application runs under: the C library's printf would write a decimal comma in many locales.
QString twoDecimals(double value)
{
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, result.ptr - buf);
}

} // namespace

QString exportDate(const QDateTime& instant)
{
    // ASCII digits and the Gregorian calendar whatever the locale, so the file reads back anywhere.
    return instant.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString exportTransactions(const TransactionList& transactions)
{
    QString out = row({QStringLiteral("Date"), QStringLiteral("Payee"), QStringLiteral("Category"),
                       QStringLiteral("Amount"), QStringLiteral("Type"), QStringLiteral("Note")});
    out += u'\n';
    out.reserve(out.size() + transactions.size() * 64);
    for (const Transaction& tx : transactions) {
        // A text held shortened since it was read goes out whole, as the data file keeps it.
        out += row({exportDate(tx.date), longtexts::original(tx.payee), longtexts::original(tx.category),
                    twoDecimals(tx.amount), toString(tx.type), longtexts::original(tx.note)});
        out += u'\n';
    }
    return out;
}

} // namespace kv::CSV
