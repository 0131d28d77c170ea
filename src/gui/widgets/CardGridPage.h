#pragma once

#include "gui/widgets/Motion.h"
#include "gui/widgets/OpenOnce.h"

#include <QDialog>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kv {

class AdaptiveGridLayout;
class EmptyHint;
class GridMotion;
class StatCard;

// A page of one card per record under a row of totals, as Wallets and Investments are: the page
// frame with its header and the header's buttons, a scrolling body of raised blocks (the totals
// row, any block the page adds, the empty hint and the grid of cards, as many columns as fit), the
// cards kept by their record's id, the one sheet the page has open at a time and a count of its
// refreshes. The page adds its tiles and blocks, connects the buttons, works its figures out and
// hands each card its record through arrange().
class CardGridPage : public QWidget
{
    Q_OBJECT

public:
    // A button of the header, made before the body, so Tab and the focus chain reach the header
    // first.
    struct Action
    {
        Action(QString symbol, QString text, QString objectName, QString toolTip = {}, bool busy = false)
            : symbol(std::move(symbol))
            , text(std::move(text))
            , objectName(std::move(objectName))
            , toolTip(std::move(toolTip))
            , busy(busy)
        {
        }

        QString symbol;
        QString text;
        QString objectName;
        QString toolTip;
        bool busy; // a BusyButton, whose label gives way to the busy indicator
    };

    // What tells one page from another.
    struct Setup
    {
        QString title; // the page's title, and its window's
        QString pageName;
        QString contentName;
        QString scrollName;
        QString emptyName;
        QString emptyText;
        int emptyHeight = 0;
        QString gridName;
        QString gridReading; // what a screen reader calls the grid
        motion::Spring gridMotion;
        QList<Action> actions; // the header's buttons, in the order shown
    };

    explicit CardGridPage(const Setup& setup, QWidget* parent = nullptr);

    // How often the page worked its figures out again since it was made.
    int refreshCount() const { return m_refreshes; }

protected:
    // The header's button made from setup.actions at `index`.
    QPushButton* action(qsizetype index) const { return m_actions.value(index); }
    // A tile of the totals row, after those added before; all share the row's width.
    StatCard* addTotal(const QString& title, const QString& icon, const QColor& tint, const QString& objectName,
                       const std::optional<QString>& subtitle = std::nullopt);
    // A raised block between the totals and the cards (a summary, a chart), after those added before.
    void addBlock(QWidget* block);

    // The parent of the cards.
    QWidget* gridHost() const { return m_gridHost; }
    // Shows one card per id, in this order. A card follows its record by id: a card whose id is
    // gone leaves (and is destroyed once the event loop is back: the change may come from its own
    // menu), the others stay and slide into their new places, `refreshCard` brings each kept card
    // up to date with the record at its index, and `makeCard` builds the card of a new one as a
    // child of gridHost(). The empty hint stands in for the grid while there is no card.
    void arrange(const QList<QUuid>& ids, const std::function<QWidget*(qsizetype)>& makeCard,
                 const std::function<void(QWidget*, qsizetype)>& refreshCard);
    void countRefresh() { ++m_refreshes; }

    // The page's sheet: `create` builds it unless one is up, which is raised instead.
    template <typename Create>
    QDialog* openSheet(Create&& create)
    {
        return m_sheet.show(std::forward<Create>(create));
    }

    // The stored record of `list` with `id`, if there is one: a card's menu may stay open over a
    // change, so what it asks for is read again by id.
    template <typename Record>
    static const Record* stored(const QList<Record>& list, const QUuid& id)
    {
        for (const Record& record : list) {
            if (record.id == id)
                return &record;
        }
        return nullptr;
    }

private:
    QList<QPushButton*> m_actions;
    QWidget* m_content;
    QVBoxLayout* m_blocks;
    // The totals row, read as one label: see addTotal.
    QWidget* m_totalsRow;
    QHBoxLayout* m_totals;
    EmptyHint* m_empty;
    QWidget* m_gridHost;
    AdaptiveGridLayout* m_grid;
    GridMotion* m_motion;
    QList<QUuid> m_ids;
    QList<QWidget*> m_cards;
    OpenOnce<QDialog> m_sheet;
    int m_refreshes = 0;
};

} // namespace kv
