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

class AppStore;

// Files that belong to records: attachments and pictures, in the attachments folder of the local
// data folder (never the sync folder). Records hold bare file names only. A failed write also goes
// to the store's lastError.
class StoredFiles : public QObject
{
public:
    explicit StoredFiles(AppStore& store);

    // The location of a stored name; none for the empty name or one that is not a bare file name.
    // Whether the file exists is not checked.
    std::optional<QString> attachmentPath(const QString& name) const;
    // Each returns the stored name, or none after a failed copy or write. Pictures must be raster
    // images by their content (pictures::isRasterPicture); anything else is refused.
    std::optional<QString> storeAttachment(const QString& sourcePath, const QUuid& id);
    std::optional<QString> storeImageFile(const QString& sourcePath);
    std::optional<QString> storeImageData(const QByteArray& bytes, const QString& ext);
    // Downloads a picture and stores it; `done` gets the stored name. imageFetchBusy while it runs.
    // Dropped when `context` is destroyed first (null: the store itself).
    void fetchImage(const QString& text, QObject* context, std::function<void(kv::Result<QString>)> done);

private:
    QString ensuredDir() const;

    AppStore& m_store;
    network::LazyManager m_network;
};

} // namespace kv
