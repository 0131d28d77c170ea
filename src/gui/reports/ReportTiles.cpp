#include "gui/reports/ReportTiles.h"

#include "gui/widgets/ReadingOrder.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/StepGridLayout.h"

#include <QHBoxLayout>

namespace kv {

TileButton::TileButton(const QString& title, const QString& icon, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_card(new StatCard(title, QString(), icon, tint, std::nullopt, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    setSizePolicy(m_card->sizePolicy());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The card inside says nothing of its own: the button carries its title and value.
    m_card->setFocusPolicy(Qt::NoFocus);
    setText(title);
    setAccessibleName(title);
}

void TileButton::setValue(const QString& value)
{
    m_card->setValue(value);
    setAccessibleDescription(value);
}

QString TileButton::value() const
{
    return m_card->value();
}

QSize TileButton::sizeHint() const
{
    return m_card->sizeHint();
}

QSize TileButton::minimumSizeHint() const
{
    return m_card->minimumSizeHint();
}

void TileButton::paintEvent(QPaintEvent*)
{
    // The card is the face; the button adds no chrome.
}

TileRow::TileRow(QWidget* parent)
    : QWidget(parent)
    // Each tile keeps shadow room around its panel (6 at either side): with no spacing of their
    // own the panels sit 12 apart. Four in a row step down to two by two, then one under another,
    // where their figures do not fit side by side: a figure never loses a digit.
    , m_row(new StepGridLayout({4, 2, 1}, this))
{
}

void TileRow::addLeadingWidget(QWidget* widget)
{
    m_row->insertWidget(m_row->count() - int(m_tiles.size()), widget, 1);
    a11y::followLayoutOrder(this);
}

void TileRow::setTiles(const QList<Tile>& tiles)
{
    for (int i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles.at(i);
        if (i < m_tiles.size()) {
            // A tile whose sign flipped changes in place, keeping its place in the tab order.
            const Tile& was = m_shown.at(i);
            StatCard* tile = m_tiles.at(i);
            if (was.tint != t.tint || was.icon != t.icon)
                tile->setLook(t.icon, t.tint);
            if (was.title != t.title)
                tile->setTitle(t.title);
            if (was.value != t.value)
                tile->setValue(t.value);
            m_shown[i] = t;
            continue;
        }
        auto* tile = new StatCard(t.title, t.value, t.icon, t.tint, std::nullopt, this);
        m_row->addWidget(tile, 1);
        m_tiles.append(tile);
        m_shown.append(t);
        if (m_readAsOne)
            readInRow(this, tile);
    }
}

void TileRow::readAsOneLabel()
{
    m_readAsOne = true;
    for (StatCard* tile : std::as_const(m_tiles))
        readInRow(this, tile);
}

} // namespace kv
