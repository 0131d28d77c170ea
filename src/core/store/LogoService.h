#pragma once

#include "core/model/AppData.h"
#include "core/model/Catalogues.h"
#include "core/model/Result.h"
#include "core/store/NetworkText.h"
#include "core/store/PickedFiles.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class DocumentHost;

// Logos of merchants and wallets: files in the logos folder of the local data folder, found through
// the name tables in the settings (merchantLogos, accountLogos). A failure also goes to lastError.
class LogoService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    LogoService(DocumentHost& document, QString logosDir, int networkTimeoutMs, int deadlineMs = 0);

    // True while a fetch runs.
    bool busy() const { return m_busy; }

    // The logo file's location; none when the target has none or its file is gone.
    std::optional<QString> url(const LogoTarget& target) const;
    bool has(const LogoTarget& target) const;
    // Copies a chosen picture as the target's logo on a worker thread (see PickedFileCopy) and
    // records it once it is in; `done` gets the outcome on this thread, a failure also going to
    // lastError, unless the copy is cancelled or `context` destroyed first. A target that can have
    // no logo starts nothing: the copy returned is not running.
    PickedFileCopy setFile(const QString& sourcePath, const LogoTarget& target, QObject* context,
                           std::function<void(kv::Status)> done);
    // Stores picture bytes as the target's logo: the header is checked here, the file written and
    // made durable on a worker thread, then recorded; `done` as for setFile.
    PickedFileCopy setData(const QByteArray& bytes, const QString& ext, const LogoTarget& target, QObject* context,
                           std::function<void(kv::Status)> done);
    // Asks the website-icon service for the domain's icon and stores it as the target's logo;
    // busy while it runs. A text that forms no host name (logodomain::host: empty once normalised,
    // with a space or a stray character) asks nothing, sets no error and completes with why, from
    // the event loop. Dropped when `context` is destroyed first (null: this service).
    void fetch(const QString& domain, const LogoTarget& target, QObject* context, std::function<void(kv::Status)> done);
    void remove(const LogoTarget& target);

    static QString key(const LogoTarget& target);
    static QString normalizedDomain(const QString& domain); // logodomain::normalized
    static QString serviceBase();                           // QUORB_URL_FAVICON or the website-icon service

signals:
    void busyChanged();

private:
    void setBusy(bool value);
    std::optional<QString> fileName(const LogoTarget& target) const;
    // Runs `copy` on a worker; once it has the file in place, records it as the target's logo.
    PickedFileCopy startWrite(PickedFileCopy::Copy copy, const LogoTarget& target, QObject* context,
                              std::function<void(kv::Status)> done);
    // Records `name` (none: removes the entry) in the target's table.
    void record(const LogoTarget& target, const std::optional<QString>& name);

    DocumentHost& m_document;
    QString m_logosDir;
    bool m_busy = false;
    network::LazyManager m_network;
    network::Limits m_limits;
};

} // namespace kv
