#pragma once

#include "core/model/AppData.h"
#include "core/model/ChatMessage.h"
#include "core/model/DecodeFaults.h"
#include "core/model/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QStringList>

namespace kv {

// A decoded data file. `faults` lists every present, non-null value that could not be read and so
// took its default, every list element left out because it could not be read, every key written
// twice in one object and every record given a new id. A missing or null key is not a fault. A caller about to
// overwrite a file that decoded with faults must keep the original bytes first.
struct DecodedDocument
{
    AppData data;
    DecodeFaults faults;

    bool clean() const { return faults.isEmpty(); }
};

// The data file codec: reads and writes data.json in its exact form (pretty-printed, sorted keys,
// upper-case UUIDs, whole-second UTC instants, absent optionals left out).
class DataFile
{
public:
    DataFile() = delete;

    // Fails only for bytes that are not JSON (including invalid UTF-8, lone surrogate escapes and
    // nesting deeper than kMaxDepth) or a root that is not an object. Every other fault is absorbed
    // by the decoding rules and listed in `faults`: a value that cannot be read takes its default (a
    // number beyond plausible::isStoredNumber cannot be read), a list element that cannot be read is
    // left out (the rest of its list is kept), so is an exchange rate that is not a number or lies
    // beyond isStoredRate (the other rates are kept, a stored 0 among them), a key written
    // twice in one object keeps its first value, and a record whose id an earlier record of its list
    // has gets a new one. A text longer than its field keeps is held shortened (see LongTexts); that
    // is no fault, and encode() writes the original back. More than kMaxFileBytes fails (TooLarge).
    static Result<DecodedDocument> decode(QByteArrayView bytes);
    // Fails when a number is not finite or an instant cannot be written in the file's form.
    static Result<QByteArray> encode(const AppData& data);

    static constexpr int kMaxDepth = 256;
    // The largest data file either program reads. One of 100,000 transactions takes about 50 MB;
    // this leaves room for five times that. A larger file is refused from its size before any of
    // it is read (reading and decoding a few gigabytes can take all the memory there is), and since
    // it may well hold the user's records, it is left as it is, never kept aside and replaced.
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;
    // The largest document an operation that brings records in in bulk may grow to, in either
    // program: an import of any kind (ledger file, statement, import assistant, contacts file,
    // Google contacts) or a QuorbMCP write that would pass it is refused before anything changes.
    // The room between it and kMaxFileBytes is for the single edits (a Quick Add, a changed note)
    // that are never refused, so a document either program writes is one both read again. Both
    // programs write the same layout, so one document has one size whoever writes it; QuorbMCP
    // keeps the same two figures (a test holds them equal).
    static constexpr qint64 kKeepFileBytes = qint64(240) << 20;
    static_assert(kMaxFileBytes - kKeepFileBytes >= qint64(16) << 20, "room for single edits above the keep bound");

    // The bounds in force: the constants above, or those a test set.
    static qint64 maxFileBytes();
    static qint64 keepFileBytes();
    // Test seam: lowers both bounds together (keep below read) so a test can reach them with a
    // small document; zeros put the constants back.
    static void setBoundsForTesting(qint64 readBytes, qint64 keepBytes);

    // Why a data file of `size` bytes is not read, naming its size and the bound (TooLarge).
    static Error tooLarge(qint64 size);
    // Why a save whose file would be `size` bytes writes nothing: neither program would read it
    // (TooLargeToWrite).
    static Error tooLargeToWrite(qint64 size);
    // Why an operation that would grow the document to about `size` bytes changed nothing
    // (PastKeepBound).
    static Error pastKeepBound(qint64 size);
    // "3.1 GB" or "257 MB", rounded up.
    static QString sizeText(qint64 bytes);

    // About what `records` add to the data file as members of one of its top-level lists, in bytes
    // (exact up to a few bytes per list). Costs as much as writing them: for a worker, or for a few
    // records on the GUI thread. Defined for Transaction, Budget and Contact.
    template <typename T>
    static qint64 listedBytes(const QList<T>& records);
    static qint64 listedBytes(const TransactionList& records);

    // Error codes (domain "DataFile").
    enum ErrorCode
    {
        NotJson = 1,
        RootNotObject = 2,
        NotWritable = 3,
        RecordUnreadable = 4,
        TooLarge = 5,
        TooLargeToWrite = 6,
        PastKeepBound = 7,
    };

    // Single records, for the store's merge and for tests. A record's JSON text is the same object
    // the document holds in its list. Decoding follows the record's own style (defaults for missing
    // keys where it has them); a record that cannot be read, or that holds a key twice, gives an
    // error.
    static Result<QByteArray> encodeRecord(const Transaction& record);
    static Result<QByteArray> encodeRecord(const Budget& record);
    static Result<QByteArray> encodeRecord(const WishlistItem& record);
    static Result<QByteArray> encodeRecord(const RecurringRule& record);
    static Result<QByteArray> encodeRecord(const SavingsGoal& record);
    static Result<QByteArray> encodeRecord(const Contact& record);
    static Result<QByteArray> encodeRecord(const Account& record);
    static Result<QByteArray> encodeRecord(const Debt& record);
    static Result<QByteArray> encodeRecord(const CategoryRule& record);
    static Result<QByteArray> encodeRecord(const SavedReport& record);
    static Result<QByteArray> encodeRecord(const Holding& record);
    static Result<QByteArray> encodeRecord(const Split& record);
    static Result<QByteArray> encodeRecord(const DebtPayment& record);
    static Result<QByteArray> encodeRecord(const ChatMessage& record);
    static Result<QByteArray> encodeRecord(const AppSettings& record);

    // T is any record type above.
    template <typename T>
    static Result<T> decodeRecord(QByteArrayView json);

    // The same through QJsonObject, for code that merges JSON trees keyed by `id`.
    template <typename T>
    static Result<QJsonObject> toJsonObject(const T& record);
    template <typename T>
    static Result<T> fromJsonObject(const QJsonObject& object);

    // The whole document as a JSON tree and back (decoding as decode() does).
    static Result<QJsonObject> toJsonObject(const AppData& data);
    static Result<DecodedDocument> fromJsonObject(const QJsonObject& object);
};

// The templates above are explicitly instantiated in DataFile.cpp for every record type that has an
// encodeRecord overload.

} // namespace kv
