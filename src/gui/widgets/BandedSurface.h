#pragma once

#include "gui/widgets/Painting.h"

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kv {

namespace motion {
class HoverSpring;
}

// The surface of the wallet and holding cards: a rounded panel (radius 18) in the control
// background with a band along its top, a gradient from the tint at 16 % to clear. While the
// pointer rests on a card that lifts, its border takes the tint, its shadow deepens and it grows
// to 1.01 about its centre, all on the hover spring. The debt card, which paints all it shows,
// draws the same panel at rest without a band (restingPanel()).
class BandedSurface : public QWidget
{
    Q_OBJECT

public:
    BandedSurface(const QColor& tint, int bandHeight, QWidget* parent = nullptr);

    // The panel of a card at rest: radius 18, the control background, a hairline edge and a light
    // shadow (7 down 3, at 5 %).
    static paint::PanelStyle restingPanel();

    QVBoxLayout* contentLayout() const { return m_layout; }
    // Adds the card's header row: its title over a secondary line, 1 point apart, each on one line
    // ending in "…" where it has too little room. The caller puts the leading logo or symbol in at
    // the row's start.
    QHBoxLayout* addHeader(QLabel* title, QLabel* subtitle);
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
