/*
 * Shows the wishlist as a grid of cards in priority order, and turns each card's requests into
 * store edits, editor sheets or an affordability check. redraw sorts the wishes and passes their
 * ids to the row container, with a factory that makes and connects a WishCard and a callback that
 * fills a card from m_sorted. Each card's handlers read the card's current wish when they fire.
 * m_checking names the wish under check and marks its card. An answer clears every card's mark and
 * shows in a sheet that replaces any earlier one. resizeEvent sets the column count from the
 * width.
 */
#include "gui/planning/wishlist/WishlistPage.h"

#include "core/ai/AIService.h"
#include "core/finance/PlanningFigures.h"
#include "core/finance/Snapshot.h"
#include "core/finance/WishFigures.h"
#include "core/model/Plausible.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/wishlist/WishCard.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/GridMotion.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include <cmath>

namespace kv {

WishlistPage::WishlistPage(AppStore& store, QWidget* parent)
    : PlanningPage(store, QStringLiteral("Wishlist"), emptyText(), DocumentChange::Wishlist | DocumentChange::Settings,
                   parent)
{
    setObjectName(QStringLiteral("wishlistPage"));
    // Its cards are each a Tab stop: the grid is read by its name, each card as the keyboard reaches it.
    a11y::readByNameAlone(scrollArea());
    m_add = addAction(QStringLiteral("plus"), QStringLiteral("Add Wish"), QStringLiteral("addWishButton"));
    connect(m_add, &QPushButton::clicked, this, &WishlistPage::openNew);
    // The same kGap is used in the column count in resizeEvent, so the spacing and the column
    // maths agree.
    rows()->setSpacing(kGap, kGap);
    rows()->setContentsMargins(16, 16, 16, 16);
    rows()->setMotion(new GridMotion(rows(), motion::springs::wishGrid));
    refresh();
}

QString WishlistPage::emptyText()
{
    return QStringLiteral(
        "Your wishlist is empty.\nAdd things you're saving for \u2014 gadgets, trips, anything \u2014 "
        "and track progress toward each one.");
}

WishCard* WishlistPage::card(int index) const
{
    // The rows come from redraw's factory, which makes WishCards.
    return static_cast<WishCard*>(rows()->rowAt(index));
}

void WishlistPage::openNew()
{
    m_editor.show([this] { return new WishEditorSheet(m_store, WishEditorSheet::newWish(), true, this); });
}

void WishlistPage::openEdit(const QUuid& id)
{
    // A wish removed since its card was drawn finds no match, and no editor opens.
    for (const WishlistItem& w : m_store.data().wishlist) {
        if (w.id == id) {
            m_editor.show([&] { return new WishEditorSheet(m_store, w, false, this); });
            return;
        }
    }
}

void WishlistPage::addSavings(const QUuid& id, double amount)
{
    // Only a finite amount above 0 enters the document; a wish deleted meanwhile changes nothing.
    if (!std::isfinite(amount) || !(amount > 0))
        return;
    const auto& list = m_store.data().wishlist;
    // When the wish is gone, this returns before m_store.edit is called at all.
    if (std::none_of(list.cbegin(), list.cend(), [&](const WishlistItem& w) { return w.id == id; }))
        return;
    m_store.edit(DocumentChange::Wishlist, [&](AppData& data) {
        for (WishlistItem& w : data.wishlist) {
            // A total beyond what the data file keeps would cost the wish at the next start.
            if (w.id == id) {
                // A sum that is not a storable number leaves the saved total as it was, and the
                // amount is dropped without a message.
                if (plausible::isStoredNumber(w.saved + amount))
                    w.saved += amount;
                break;
            }
        }
    });
}

void WishlistPage::remove(const QUuid& id)
{
    m_store.edit(DocumentChange::Wishlist, [&](AppData& data) { planning::removeRecord(data.wishlist, id); });
}

void WishlistPage::checkAffordability(const WishlistItem& item)
{
    // The id and the title are set before the request. The cards set below, and any redraw
    // meanwhile (through m_checking), show the check, and showAnswer later uses the title.
    m_checking = item.id;
    m_affordabilityTitle = wishes::affordabilityTitle(item);
    for (QWidget* w : rows()->rows())
        static_cast<WishCard*>(w)->setChecking(static_cast<WishCard*>(w)->item().id == item.id);
    const AppData& data = m_store.data();
    const QString prompt = wishes::affordabilityPrompt(item, Snapshot::financialContext(data));
    AIService::completeAny(
        prompt, wishes::affordabilitySystem(), data.settings.defaultModel, m_store.secrets().aiKeys(),
        wishes::kAffordabilityMaxTokens, this, [this](Result<QString> result) {
            // A failure becomes an error text built from its description, so either outcome ends
            // in an answer sheet.
            const QString text = result ? result.value() : wishes::affordabilityError(result.error().description());
            // Resetting m_checking keeps a later redraw from marking a card again. Every card is
            // cleared, not only the one checked.
            m_checking.reset();
            for (QWidget* w : rows()->rows())
                static_cast<WishCard*>(w)->setChecking(false);
            showAnswer(text);
        });
}

void WishlistPage::showAnswer(const QString& text)
{
    // A later answer replaces the one on screen.
    if (AffordabilitySheet* open = m_answer.current())
        open->close();
    m_answer.show([&] { return new AffordabilitySheet(m_affordabilityTitle, text, this); });
}

bool WishlistPage::redraw()
{
    // m_sorted is kept as a member because the fill callback reads it by index.
    m_sorted = wishes::byPriority(m_store.data().wishlist);
    QList<QUuid> ids;
    ids.reserve(m_sorted.size());
    for (const WishlistItem& w : m_sorted)
        ids.append(w.id);
    rows()->arrange(
        ids,
        [this](int) {
            auto* card = new WishCard(m_store);
            // The card's current wish, read when it acts: the card outlives changes of its wish.
            connect(card, &WishCard::editRequested, this, [this, card] { openEdit(card->item().id); });
            connect(card, &WishCard::deleteRequested, this, [this, card] { remove(card->item().id); });
            connect(card, &WishCard::affordRequested, this, [this, card] { checkAffordability(card->item()); });
            connect(card, &WishCard::savingsAdded, this,
                    [this, card](double amount) { addSavings(card->item().id, amount); });
            return card;
        },
        [this](QWidget* w, int index) {
            auto* card = static_cast<WishCard*>(w);
            card->setItem(m_sorted.at(index));
            // A card made or refilled while a check runs gets its mark back from m_checking.
            card->setChecking(m_checking == m_sorted.at(index).id);
        });
    return !m_sorted.isEmpty();
}

void WishlistPage::resizeEvent(QResizeEvent* event)
{
    PlanningPage::resizeEvent(event);
    // The page's width less its margins, the scroll bar and the grid's own padding.
    const int width = event->size().width() - 2 * 24 - 16 - 32;
    rows()->setColumns(std::max(1, (width + kGap) / (kMinCardWidth + kGap)));
}

} // namespace kv
