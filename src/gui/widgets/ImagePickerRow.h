#pragma once

#include "core/store/PickedFiles.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace kv {

class AppStore;
class BusyButton;
class StoredImage;

// A form row that shows an attached picture and lets the user add, change or remove it.
// `filename` is the caller's value (empty for none); changes are announced by filenameChanged.
//
// The chosen file is copied on a worker thread while the button that chose it turns and the row's
// buttons are off (copyingChanged: its sheet holds its own primary action meanwhile). Closing the
// window the row is in, or destroying the row, stops the copy and drops it: no file is left.
class ImagePickerRow : public QWidget
{
    Q_OBJECT

public:
    static const QStringList& allowedExtensions();

    ImagePickerRow(AppStore& store, const QString& label, const QString& filename = {}, int size = 44,
                   QWidget* parent = nullptr);

    QString filename() const { return m_filename; }
    void setFilename(const QString& filename);

    bool isCopying() const { return m_copy.isRunning(); }

signals:
    void filenameChanged(const QString& filename);
    void copyingChanged(bool copying);

private:
    void pick(BusyButton* button);
    void copied(const Result<QString>& name);
    void stopCopying();
    void refresh();

    AppStore& m_store;
    QString m_filename;
    BusyButton* m_add;
    StoredImage* m_preview;
    BusyButton* m_change;
    QToolButton* m_remove;
    PickedFileCopy m_copy;
    BusyButton* m_asking = nullptr; // the button whose choice is being copied
};

} // namespace kv
