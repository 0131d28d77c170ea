#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include <functional>

class QLabel;

namespace kv {

class IconLabel;

class FitLabel;
class NumericTransition;
namespace motion {
class HoverSpring;
}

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

    // A text with no number behind it: shown at once.
    void setValue(const QString& value);
    // A figure: `text` is `number` formatted by `format`, which also writes the numbers the value
    // counts through on its way from the old figure. value() and screen readers see `text` only.
    void setValue(double number, const QString& text, const std::function<QString(double)>& format);
    // An amount written by money::format with `symbol`.
    void setMoney(double amount, const QString& symbol);
    void setSubtitle(const std::optional<QString>& subtitle);
    // A new symbol and tint (a figure whose sign flipped) in place, so the tile keeps its place
    // in the row and in the tab and reading order.
    void setLook(const QString& icon, const QColor& tint);
    void setTitle(const QString& title);
    QString icon() const;
    void setDelta(std::optional<double> delta);

    QString value() const;
    // The rounded panel inside the widget (the rest is room for the shadow).
    QRect panelRect() const;
    bool isHovered() const;

signals:
    // What a screen reader reads of the tile changed: its title, figure, subtitle or change.
    void readingChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a screen reader reads of the tile: its name, the title with its figures.
    void refreshAccessibleName();

    QColor m_tint;
    IconLabel* m_icon;
    QLabel* m_title;
    QWidget* m_badge;
    IconLabel* m_badgeIcon;
    QLabel* m_badgeText;
    FitLabel* m_value;
    QLabel* m_subtitle;
    QString m_subtitleText;
    QString m_titleText;
    NumericTransition* m_transition;
    motion::HoverSpring* m_hover;
};

// Reads `tile` as part of `row`, which is read as one label (a11y::readAsOne): each tile's
// reading, in the order the row's layout shows them, joined by "; " ("Net worth, $3,885.30;
// Assets, $3,885.30"), kept up to date as the tiles change. A tile whose title is one word read
// alone ("Assets, $3,885.30") is a label of two words, which a screen reader reading a page's loose
// labels passes over; the row read whole is heard with every caption beside its figure. Call it
// after the tile is in the row's layout; the row takes no focus and adds no Tab stop.
void readInRow(QWidget* row, StatTile* tile);

// A StatTile without a change badge.
class StatCard : public StatTile
{
    Q_OBJECT

public:
    StatCard(const QString& title, const QString& value, const QString& icon, const QColor& tint,
             const std::optional<QString>& subtitle = std::nullopt, QWidget* parent = nullptr);
};

} // namespace kv
