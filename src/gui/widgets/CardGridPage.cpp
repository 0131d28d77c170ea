/*
 * Builds a page of cards over a row of totals. Header buttons come from the setup. The scrolling
 * body is one column: the totals row, any added blocks, the empty hint, the card grid, then a
 * closing stretch. addTotal and addBlock insert into that column and then renew the reading order.
 * arrange matches the shown cards to a list of record ids: it keeps one card per id, makes the
 * missing ones and retires the rest, between GridMotion's capture() and play().
 */
#include "gui/widgets/CardGridPage.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AdaptiveGridLayout.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/GridMotion.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/ReadingOrder.h"
#include "gui/widgets/RetireLater.h"
#include "gui/widgets/StatTile.h"

#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kBlockSpacing = 18;
constexpr int kTileSpacing = 12;
constexpr int kMinimumCardWidth = 260;
constexpr int kCardSpacing = 14;

} // namespace

// The initialisers use one another (m_blocks needs m_content, m_grid needs m_gridHost). This works
// only because the header declares the members in this same order.
CardGridPage::CardGridPage(const Setup& setup, QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget)
    , m_blocks(new QVBoxLayout(m_content))
    , m_totalsRow(new QWidget(m_content))
    , m_totals(new QHBoxLayout(m_totalsRow))
    , m_empty(new EmptyHint(setup.emptyText, m_content))
    , m_gridHost(new QWidget(m_content))
    , m_grid(new AdaptiveGridLayout(kMinimumCardWidth, kCardSpacing, m_gridHost))
    , m_motion(new GridMotion(m_gridHost, setup.gridMotion))
{
    setObjectName(setup.pageName);
    setWindowTitle(setup.title);
    auto* frame = new PageFrame(this, setup.title);
    for (const Action& action : setup.actions) {
        const QIcon icon = icons::icon(action.symbol);
        QPushButton* button = action.busy ? new BusyButton(icon, action.text, frame->header())
                                          : new QPushButton(icon, action.text, frame->header());
        button->setObjectName(action.objectName);
        if (!action.toolTip.isEmpty())
            button->setToolTip(action.toolTip);
        button->setAutoDefault(false);
        frame->header()->addActionWidget(button);
        // Kept in setup order, so action(index) returns the button made from setup.actions at that
        // index.
        m_actions.append(button);
    }

    m_content->setObjectName(setup.contentName);
    m_blocks->setContentsMargins(PageFrame::surfaceMargins());
    m_blocks->setSpacing(kBlockSpacing);
    m_totalsRow->setObjectName(QStringLiteral("totalsRow"));
    m_totals->setContentsMargins(0, 0, 0, 0);
    m_totals->setSpacing(kTileSpacing);
    m_blocks->addWidget(m_totalsRow);

    m_empty->setObjectName(setup.emptyName);
    m_empty->setMinimumHeight(setup.emptyHeight);
    m_blocks->addWidget(m_empty);

    m_gridHost->setObjectName(setup.gridName);
    a11y::setRole(m_gridHost, QAccessible::Grouping);
    m_gridHost->setAccessibleName(setup.gridReading);
    m_blocks->addWidget(m_gridHost);
    // The stretch keeps the blocks at the top when the content is shorter than the scroll area.
    m_blocks->addStretch(1);
    frame->addScrollingBody(m_content, setup.scrollName);
}

StatCard* CardGridPage::addTotal(const QString& title, const QString& icon, const QColor& tint,
                                 const QString& objectName, const std::optional<QString>& subtitle)
{
    auto* tile = new StatCard(title, QString(), icon, tint, subtitle, m_totalsRow);
    tile->setObjectName(objectName);
    m_totals->addWidget(tile, 1, Qt::AlignVCenter);
    // The row is read as one label, each caption with its figure in the order shown: a tile
    // with a one-word caption ("Assets", "Invested") read alone was too short a label for a
    // screen reader reading the page, which passed over it.
    readInRow(m_totalsRow, tile);
    // A screen reader reads the body's blocks in the order they were made: the tiles first.
    a11y::followLayoutOrder(m_content);
    return tile;
}

void CardGridPage::addBlock(QWidget* block)
{
    block->setParent(m_content);
    // Goes just before the empty hint, so after the totals row and earlier blocks. With [totals,
    // hint, grid, stretch], the first block lands at index 1.
    m_blocks->insertWidget(m_blocks->indexOf(m_empty), block);
    a11y::followLayoutOrder(m_content);
}

void CardGridPage::arrange(const QList<QUuid>& ids, const std::function<QWidget*(qsizetype)>& makeCard,
                           const std::function<void(QWidget*, qsizetype)>& refreshCard)
{
    // capture() runs before any card changes and play() after all of them, so the motion spans the
    // whole rearrangement.
    m_motion->capture();
    // Current cards grouped by id, one list per id, so duplicate ids keep separate cards. Old ids
    // [A, B, A] give A→[c0, c2]; new ids [A, A] take c0 then c2, and B's card is left to retire.
    QHash<QUuid, QList<QWidget*>> byId;
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        byId[m_ids.at(i)].append(m_cards.at(i));
    QList<QWidget*> cards;
    cards.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // operator[] adds an empty list for a new id; the departure loop finds nothing in it.
        QList<QWidget*>& same = byId[ids.at(i)];
        if (!same.isEmpty()) {
            QWidget* card = same.takeFirst();
            refreshCard(card, i);
            cards.append(card);
            continue;
        }
        QWidget* card = makeCard(i);
        m_grid->addWidget(card);
        cards.append(card);
    }
    // Any card no id claimed belongs to a record that is gone.
    for (const QList<QWidget*>& gone : std::as_const(byId)) {
        for (QWidget* card : gone) {
            m_motion->depart(card);
            retireLater(card, m_grid);
        }
    }
    // m_ids and m_cards stay index-aligned, which the grouping at the top of the next call depends
    // on.
    m_ids = ids;
    m_cards = cards;
    m_grid->reorder(cards);
    // With no ids only the empty hint shows; otherwise only the grid.
    m_empty->setVisible(ids.isEmpty());
    m_gridHost->setVisible(!ids.isEmpty());
    m_motion->play();
}

} // namespace kv
