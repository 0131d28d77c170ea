#pragma once

#include "core/ai/AIService.h"
#include "core/model/Result.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

namespace kv {

class AppStore;
class BackgroundJob;
class BusyIndicator;
class WorkingButton;

// The receipt section's AI reading: "Scan a receipt with AI", its busy indicator and its error
// line. It reads the attached receipt when that is a picture, otherwise one the user picks, then
// asks the reader and hands back what it read.
//
// The picture is read, decoded and made into the request's body on a worker (a BackgroundJob: a
// large photo brings up its busy sheet, whose Cancel stops it); the GUI thread only starts the
// request. Closing the editor drops the scan at either step: while the body is being made no request
// is ever started, and one in flight is aborted. The button, off while it works, keeps the keyboard
// for whoever pressed it.
class ReceiptScanRow : public QWidget
{
    Q_OBJECT

public:
    ReceiptScanRow(AppStore& store, QWidget* parent = nullptr);

    static QStringList scanExtensions();
    // What goes to the reader for a picture's bytes: PNG, JPEG, GIF and WebP as they are, any other
    // picture (a HEIC photo) as a JPEG of it; an error when the bytes are no picture that decodes
    // within the bounds of pictures. Decodes: call it off the GUI thread.
    struct ScanPicture
    {
        QByteArray bytes;
        QString mediaType;
    };
    static Result<ScanPicture> scanPicture(const QByteArray& bytes);
    // The same for the regular file at `path`, refused past pictures::maxFileBytes; stops between
    // its steps once `cancelled` says so (what it returns then goes to no one).
    static Result<ScanPicture> scanPictureFile(const QString& path, const std::function<bool()>& cancelled);

    // The receipt's file name in the attachments folder, "" for none.
    void setAttachment(const QString& name) { m_attachment = name; }
    void scan();
    bool isScanning() const;

signals:
    void receiptRead(const kv::AIService::ReceiptRead& read);

private:
    void setScanning(bool on);
    // The request's body, or why the picture could not be read.
    void pictureRead(const Result<QByteArray>& picture);
    void showScanError(const QString& text);
    void sendToReader(const QByteArray& body);
    // Drops a running scan: neither its picture nor the reader's answer arrives.
    void stop();

    AppStore& m_store;
    QString m_attachment;
    WorkingButton* m_scan;
    BusyIndicator* m_busy;
    QLabel* m_error;
    QPointer<BackgroundJob> m_picture; // the picture being read, decoded and made into the body
    QPointer<QObject> m_request;       // the running reading; dropped with the row
};

} // namespace kv
