/*
 * Implements the data file codec on top of the detail JSON reader and writer. decode refuses input
 * past the read bound before parsing, peeks at the root to tell bad JSON from a non-object root,
 * then hands the object to readDocument, which collects faults instead of failing. Encoding runs
 * writeRecord into a JsonWriter sized from a rough estimate, and the single-record and QJsonObject
 * entry points all pass through those same byte paths, so every form matches the file. Size bounds
 * can be lowered by tests through two process-wide atomics read by maxFileBytes and keepFileBytes.
 */
#include "core/model/DataFile.h"

#include "core/model/CodecInternal.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <atomic>

namespace kv {
namespace {

// Every Error built here carries this domain, so callers match codes from DataFile::ErrorCode.
const QString kDomain = QStringLiteral("DataFile");

// The parser's own reason goes into the message; the code is always NotJson.
Error notJson(const QString& detail)
{
    return Error{kDomain, DataFile::NotJson, QStringLiteral("The data file is not valid JSON (%1).").arg(detail)};
}

// The bounds a test set; zero: the constants.
std::atomic<qint64> g_testReadBytes{0};
// Relaxed atomics: each load sees a whole value, with no ordering against other memory.
std::atomic<qint64> g_testKeepBytes{0};

// Rough output size: pretty-printed transactions run near 600 bytes each.
qsizetype estimateSize(const AppData& data)
{
    // Example: 1,000 transactions and 50 other listed records, with no debts or rates, give 4,096
    // + 640,000 + 20,000 = 664,096 bytes. The figure is only the writer's starting size, not a
    // limit.
    return 4096 + qsizetype(data.transactions.size()) * 640 +
           qsizetype(data.budgets.size() + data.goals.size() + data.wishlist.size() + data.recurring.size() +
                     data.contacts.size() + data.accounts.size() + data.rules.size() + data.holdings.size()) *
               400 +
           qsizetype(data.debts.size()) * 800 + qsizetype(data.fxRates.size()) * 32;
}

template <typename T>
Result<QByteArray> encodeOne(const T& record, qsizetype reserve = 1024)
{
    // Single records start from 1,024 bytes unless a caller passes more.
    detail::JsonWriter w(reserve);
    detail::writeRecord(w, record);
    // Failure is checked once after the whole record is written; any writer failure becomes
    // NotWritable carrying the writer's text.
    if (w.failed())
        return Error{kDomain, DataFile::NotWritable,
                     QStringLiteral("The data cannot be written: %1.").arg(w.failure())};
    return w.take();
}

Result<QJsonObject> objectFromBytes(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A text that does not parse and a root that is not an object both end here as NotJson with
    // the parser's message.
    if (!doc.isObject())
        return notJson(error.errorString());
    return doc.object();
}

} // namespace

QString DataFile::sizeText(qint64 bytes)
{
    constexpr qint64 kMB = qint64(1) << 20;
    constexpr qint64 kGB = qint64(1) << 30;
    if (bytes >= kGB) {
        // Rounds up to tenths: exactly 1.5 GB (1,610,612,736 bytes) gives tenths 15 and "1.5 GB";
        // one byte more gives 16 and "1.6 GB".
        const qint64 tenths = (bytes * 10 + kGB - 1) / kGB;
        return QStringLiteral("%1.%2 GB").arg(tenths / 10).arg(tenths % 10);
    }
    // Rounds up to whole megabytes: 256 MB plus one byte reads "257 MB"; zero bytes reads "0 MB".
    return QStringLiteral("%1 MB").arg((bytes + kMB - 1) / kMB);
}

qint64 DataFile::maxFileBytes()
{
    const qint64 test = g_testReadBytes.load(std::memory_order_relaxed);
    // Zero or a negative test value means the constant is in force.
    return test > 0 ? test : kMaxFileBytes;
}

qint64 DataFile::keepFileBytes()
{
    const qint64 test = g_testKeepBytes.load(std::memory_order_relaxed);
    return test > 0 ? test : kKeepFileBytes;
}

void DataFile::setBoundsForTesting(qint64 readBytes, qint64 keepBytes)
{
    // Two separate stores: a reader between them can see the new read bound with the old keep
    // bound.
    g_testReadBytes.store(readBytes, std::memory_order_relaxed);
    g_testKeepBytes.store(keepBytes, std::memory_order_relaxed);
}

Error DataFile::tooLarge(qint64 size)
{
    // Names the bound now in force, so under a test bound the message shows the test figure.
    return Error{kDomain, TooLarge,
                 QStringLiteral("The data file is %1, larger than the %2 Quorb reads.")
                     .arg(sizeText(size), sizeText(maxFileBytes()))};
}

Error DataFile::tooLargeToWrite(qint64 size)
{
    return Error{kDomain, TooLargeToWrite,
                 QStringLiteral("The data file would be %1, larger than the %2 Quorb reads, so it was left as it "
                                "was. Remove some records to save your changes.")
                     .arg(sizeText(size), sizeText(maxFileBytes()))};
}

Error DataFile::pastKeepBound(qint64 size)
{
    return Error{kDomain, PastKeepBound,
                 QStringLiteral("This would make the data file about %1, larger than the %2 Quorb keeps, so "
                                "nothing was added.")
                     .arg(sizeText(size), sizeText(keepFileBytes()))};
}

namespace {

template <typename Records>
qint64 bytesListed(const Records& records)
{
    using T = typename Records::value_type;
    // Each record as it stands in the file: after ",", its line break and indent, two levels down.
    qint64 total = records.isEmpty() ? 0 : 4; // the line break before "]" of a list that was empty
    // Written at two levels of indent so each record is measured as it stands inside a top-level
    // list.
    detail::JsonWriter w(4096, 2);
    bool first = true;
    for (const T& record : records) {
        detail::writeRecord(w, record);
        // The writer puts the "," before every record but the first; the first one's "," goes
        // between it and the records already in the list.
        total += w.written() + (first ? 1 : 0);
        first = false;
        // Each pass counts one record's bytes and then drops them, so the total grows record by
        // record without keeping the whole list in the writer.
        w.discardWritten();
    }
    return total;
}

} // namespace

template <typename T>
qint64 DataFile::listedBytes(const QList<T>& records)
{
    return bytesListed(records);
}

// TransactionList has its own non-template overload; it shares the same measuring routine.
qint64 DataFile::listedBytes(const TransactionList& records)
{
    return bytesListed(records);
}

// Only these three element types are instantiated; calling listedBytes for any other type fails to
// link.
template qint64 DataFile::listedBytes<Transaction>(const QList<Transaction>&);
template qint64 DataFile::listedBytes<Budget>(const QList<Budget>&);
template qint64 DataFile::listedBytes<Contact>(const QList<Contact>&);

Result<DecodedDocument> DataFile::decode(QByteArrayView bytes)
{
    // The size is checked before a reader exists, so an oversized input is refused without any
    // parsing.
    if (bytes.size() > maxFileBytes())
        return tooLarge(bytes.size());
    detail::JsonReader r(bytes);
    DecodedDocument doc;
    const auto kind = r.peek();
    if (kind != detail::JsonReader::Kind::Object) {
        if (kind == detail::JsonReader::Kind::Invalid) {
            r.skipValue(); // records the reason
            return notJson(r.errorText());
        }
        // A complete non-object root such as "[1,2]" gives RootNotObject; if text follows it, as
        // in "[1] x", the input is reported as not JSON instead.
        r.skipValue();
        if (!r.atEnd())
            return notJson(r.errorText());
        return Error{kDomain, RootNotObject, QStringLiteral("The data file's root is not a JSON object.")};
    }
    // Its result can be ignored: the root is already known to be an object, the only case in which
    // readDocument returns false.
    detail::readDocument(r, doc.data, doc.faults);
    // Trailing text after the root object, or a reader failure inside it, fails the whole decode
    // and drops what was read so far.
    if (!r.atEnd())
        return notJson(r.errorText());
    return doc;
}

Result<QByteArray> DataFile::encode(const AppData& data)
{
    // The full document starts with a buffer sized from its record counts, not the single-record
    // default.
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
    // The order sets which error wins: malformed JSON first, then a record that would not read,
    // then a repeated key. AppSettings is read here without a faults list, so a key it holds twice
    // stays noted and refuses the record.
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
    // Goes through the file's own bytes and reparses them, so the tree holds exactly what the file
    // would.
    auto bytes = encodeRecord(record);
    if (!bytes)
        return bytes.error();
    return objectFromBytes(bytes.value());
}

template <typename T>
Result<T> DataFile::fromJsonObject(const QJsonObject& object)
{
    // A QJsonObject cannot hold one key twice, so the repeated-key error cannot arise on this
    // path.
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
    // The compact text passes the same size bound and decoding rules as a file read from disk.
    return decode(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Instantiates decodeRecord, toJsonObject and fromJsonObject for one record type; a type left out
// of the list below links for none of the three.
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
