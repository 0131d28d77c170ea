#pragma once

#include <QColor>
#include <QWidget>

namespace kv {

// A short label in a tinted capsule, the text drawn in the tint.
class Pill : public QWidget
{
    Q_OBJECT

public:
    Pill(const QString& text, const QColor& tint, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_tint;
};

} // namespace kv
