#pragma once

#include "gui/widgets/Motion.h"

#include <QObject>

#include <functional>
#include <optional>

namespace kv {

class FitLabel;

// Makes a figure count from its old value to its new one, as the design's numeric text
// transition does. The label's text (what it says, its size and what a screen reader reads) is
// the final text from the first moment; only the drawing passes through the numbers between,
// formatted like the figure, and the last frame draws the final text exactly. Only the shown
// number is animated: the figure itself is computed once by the caller.
class NumericTransition : public QObject
{
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;

    explicit NumericTransition(FitLabel* label, motion::Spring spring = motion::springs::figure);
    // For a figure its widget paints itself: the widget draws drawnText(final text) and is
    // repainted on every frame; its accessible text stays the caller's (the final figure).
    explicit NumericTransition(QWidget* painted, motion::Spring spring = motion::springs::figure);

    // `text` is `value` as the figure shows it; `format` writes the numbers in between the same way.
    // The first value, an unchanged one and a value that is not finite are shown at once.
    void setValue(double value, const QString& text, Format format);
    // A text with no number behind it (a dash, a placeholder): shown at once.
    void setText(const QString& text);
    // What to draw for the figure whose final text is `finalText`.
    QString drawnText(const QString& finalText) const;

    bool isRunning() const;
    // The number drawn now (the final value once the motion has ended).
    std::optional<double> shownValue() const;

private:
    void draw(double progress);
    void setTransient(const QString& text);

    FitLabel* m_label = nullptr;
    QWidget* m_painted = nullptr;
    QString m_transient;
    motion::SpringAnimation* m_progress;
    Format m_format;
    std::optional<double> m_value;
    double m_from = 0;
    double m_to = 0;
};

} // namespace kv
