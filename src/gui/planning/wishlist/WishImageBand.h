#pragma once

#include <QWidget>

namespace kv {

class AppStore;
class StoredImage;

// The picture band at the top of a wish card: the wish's stored picture with an enlarge mark in
// its top trailing corner. A left click asks for the lightbox, and so do Return and Space on the
// band, a Tab stop read as a button whose press does what the click does: the enlarged view and
// its product link are for the keyboard and a screen reader too. A card makes one only once its
// wish has a picture: most wishes have none.
class WishImageBand : public QWidget
{
    Q_OBJECT

public:
    explicit WishImageBand(AppStore& store, QWidget* parent = nullptr);

    void setFilename(const QString& filename);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    StoredImage* m_image;
};

} // namespace kv
