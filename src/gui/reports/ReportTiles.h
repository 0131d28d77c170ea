#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

namespace kv {

class StatCard;
class StepGridLayout;

// A StatCard that is itself the button face: no chrome, the tile's own hover, a click or Space
// runs it. Screen readers read a button named by the tile's title with its value as description.
class TileButton : public QAbstractButton
{
    Q_OBJECT

public:
    TileButton(const QString& title, const QString& icon, const QColor& tint, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatCard* m_card;
};

// A row of StatCards 12 apart whose values, and for some tiles tint and icon, follow the figures.
// A tile whose tint or icon changed is built anew; the others only take the value.
class TileRow : public QWidget
{
    Q_OBJECT

public:
    struct Tile
    {
        QString title;
        QString value;
        QString icon;
        QColor tint;

        bool operator==(const Tile&) const = default;
    };

    explicit TileRow(QWidget* parent = nullptr);

    // Widgets placed before the cards (a row may start with buttons of its own).
    void addLeadingWidget(QWidget* widget);
    void setTiles(const QList<Tile>& tiles);
    // The row, holding tiles only, is read as one label, each tile's title with its figure in the
    // order shown (readInRow): a tile with a one-word title ("Change") read alone is passed over.
    void readAsOneLabel();
    StatCard* tile(int index) const { return m_tiles.value(index); }
    const Tile& shown(int index) const { return m_shown.at(index); }
    int count() const { return int(m_tiles.size()); }

private:
    StepGridLayout* m_row;
    QList<StatCard*> m_tiles;
    QList<Tile> m_shown;
    bool m_readAsOne = false;
};

} // namespace kv
