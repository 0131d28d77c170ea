#include "core/model/DataFile.h"

#include "core/model/CodecInternal.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace kv {
namespace {

const QString kDomain = QStringLiteral("DataFile");

Error notJson(const QString& detail)
{
    return Error{kDomain, DataFile::NotJson, QStringLiteral("The data file is not valid JSON (%1).").arg(detail)};
}

// "3.1 GB" or "257 MB": rounded up, so a size just past the bound never reads as the bound itself.
QString sizeText(qint64 bytes)
{
    constexpr qint64 kMB = qint64(1) << 20;
    constexpr qint64 kGB = qint64(1) << 30;
    if (bytes >= kGB) {
        const qint64 tenths = (bytes * 10 + kGB - 1) / kGB;
        return QStringLiteral("%1.%2 GB").arg(tenths / 10).arg(tenths % 10);
    }
    return QStringLiteral("%1 MB").arg((bytes + kMB - 1) / kMB);
}

// Rough output size: pretty-printed transactions run near 600 bytes each.
qsizetype estimateSize(const AppData& data)
{
    return 4096 + qsizetype(data.transactions.size()) * 640 +
           qsizetype(data.budgets.size() + data.goals.size() + data.wishlist.size() + data.recurring.size() +
                     data.contacts.size() + data.accounts.size() + data.rules.size() + data.holdings.size()) *
               400 +
           qsizetype(data.debts.size()) * 800 + qsizetype(data.fxRates.size()) * 32;
}

template <typename T>
Result<QByteArray> encodeOne(const T& record, qsizetype reserve = 1024)
{
    detail::JsonWriter w(reserve);
    detail::writeRecord(w, record);
    if (w.failed())
        return Error{kDomain, DataFile::NotWritable,
                     QStringLiteral("The data cannot be written: %1.").arg(w.failure())};
    return w.take();
}

Result<QJsonObject> objectFromBytes(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (!doc.isObject())
        return notJson(error.errorString());
    return doc.object();
}

} // namespace

Error DataFile::tooLarge(qint64 size)
{
    return Error{kDomain, TooLarge,
                 QStringLiteral("The data file is %1, larger than the %2 Quorb reads.")
                     .arg(sizeText(size), sizeText(kMaxFileBytes))};
}

Result<DecodedDocument> DataFile::decode(QByteArrayView bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return tooLarge(bytes.size());
    detail::JsonReader r(bytes);
    DecodedDocument doc;
    const auto kind = r.peek();
    if (kind != detail::JsonReader::Kind::Object) {
        if (kind == detail::JsonReader::Kind::Invalid) {
            r.skipValue(); // records the reason
            return notJson(r.errorText());
        }
        r.skipValue();
        if (!r.atEnd())
            return notJson(r.errorText());
        return Error{kDomain, RootNotObject, QStringLiteral("The data file's root is not a JSON object.")};
    }
    detail::readDocument(r, doc.data, doc.faults);
    if (!r.atEnd())
        return notJson(r.errorText());
    return doc;
}

Result<QByteArray> DataFile::encode(const AppData& data)
{
    return encodeOne(data, estimateSize(data));
}

Result<QByteArray> DataFile::encodeRecord(const Transaction& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const Budget& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const WishlistItem& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const RecurringRule& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const SavingsGoal& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const Contact& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const Account& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const Debt& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const CategoryRule& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const SavedReport& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const Holding& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const Split& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const DebtPayment& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const ChatMessage& record)
{
    return encodeOne(record);
}
Result<QByteArray> DataFile::encodeRecord(const AppSettings& record)
{
    return encodeOne(record);
}

template <typename T>
Result<T> DataFile::decodeRecord(QByteArrayView json)
{
    detail::JsonReader r(json);
    T record{};
    const bool ok = detail::readRecord(r, record);
    if (!r.atEnd())
        return notJson(r.errorText());
    if (!ok)
        return Error{kDomain, RecordUnreadable, QStringLiteral("The record cannot be read.")};
    if (r.hasRepeatedKeys())
        return Error{kDomain, RecordUnreadable, QStringLiteral("The record holds a key more than once.")};
    return record;
}

template <typename T>
Result<QJsonObject> DataFile::toJsonObject(const T& record)
{
    auto bytes = encodeRecord(record);
    if (!bytes)
        return bytes.error();
    return objectFromBytes(bytes.value());
}

template <typename T>
Result<T> DataFile::fromJsonObject(const QJsonObject& object)
{
    return decodeRecord<T>(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Result<QJsonObject> DataFile::toJsonObject(const AppData& data)
{
    auto bytes = encode(data);
    if (!bytes)
        return bytes.error();
    return objectFromBytes(bytes.value());
}

Result<DecodedDocument> DataFile::fromJsonObject(const QJsonObject& object)
{
    return decode(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

#define KV_DATAFILE_RECORD(T)                                                                                          \
    template Result<T> DataFile::decodeRecord<T>(QByteArrayView);                                                      \
    template Result<QJsonObject> DataFile::toJsonObject<T>(const T&);                                                  \
    template Result<T> DataFile::fromJsonObject<T>(const QJsonObject&);

KV_DATAFILE_RECORD(Transaction)
KV_DATAFILE_RECORD(Budget)
KV_DATAFILE_RECORD(WishlistItem)
KV_DATAFILE_RECORD(RecurringRule)
KV_DATAFILE_RECORD(SavingsGoal)
KV_DATAFILE_RECORD(Contact)
KV_DATAFILE_RECORD(Account)
KV_DATAFILE_RECORD(Debt)
KV_DATAFILE_RECORD(CategoryRule)
KV_DATAFILE_RECORD(SavedReport)
KV_DATAFILE_RECORD(Holding)
KV_DATAFILE_RECORD(Split)
KV_DATAFILE_RECORD(DebtPayment)
KV_DATAFILE_RECORD(ChatMessage)
KV_DATAFILE_RECORD(AppSettings)

#undef KV_DATAFILE_RECORD

} // namespace kv
