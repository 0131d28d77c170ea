#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>

class QBoxLayout;
class QPainter;
class QWidget;

namespace kv {

namespace motion {
class SpringAnimation;
}

// A wish card's progress bar, painted by the card: the kit's capsule bar (a faint track and a
// gradient fill of the saved fraction, easing to a new fraction) without a widget of its own, in
// the place the bar widget took. A screen reader reads it as a progress bar named by the wish,
// with its value.
class WishCardBar : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHeight = 7;

    explicit WishCardBar(QWidget* card);

    void addTo(QBoxLayout* column);
    void setFraction(double fraction);
    void setName(const QString& name) { m_name = name; }

    QString name() const { return m_name; }
    // The value read out, 0 to 100.
    double percent() const;
    QRect rect() const;
    void paint(QPainter& painter) const;

    // The card's bar, when `card` paints one.
    static const WishCardBar* of(const QWidget* card);

private:
    class Slot;

    QWidget* m_card;
    Slot* m_slot = nullptr;
    double m_fraction = 0;
    QColor m_color;
    QString m_name;
    motion::SpringAnimation* m_animation;
};

} // namespace kv
