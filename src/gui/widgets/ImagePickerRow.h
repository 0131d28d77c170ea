#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class AppStore;
class StoredImage;

// A form row that shows an attached picture and lets the user add, change or remove it.
// `filename` is the caller's value (empty for none); changes are announced by filenameChanged.
class ImagePickerRow : public QWidget
{
    Q_OBJECT

public:
    static const QStringList& allowedExtensions();

    ImagePickerRow(AppStore& store, const QString& label, const QString& filename = {}, int size = 44,
                   QWidget* parent = nullptr);

    QString filename() const { return m_filename; }
    void setFilename(const QString& filename);

signals:
    void filenameChanged(const QString& filename);

private:
    void pick();
    void refresh();

    AppStore& m_store;
    QString m_filename;
    QPushButton* m_add;
    StoredImage* m_preview;
    QPushButton* m_change;
    QToolButton* m_remove;
};

} // namespace kv
