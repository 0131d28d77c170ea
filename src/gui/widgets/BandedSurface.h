#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace kv {

namespace motion {
class HoverSpring;
}

// The surface of the wallet and holding cards: a rounded panel (radius 18) in the control
// background with a band along its top, a gradient from the tint at 16 % to clear. While the
// pointer rests on a card that lifts, its border takes the tint, its shadow deepens and it grows
// to 1.01 about its centre, all on the hover spring.
class BandedSurface : public QWidget
{
    Q_OBJECT

public:
    BandedSurface(const QColor& tint, int bandHeight, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    void setLiftsOnHover(bool lifts) { m_lifts = lifts; }
    bool isHovered() const;
    // How far the lift is drawn: 0 at rest, 1 lifted (sprung, so a little past it mid-swing).
    double liftProgress() const;
    // The panel inside the room kept for the shadow.
    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    int m_bandHeight;
    QVBoxLayout* m_layout;
    bool m_lifts = false;
    motion::HoverSpring* m_hover;
};

} // namespace kv
