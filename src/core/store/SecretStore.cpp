/*
 * Gives the six secret settings names that map to their fields in AppSettings, reads, fills or
 * blanks those fields as a group, and provides two stores for the values: a JSON file read and
 * rewritten whole on each write, and a plain map. secretsOf and blankSecrets pass only names from
 * secretSettingKeys to field, so each lookup they make finds a member; applySecrets takes names
 * from its caller and skips any field cannot place.
 */
#include "core/store/SecretStore.h"

#include "core/model/LongTexts.h"
#include "core/store/FileOps.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv {

const QStringList& secretSettingKeys()
{
    // Built once on first call and shared by every caller; field below must know each name listed
    // here.
    static const QStringList keys{QStringLiteral("apiKey"),
                                  QStringLiteral("openAIKey"),
                                  QStringLiteral("googleKey"),
                                  QStringLiteral("googleClientSecret"),
                                  QStringLiteral("googleRefreshToken"),
                                  QStringLiteral("googleAccessToken")};
    return keys;
}

namespace {

// Returns the member behind a key name, or null for any name that is not one of the six.
QString* field(AppSettings& s, const QString& key)
{
    if (key == QLatin1String("apiKey"))
        return &s.apiKey;
    if (key == QLatin1String("openAIKey"))
        return &s.openAIKey;
    if (key == QLatin1String("googleKey"))
        return &s.googleKey;
    if (key == QLatin1String("googleClientSecret"))
        return &s.googleClientSecret;
    if (key == QLatin1String("googleRefreshToken"))
        return &s.googleRefreshToken;
    if (key == QLatin1String("googleAccessToken"))
        return &s.googleAccessToken;
    return nullptr;
}

} // namespace

SecretMap secretsOf(const AppSettings& settings)
{
    // The copy exists because field needs non-const settings; the caller's settings are never
    // touched.
    AppSettings copy = settings;
    SecretMap out;
    // A secret the data file held too long to show is moved to the keyring whole.
    for (const QString& key : secretSettingKeys())
        out.insert(key, longtexts::original(*field(copy, key)));
    return out;
}

void applySecrets(AppSettings& settings, const SecretMap& secrets)
{
    for (auto it = secrets.cbegin(); it != secrets.cend(); ++it) {
        // A name with no field is skipped, while an empty value does clear its field.
        if (QString* f = field(settings, it.key()))
            *f = it.value();
    }
}

void blankSecrets(AppSettings& settings)
{
    for (const QString& key : secretSettingKeys())
        field(settings, key)->clear();
}

bool hasAnySecret(const AppSettings& settings)
{
    return !settings.apiKey.isEmpty() || !settings.openAIKey.isEmpty() || !settings.googleKey.isEmpty() ||
           !settings.googleClientSecret.isEmpty() || !settings.googleRefreshToken.isEmpty() ||
           !settings.googleAccessToken.isEmpty();
}

FileSecretStore::FileSecretStore(QString path)
    : m_path(std::move(path))
{
}

Result<SecretMap> FileSecretStore::readAll(const QStringList& keys)
{
    SecretMap out;
    // No file yet means nothing stored: an empty map, not an error.
    if (!QFile::exists(m_path))
        return out;
    auto bytes = fileops::readAll(m_path);
    if (!bytes)
        return bytes.error();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.value(), &err);
    // A parse failure also yields a non-object document, so both report the parser's message.
    if (!doc.isObject())
        return Error{QStringLiteral("Secrets"), 1,
                     QStringLiteral("secrets.json could not be read: ") + err.errorString()};
    const QJsonObject obj = doc.object();
    for (const QString& key : keys) {
        const QJsonValue v = obj.value(key);
        // Non-string and empty values are left out, so the map holds only keys with a stored
        // secret.
        if (v.isString() && !v.toString().isEmpty())
            out.insert(key, v.toString());
    }
    return out;
}

Status FileSecretStore::write(const QString& key, const QString& value)
{
    QJsonObject obj;
    // Read, change one key, rewrite whole: the other keys survive, and an unreadable file returns
    // an error with the file left as it was.
    if (QFile::exists(m_path)) {
        auto bytes = fileops::readAll(m_path);
        if (!bytes)
            return bytes.error();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes.value());
        if (!doc.isObject())
            return Error{QStringLiteral("Secrets"), 1, QStringLiteral("secrets.json could not be read.")};
        obj = doc.object();
    }
    if (value.isEmpty())
        obj.remove(key);
    else
        obj.insert(key, value);
    // The folder is made first, as this may be the first file written there.
    fileops::ensureDir(QFileInfo(m_path).absolutePath());
    return fileops::writeAtomically(m_path, QJsonDocument(obj).toJson(QJsonDocument::Indented));
}

Result<SecretMap> MemorySecretStore::readAll(const QStringList& keys)
{
    SecretMap out;
    for (const QString& key : keys) {
        if (values.contains(key))
            out.insert(key, values.value(key));
    }
    return out;
}

Status MemorySecretStore::write(const QString& key, const QString& value)
{
    // Counts every call, removals included.
    ++writes;
    if (value.isEmpty())
        values.remove(key);
    else
        values.insert(key, value);
    return Done{};
}

} // namespace kv
