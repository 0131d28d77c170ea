#pragma once

#include <QWidget>

namespace kv {

// The category's emoji on a small rounded square tinted with the category's colour.
class CategoryBadge : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryBadge(const QString& category, int size = 36, QWidget* parent = nullptr);

    QString category() const { return m_category; }
    void setCategory(const QString& category);
    QString emoji() const;
    qreal cornerRadius() const { return m_size * 0.3; }
    qreal emojiPixelSize() const { return m_size * 0.5; }

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_category;
    int m_size;
};

} // namespace kv
