#pragma once

#include "gui/widgets/Thumbnails.h"

#include <QImage>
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

    // A picture not yet decoded is asked for when it is drawn; until it is in, the placeholder
    // shows.
    void setFilename(const QString& filename);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture as the next paint draws it: decoded at up to three times the widget's size in
    // device pixels (filling the square crops), and never more than kLargestDrawn.
    thumbnails::Thumbnail picture() const;

    AppStore& m_store;
    QString m_filename;
    int m_size;
    qreal m_cornerRadius;
    // What the last paint drew, kept while the same file is decoded at a new size.
    QImage m_shown;
    QString m_shownName;
};

} // namespace kv
