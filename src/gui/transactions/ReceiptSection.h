#pragma once

#include "core/ai/AIService.h"
#include "core/store/PickedFiles.h"

#include <QGroupBox>
#include <QUuid>

#include <functional>

class QPushButton;
class QUrl;

namespace kv {

class AppStore;
class BusyButton;
class ReceiptScanRow;

// The editor's "Receipt" section: attach a photo or PDF (copied into the attachments folder at
// once), open it, remove it, and, with an Anthropic key, read a receipt image with the AI to fill
// the form. It holds only the receipt's file name; the editor keeps it with its copy.
//
// The chosen receipt is copied on a worker thread while the attach button turns (attachingChanged:
// the editor holds Save meanwhile); closing the editor stops the copy and drops it, leaving no file.
// The scan is a part of its own (ReceiptScanRow), told which receipt is attached.
class ReceiptSection : public QGroupBox
{
    Q_OBJECT

public:
    ReceiptSection(AppStore& store, const QUuid& transactionId, const QString& attachment, QWidget* parent = nullptr);

    static QStringList attachExtensions();

    void attach();
    bool isAttaching() const { return m_copy.isRunning(); }
    void view();
    void remove();
    void scan();
    bool isScanning() const;

    // Test seam for "View": the default opens the file in the desktop's application for its type.
    using FileOpener = std::function<bool(const QUrl&)>;
    static void setFileOpenerForTesting(FileOpener opener);

signals:
    void attachmentChanged(const QString& name);
    void attachingChanged(bool attaching);
    // A reading came back; the editor fills its form from it.
    void receiptRead(const kv::AIService::ReceiptRead& read);

private:
    void attached(const Result<QString>& name);
    void stopAttaching();
    void refresh();

    AppStore& m_store;
    QUuid m_id;
    QString m_attachment;
    BusyButton* m_attach;
    QWidget* m_attachedRow;
    QPushButton* m_view;
    QPushButton* m_remove;
    ReceiptScanRow* m_scan;
    PickedFileCopy m_copy; // the receipt being attached
};

} // namespace kv
