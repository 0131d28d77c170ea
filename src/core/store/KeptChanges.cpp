#include "core/store/KeptChanges.h"

#include "core/model/DataFile.h"
#include "core/model/JsonReader.h"
#include "core/store/DocumentMerge.h"
#include "core/store/FileOps.h"
#include "core/store/SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <string>
#include <string_view>

namespace kv {

namespace {

constexpr std::string_view kKeptKey = "keptChanges";
// The start of a file read for its header: the fields before the base and the marks, which may be long.
constexpr qint64 kHeaderBytes = qint64(64) * 1024;

Error keptError(const QString& message)
{
    return Error{QStringLiteral("KeptChanges"), 1, message};
}

// Every list of the document, in the order the data file writes them.
template <typename Visit>
void forEachList(Visit&& visit)
{
    visit(&AppData::accounts);
    visit(&AppData::budgets);
    visit(&AppData::contacts);
    visit(&AppData::debts);
    visit(&AppData::goals);
    visit(&AppData::holdings);
    visit(&AppData::recurring);
    visit(&AppData::reports);
    visit(&AppData::rules);
    visit(&AppData::transactions);
    visit(&AppData::wishlist);
}

template <typename T>
QHash<QUuid, qsizetype> positionsById(const QList<T>& list)
{
    QHash<QUuid, qsizetype> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        out.insert(list.at(i).id, i);
    return out;
}

// The records of `now` added or changed since `inFile` go to `changed`, their versions in the file
// and the records deleted since to `was`.
template <typename T>
void collectTouched(const QList<T>* inFile, const QList<T>& now, QList<T>& changed, QList<T>& was)
{
    const QHash<QUuid, qsizetype> index = inFile ? positionsById(*inFile) : QHash<QUuid, qsizetype>();
    QSet<QUuid> stayed;
    stayed.reserve(now.size());
    for (const T& record : now) {
        const auto it = index.constFind(record.id);
        if (it == index.cend()) {
            changed.append(record);
            continue;
        }
        stayed.insert(record.id);
        const T& before = inFile->at(*it);
        if (!(before == record)) {
            changed.append(record);
            was.append(before);
        }
    }
    if (!inFile)
        return;
    for (const T& record : *inFile) {
        if (!stayed.contains(record.id))
            was.append(record);
    }
}

// `current` with the touched records as `kept` has them: each in its place where `current` has it,
// the others after them; a touched record that `kept` lacks is left out.
template <typename T>
QList<T> withTouched(const QList<T>& current, const QList<T>& kept, const QSet<QUuid>& touched)
{
    if (touched.isEmpty())
        return current;
    const QHash<QUuid, qsizetype> index = positionsById(kept);
    QList<T> out;
    out.reserve(current.size() + kept.size());
    QSet<QUuid> placed;
    for (const T& record : current) {
        if (!touched.contains(record.id)) {
            out.append(record);
            continue;
        }
        const auto it = index.constFind(record.id);
        if (it != index.cend()) {
            out.append(kept.at(*it));
            placed.insert(record.id);
        }
    }
    for (const T& record : kept) {
        if (!placed.contains(record.id))
            out.append(record);
    }
    return out;
}

// A text as a JSON string, quotes and escapes included.
QByteArray jsonText(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString upperId(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The fields of "keptChanges" up to the base (the header), or all of them. `whole` is what `r`
// reads, so the base's bytes can be handed to the data file's decoder as they stand.
bool readKept(detail::JsonReader& r, QByteArrayView whole, KeptChanges& out, QByteArrayView* base)
{
    if (!r.beginObject())
        return false;
    std::string_view next;
    while (r.nextKey(next)) {
        const std::string key(next); // the reader's view of it ends with the next read
        QString text;
        if (key == "keptAt" && r.readString(text)) {
            out.keptAt = QDateTime::fromString(text, Qt::ISODate);
        } else if (key == "dataFile" && r.readString(text)) {
            out.dataFile = text;
        } else if (key == "dataDirectory" && r.readString(text)) {
            out.dataDirectory = text;
        } else if (!base && (key == "derivedInBulk" || key == "base")) {
            return true; // the header ends here
        } else if (key == "derivedInBulk" && r.beginArray()) {
            while (r.nextElement()) {
                if (r.readString(text) && !QUuid(text).isNull())
                    out.derivedInBulk.insert(QUuid(text));
                else
                    r.skipValue();
            }
        } else if (key == "base") {
            const qsizetype from = whole.size() - r.remainingBytes();
            r.skipValue();
            *base = whole.sliced(from, whole.size() - r.remainingBytes() - from);
        } else {
            r.skipValue();
        }
    }
    return !r.failed();
}

Result<AppData> decodedCleanly(QByteArrayView bytes, const QString& part)
{
    auto decoded = DataFile::decode(bytes);
    if (!decoded)
        return keptError(QStringLiteral("The kept changes could not be read (%1).").arg(decoded.error().description()));
    if (!decoded.value().clean()) {
        return keptError(QStringLiteral("The kept changes could not be read completely (%1: %2).")
                             .arg(part, decoded.value().faults.describe()));
    }
    return std::move(decoded.value().data);
}

} // namespace

KeptChanges KeptChanges::between(const AppData* inFile, const AppData& now, const DerivedInBulk& derived)
{
    KeptChanges out;
    forEachList([&](auto list) {
        collectTouched(inFile ? &(inFile->*list) : nullptr, now.*list, out.now.*list, out.base.*list);
    });
    out.now.settings = now.settings;
    out.now.fxRates = now.fxRates;
    if (inFile) {
        out.base.settings = inFile->settings;
        out.base.fxRates = inFile->fxRates;
    }
    blankSecrets(out.now.settings);
    blankSecrets(out.base.settings);
    if (!derived.isEmpty()) {
        const QHash<QUuid, qsizetype> before = positionsById(out.base.transactions);
        for (const Transaction& tx : std::as_const(out.now.transactions)) {
            const auto it = before.constFind(tx.id);
            if (it != before.cend() && derived.yieldsToDeletion(out.base.transactions.at(*it), tx))
                out.derivedInBulk.insert(tx.id);
        }
    }
    return out;
}

bool KeptChanges::isEmpty() const
{
    bool noRecords = true;
    forEachList([&](auto list) { noRecords = noRecords && (now.*list).isEmpty() && (base.*list).isEmpty(); });
    return noRecords && now.settings == base.settings && now.fxRates == base.fxRates;
}

Result<QByteArray> KeptChanges::encode() const
{
    AppData changed = now;
    AppData was = base;
    blankSecrets(changed.settings);
    blankSecrets(was.settings);
    auto nowBytes = DataFile::encode(changed);
    if (!nowBytes)
        return nowBytes.error();
    auto baseBytes = DataFile::encode(was);
    if (!baseBytes)
        return baseBytes.error();
    QList<QUuid> marks(derivedInBulk.cbegin(), derivedInBulk.cend());
    std::sort(marks.begin(), marks.end());

    // "keptChanges" first, its short fields before the long ones, so the header is read from the
    // file's first bytes; then the changed records, as the data file lays them out.
    QByteArray out;
    out.reserve(nowBytes.value().size() + baseBytes.value().size() + marks.size() * 40 + 512);
    out += "{\n  \"keptChanges\" : {\n    \"version\" : 1,\n    \"keptAt\" : ";
    out += jsonText(keptAt.toUTC().toString(Qt::ISODate));
    out += ",\n    \"dataFile\" : " + jsonText(dataFile);
    out += ",\n    \"dataDirectory\" : " + jsonText(dataDirectory);
    out += ",\n    \"derivedInBulk\" : [";
    for (qsizetype i = 0; i < marks.size(); ++i) {
        out += i == 0 ? "\n      " : ",\n      ";
        out += jsonText(upperId(marks.at(i)));
    }
    out += marks.isEmpty() ? "]" : "\n    ]";
    out += ",\n    \"base\" : ";
    out += baseBytes.value();
    out += "\n  },";
    out += QByteArrayView(nowBytes.value()).sliced(1); // the changed records' document, without its "{"
    return out;
}

Result<KeptChanges> KeptChanges::decode(QByteArrayView bytes)
{
    if (bytes.size() > DataFile::maxFileBytes())
        return DataFile::tooLarge(bytes.size());
    KeptChanges out;
    QByteArrayView baseBytes;
    detail::JsonReader r(bytes);
    if (!r.beginObject())
        return keptError(QStringLiteral("The kept changes are not a document of Quorb."));
    std::string_view key;
    while (r.nextKey(key)) {
        if (key != kKeptKey) {
            r.skipValue();
            continue;
        }
        if (!readKept(r, bytes, out, &baseBytes))
            break;
    }
    if (r.failed() || !r.atEnd())
        return keptError(QStringLiteral("The kept changes could not be read (%1).").arg(r.errorText()));
    auto now = decodedCleanly(bytes, QStringLiteral("the changed records"));
    if (!now)
        return now.error();
    out.now = std::move(now.value());
    if (!baseBytes.isEmpty()) {
        auto base = decodedCleanly(baseBytes, QStringLiteral("their earlier versions"));
        if (!base)
            return base.error();
        out.base = std::move(base.value());
    } else {
        // Kept whole by an older version: nothing is known of what the file held then.
        out.base.settings = AppSettings();
        out.base.fxRates.clear();
    }
    return out;
}

Result<KeptChanges> KeptChanges::read(const QString& path)
{
    qint64 size = 0;
    auto bytes = fileops::readAll(path, DataFile::maxFileBytes(), &size);
    if (!bytes && size > DataFile::maxFileBytes())
        return DataFile::tooLarge(size);
    if (!bytes)
        return bytes.error();
    return decode(bytes.value());
}

KeptChanges::Header KeptChanges::readHeader(const QString& path)
{
    Header header;
    if (!QFileInfo(path).isFile())
        return header;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return header;
    const QByteArray start = file.read(kHeaderBytes);
    detail::JsonReader r(start);
    std::string_view key;
    if (!r.beginObject() || !r.nextKey(key) || key != kKeptKey)
        return header;
    KeptChanges fields;
    readKept(r, start, fields, nullptr);
    header.keptAt = fields.keptAt;
    header.dataDirectory = fields.dataDirectory;
    return header;
}

Result<AppData> KeptChanges::bringInto(const AppData& current) const
{
    // The base and this side are the document as it is, with the touched records as they were in
    // the file and as they were kept: every record untouched here takes what `current` holds.
    AppData was = current;
    AppData mine = current;
    forEachList([&](auto list) {
        QSet<QUuid> touched;
        for (const auto& record : now.*list)
            touched.insert(record.id);
        for (const auto& record : base.*list)
            touched.insert(record.id);
        was.*list = withTouched(current.*list, base.*list, touched);
        mine.*list = withTouched(current.*list, now.*list, touched);
    });
    was.settings = base.settings;
    was.fxRates = base.fxRates;
    mine.settings = now.settings;
    mine.fxRates = now.fxRates;
    // The keys live outside the document; the ones `current` holds stay.
    applySecrets(was.settings, secretsOf(current.settings));
    applySecrets(mine.settings, secretsOf(current.settings));
    DerivedInBulk marks;
    for (const Transaction& tx : now.transactions) {
        if (derivedInBulk.contains(tx.id))
            marks.mark(tx, 0);
    }
    return mergeDocuments(was, mine, current, marks);
}

} // namespace kv
