#include "core/store/KeptChangesFile.h"

#include "core/model/DataFile.h"
#include "core/model/JsonReader.h"
#include "core/store/FileOps.h"
#include "core/store/SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QUuid>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace kv {

namespace {

constexpr std::string_view kKeptKey = "keptChanges";
// The start of a file read for its header: the fields before the base and the marks, which may be long.
constexpr qint64 kHeaderBytes = qint64(64) * 1024;

Error keptError(const QString& message)
{
    return Error{QStringLiteral("KeptChanges"), 1, message};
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

Result<QByteArray> KeptChangesFile::encode(const KeptChanges& changes)
{
    AppData changed = changes.now;
    AppData was = changes.base;
    blankSecrets(changed.settings);
    blankSecrets(was.settings);
    auto nowBytes = DataFile::encode(changed);
    if (!nowBytes)
        return nowBytes.error();
    auto baseBytes = DataFile::encode(was);
    if (!baseBytes)
        return baseBytes.error();
    QList<QUuid> marks(changes.derivedInBulk.cbegin(), changes.derivedInBulk.cend());
    std::sort(marks.begin(), marks.end());

    // "keptChanges" first, its short fields before the long ones, so the header is read from the
    // file's first bytes; then the changed records, as the data file lays them out.
    QByteArray out;
    out.reserve(nowBytes.value().size() + baseBytes.value().size() + marks.size() * 40 + 512);
    out += "{\n  \"keptChanges\" : {\n    \"version\" : 1,\n    \"keptAt\" : ";
    out += jsonText(changes.keptAt.toUTC().toString(Qt::ISODate));
    out += ",\n    \"dataFile\" : " + jsonText(changes.dataFile);
    out += ",\n    \"dataDirectory\" : " + jsonText(changes.dataDirectory);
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

Result<KeptChanges> KeptChangesFile::decode(QByteArrayView bytes)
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

Result<KeptChanges> KeptChangesFile::read(const QString& path)
{
    qint64 size = 0;
    auto bytes = fileops::readAll(path, DataFile::maxFileBytes(), &size);
    if (!bytes && size > DataFile::maxFileBytes())
        return DataFile::tooLarge(size);
    if (!bytes)
        return bytes.error();
    return decode(bytes.value());
}

KeptChangesFile::Header KeptChangesFile::readHeader(const QString& path)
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

} // namespace kv
