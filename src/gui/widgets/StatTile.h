#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

namespace kv {

class FitLabel;

// A metric tile: tinted icon, upper-case title, optional change badge, a large value and a
// caption line that is kept (invisible) when there is no subtitle so all tiles line up.
class StatTile : public QWidget
{
    Q_OBJECT

public:
    struct DeltaBadge
    {
        QString symbol; // "arrow.up.right" or "arrow.down.right"
        QString text;   // magnitude of the whole percentage, e.g. "12%"
        bool positive = true;
    };
    // The badge for a fraction (0.12 = 12 %), cut toward zero; none for a value with no whole
    // percentage (not finite or beyond the 64-bit range).
    static std::optional<DeltaBadge> badgeFor(double delta);

    StatTile(const QString& title, const QString& value, const QString& icon, const QColor& tint,
             const std::optional<QString>& subtitle = std::nullopt, std::optional<double> delta = std::nullopt,
             QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setSubtitle(const std::optional<QString>& subtitle);
    void setDelta(std::optional<double> delta);

    QString value() const;
    // The rounded panel inside the widget (the rest is room for the shadow).
    QRect panelRect() const;
    bool isHovered() const { return m_hover; }
    // Hover progress 0..1 as currently drawn (animated).
    qreal hoverProgress() const { return m_hoverProgress; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);
    void refreshAccessibleDescription();

    QColor m_tint;
    QLabel* m_icon;
    QLabel* m_title;
    QWidget* m_badge;
    QLabel* m_badgeIcon;
    QLabel* m_badgeText;
    FitLabel* m_value;
    QLabel* m_subtitle;
    QString m_subtitleText;
    bool m_hover = false;
    qreal m_hoverProgress = 0;
    QVariantAnimation* m_hoverAnimation;
};

// A StatTile without a change badge.
class StatCard : public StatTile
{
    Q_OBJECT

public:
    StatCard(const QString& title, const QString& value, const QString& icon, const QColor& tint,
             const std::optional<QString>& subtitle = std::nullopt, QWidget* parent = nullptr);
};

} // namespace kv
