#pragma once

#include "core/model/Result.h"
#include "core/store/UnsavedChanges.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

namespace kv {

class DiskDocumentOwner;
class DocumentHost;
class SaveQueue;

// Brings back the changes an earlier Quit kept in a file of their own (KeptChanges): it finds the
// files kept for the data file where it is now, and brings the changes of one into the document as
// another device's changes are merged, so nothing made meanwhile elsewhere is lost. Once the
// document holding them is in a file again (a save wrote it, or Quit kept it anew), the kept file
// has done its work and is removed, so it is not offered again.
class KeptChangesService : public QObject
{
    Q_OBJECT

public:
    KeptChangesService(SaveQueue& saves, DocumentHost& document, DiskDocumentOwner& owner, QString dataDirectory,
                       QObject* parent = nullptr);

    // The files kept for the data file, oldest first, looked for on the save thread (a kept file
    // brought in during this run is not among them); `found` runs on `context`'s thread, never
    // inside this call.
    void find(QObject* context, const std::function<void(QList<KeptFile>)>& found);
    // Reads `file` on the save thread and merges its changes three-way into the document as it is
    // then, which takes the merge as one announced change that a save writes. `done` gets the
    // failure, if any: a file that cannot be read is left as it is. `done` runs on `context`'s
    // thread, never inside this call.
    void bringIn(const KeptFile& file, QObject* context, const std::function<void(Status)>& done);
    // The document up to `revision` is in a file: the kept files brought in by then go.
    void inFileUpTo(quint64 revision);

private:
    SaveQueue& m_saves;
    DocumentHost& m_document;
    DiskDocumentOwner& m_owner;
    QString m_dataDirectory;
    QList<QPair<quint64, QString>> m_broughtIn; // the revision that took each file in, and its path
};

} // namespace kv
