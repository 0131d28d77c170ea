#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace kv {

// The surface of the wallet and holding cards: a rounded panel (radius 18) in the control
// background with a band along its top, a gradient from the tint at 16 % to clear. While the
// pointer rests on a card that lifts, its border takes the tint and its shadow deepens.
class BandedSurface : public QWidget
{
    Q_OBJECT

public:
    BandedSurface(const QColor& tint, int bandHeight, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    int bandHeight() const { return m_bandHeight; }
    void setLiftsOnHover(bool lifts) { m_lifts = lifts; }
    bool isHovered() const { return m_hover; }
    // The panel inside the room kept for the shadow.
    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_tint;
    int m_bandHeight;
    QVBoxLayout* m_layout;
    bool m_lifts = false;
    bool m_hover = false;
};

} // namespace kv
