#pragma once

#include <QWidget>

namespace kv {

class AppStore;

// A picture from the attachments folder, or a rounded placeholder with the "photo" symbol.
// size > 0: a size × size square, the image cropped to fill it; otherwise it fills its space.
class StoredImage : public QWidget
{
    Q_OBJECT

public:
    StoredImage(AppStore& store, const QString& filename, int size = 40, qreal cornerRadius = 8,
                QWidget* parent = nullptr);

    QString filename() const { return m_filename; }
    void setFilename(const QString& filename);
    // True when the file resolves and loads (what the next paint will show).
    bool showsImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppStore& m_store;
    QString m_filename;
    int m_size;
    qreal m_cornerRadius;
};

} // namespace kv
