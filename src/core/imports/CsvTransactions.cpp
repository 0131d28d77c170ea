#include "core/imports/CsvTransactions.h"
#include "core/model/TextTrim.h"

#include "core/imports/CsvDate.h"
#include "core/model/Clock.h"
#include "core/model/Plausible.h"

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

QList<Transaction> importTransactions(const Rows& rows)
{
    QList<Transaction> result;
    if (rows.isEmpty())
        return result;
    const QMap<QString, int> map = headerMap(rows.first());
    const QString kDate = QStringLiteral("date"), kPayee = QStringLiteral("payee"),
                  kCategory = QStringLiteral("category"), kAmount = QStringLiteral("amount"),
                  kType = QStringLiteral("type"), kNote = QStringLiteral("note");
    if (!map.contains(kAmount))
        return result;
    result.reserve(rows.size() - 1);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        const auto number = parseDecimal(amountText(cell(row, map, kAmount)));
        if (!number || *number == 0.0 || !plausible::isAmount(*number))
            continue;

        Transaction tx;
        tx.amount = std::fabs(*number);
        const QString payee = cell(row, map, kPayee);
        tx.payee = payee.isEmpty() ? QStringLiteral("Imported") : payee;
        const QString category = cell(row, map, kCategory);
        tx.category = category.isEmpty() ? QStringLiteral("Other") : category;
        tx.currency = QStringLiteral("USD");
        const QString type = cell(row, map, kType);
        const QString lowerType = type.toLower();
        const bool income = lowerType.contains(QLatin1String("income")) ||
                            lowerType.contains(QLatin1String("credit")) || (type.isEmpty() && *number < 0);
        tx.type = income ? TxType::Income : TxType::Expense;
        tx.note = cell(row, map, kNote);
        const auto date = parseDate(cell(row, map, kDate));
        tx.date = date ? *date : Clock::now();
        result.append(std::move(tx));
    }
    return result;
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

QString exportTransactions(const QList<Transaction>& transactions)
{
    QString out = row({QStringLiteral("Date"), QStringLiteral("Payee"), QStringLiteral("Category"),
                       QStringLiteral("Amount"), QStringLiteral("Type"), QStringLiteral("Note")});
    out += u'\n';
    out.reserve(out.size() + transactions.size() * 64);
    for (const Transaction& tx : transactions) {
        out += row({exportDate(tx.date), tx.payee, tx.category, twoDecimals(tx.amount), toString(tx.type), tx.note});
        out += u'\n';
    }
    return out;
}

} // namespace kv::CSV
