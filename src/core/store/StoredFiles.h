#pragma once

#include "core/model/Result.h"
#include "core/store/NetworkText.h"
#include "core/store/PickedFiles.h"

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
    // A chosen file is copied into the folder on a worker thread (see PickedFileCopy): `done` gets
    // the stored name, or the failure, which also goes to lastError, on this thread, unless the copy
    // is cancelled or `context` destroyed first. A picture must be a raster picture within the
    // bounds of pictures; an attachment may be any file up to pickedfiles::maxAttachmentBytes.
    using Stored = std::function<void(kv::Result<QString>)>;
    PickedFileCopy storeAttachment(const QString& sourcePath, const QUuid& id, QObject* context, Stored done);
    PickedFileCopy storeImageFile(const QString& sourcePath, QObject* context, Stored done);
    // Stores picture bytes already in memory (a downloaded picture) the same way: checked here,
    // written and made durable on a worker, `done` gets the stored name or the failure ("Could not
    // save image: …", also in lastError). The bytes must be a raster picture within the bounds of
    // pictures.
    PickedFileCopy storeImageData(const QByteArray& bytes, const QString& ext, QObject* context, Stored done);
    // Downloads a picture and stores it; `done` gets the stored name. busy while it runs.
    // Dropped when `context` is destroyed first (null: this service).
    void fetchImage(const QString& text, QObject* context, std::function<void(kv::Result<QString>)> done);

signals:
    void busyChanged();

private:
    void setBusy(bool value);
    PickedFileCopy startCopy(QObject* context, PickedFileCopy::Copy copy, Stored done);
    // Checks a downloaded picture's header and writes it, both on a worker, under the extension
    // of what it is; its failure lines are the download's.
    void storeFetchedImage(const QByteArray& bytes, Stored done);
    QString ensuredDir() const;

    DocumentHost& m_document;
    QString m_attachmentsDir;
    bool m_busy = false;
    network::LazyManager m_network;
    network::Limits m_limits;
};

} // namespace kv
