#pragma once

#include "core/model/Result.h"
#include "core/store/NetworkText.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace kv {

class DocumentHost;

// Files that belong to records: attachments and pictures, in the attachments folder of the local
// data folder (never the sync folder). Records hold bare file names only. A failed write also goes
// to the store's lastError.
class StoredFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    StoredFiles(DocumentHost& document, QString attachmentsDir, int networkTimeoutMs, int deadlineMs = 0);

    // True while a picture is downloaded.
    bool busy() const { return m_busy; }

    // The location of a stored name; none for the empty name or one that is not a bare file name.
    // Whether the file exists is not checked.
    std::optional<QString> attachmentPath(const QString& name) const;
    // Each returns the stored name, or none after a failed copy or write. Pictures must be raster
    // images by their content (pictures::isRasterPicture); anything else is refused.
    std::optional<QString> storeAttachment(const QString& sourcePath, const QUuid& id);
    std::optional<QString> storeImageFile(const QString& sourcePath);
    std::optional<QString> storeImageData(const QByteArray& bytes, const QString& ext);
    // Downloads a picture and stores it; `done` gets the stored name. busy while it runs.
    // Dropped when `context` is destroyed first (null: this service).
    void fetchImage(const QString& text, QObject* context, std::function<void(kv::Result<QString>)> done);

signals:
    void busyChanged();

private:
    void setBusy(bool value);
    QString ensuredDir() const;

    DocumentHost& m_document;
    QString m_attachmentsDir;
    bool m_busy = false;
    network::LazyManager m_network;
    network::Limits m_limits;
};

} // namespace kv
