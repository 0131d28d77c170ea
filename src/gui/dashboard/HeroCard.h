#pragma once

#include "core/finance/DashboardFigures.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPainter;

namespace kv {

class FitLabel;
class NumericTransition;
class Sparkline;

// The change of net worth over the six months, as the hero card's capsule shows it: an arrow for
// the direction and the magnitude as money.
class HeroPill : public QWidget
{
    Q_OBJECT

public:
    explicit HeroPill(QWidget* parent = nullptr);
    void setChange(double change, const QString& symbol);
    bool rising() const { return m_rising; }
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_rising = true;
    QString m_text;
};

// The net-worth card at the top of the dashboard: gradient panel, "NET WORTH" with the change
// pill, the amount, the sparkline and the foot row of assets, liabilities and safe to spend.
class HeroCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 340;

    explicit HeroCard(QWidget* parent = nullptr);

    void setFigures(const HeroFigures& figures, const QString& symbol);

    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* miniMetric(const QString& caption, FitLabel*& value);
    // The panel behind the texts: shadow, gradient and glow.
    static void drawPanel(QPainter& p, const QRectF& shape);

    HeroPill* m_pill;
    FitLabel* m_amount;
    NumericTransition* m_amountMotion;
    Sparkline* m_sparkline;
    FitLabel* m_foot[3] = {nullptr, nullptr, nullptr};
    QWidget* m_footRow = nullptr;
    std::optional<HeroFigures> m_shown;
    QString m_symbol;
};

} // namespace kv
