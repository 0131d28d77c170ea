#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

namespace kv {

// A symbol of the icon set drawn in one colour at one size, sharp at the widget's pixel ratio. The
// symbol and colour can change in place (a sign that flips, a state that turns green). It decorates
// the text beside it, so a screen reader passes over it unless it is given an accessible name.
class IconLabel : public QLabel
{
    Q_OBJECT

public:
    explicit IconLabel(QWidget* parent = nullptr);
    IconLabel(const QString& symbol, int size, const QColor& color, QWidget* parent = nullptr);

    // An empty symbol shows nothing.
    void setIcon(const QString& symbol, int size, const QColor& color);
    void setSymbol(const QString& symbol);
    void setColor(const QColor& color);

    QString symbol() const { return m_symbol; }
    QColor color() const { return m_color; }
    int iconSize() const { return m_size; }

private:
    void redraw();

    QString m_symbol;
    QColor m_color;
    int m_size = 16;
};

} // namespace kv
