#pragma once

#include <QWidget>

namespace kv {

// One line of plain text that shrinks its font down to a minimum scale before it elides. A figure
// that must never lose a digit keeps its text whole instead (setKeepsWhole): it asks its layout for
// the room the text takes at the minimum scale.
class FitLabel : public QWidget
{
    Q_OBJECT

public:
    explicit FitLabel(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Draws `text` in place of the label's text without changing what the label says: its text,
    // size and accessible name stay the real one. A null string ends it. For figures in motion.
    void setTransientText(const QString& text);
    // A screen reader reads the label as "caption, text" (a figure whose caption stands apart
    // from it on screen, "Net worth, $3,885.30"); a null caption, the text alone.
    void setSpokenCaption(const QString& caption);
    void setColor(const QColor& color);
    void setMinimumScale(qreal scale);
    void setKeepsWhole(bool whole);
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // The scale the text is drawn at for the current width (1 when it fits).
    qreal shownScale() const;
    // The text as drawn (the transient text while one is set) (elided only once the minimum scale is reached).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString drawnText() const;
    void refreshAccessibleName();
    // The font the text is drawn in at the current width: the label's own, or a smaller pixel size
    // down to the minimum scale.
    QFont shownFont() const;
    QFont scaledFont(qreal scale) const;

    QString m_text;
    QString m_transient;
    QString m_caption;
    QColor m_color;
    qreal m_minimumScale = 0.6;
    bool m_keepsWhole = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace kv
