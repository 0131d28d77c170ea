#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QToolButton;

namespace kv {

class IconLabel;

// A removable pill: an optional symbol, a text and a close button on a capsule of the tint at
// 15 %. The close button (and, for a filter chip, a click anywhere on the chip) asks for removal;
// the owner removes the value and the chip. Screen readers read the chip as its text and the
// close button as "Remove " and the text, unless a name is given.
class Chip : public QWidget
{
    Q_OBJECT

public:
    Chip(const QString& text, const QColor& tint, const QString& symbol = QString(), QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QColor tint() const { return m_tint; }
    // The symbol's and the close mark's colour; the secondary text colour unless set.
    void setGlyphColor(const QColor& color);

    // Names the close action for screen readers and its tooltip ("Clear the March period filter").
    void setRemoveName(const QString& name);
    QString removeName() const;
    // A filter chip: the whole chip is the button, so a click anywhere on it asks for removal.
    // A screen reader then presses the chip as a button, with the same outcome.
    void setRemovesOnClick(bool on);
    // Lets a layout narrow the chip below its text, which then ends in "…" (screen readers still
    // read the whole text).
    void elideText();

signals:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshGlyphs();

    QColor m_tint;
    QColor m_glyph;
    QString m_symbol;
    QString m_removeName;
    IconLabel* m_icon = nullptr;
    QLabel* m_text;
    QToolButton* m_remove;
    bool m_removesOnClick = false;
};

} // namespace kv
