#pragma once

#include <QWidget>

class QLabel;

namespace kv {

class FitLabel;

// A small figure box of the calendar: a caption over a bold value in the given colour, on a faint
// rounded fill.
class MiniStat : public QWidget
{
    Q_OBJECT

public:
    MiniStat(const QString& label, QWidget* parent = nullptr);

    void setValue(const QString& text, const QColor& color);
    QColor valueColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    FitLabel* m_value;
    QColor m_color;
};

} // namespace kv
