/*
 * Keeps the editor's copy of a wish. An empty currency becomes the base currency, and saving
 * writes the target date through its choice.
 */
#include "gui/planning/wishlist/WishDraft.h"

#include "core/finance/WishFigures.h"

namespace kv {

WishDraft::WishDraft(const AppData& data, WishlistItem item, const QDateTime& offeredDate)
    : m_data(data)
    , m_item(std::move(item))
    , m_targetDate(m_item.targetDate, offeredDate)
{
    if (m_item.currency.isEmpty())
        m_item.currency = data.settings.baseCurrency;
}

std::optional<QString> WishDraft::conversionCaption() const
{
    return wishes::conversionCaption(m_data, m_item);
}

bool WishDraft::canSave() const
{
    return !m_item.name.isEmpty() && m_item.price > 0;
}

WishlistItem WishDraft::toSave() const
{
    WishlistItem out = m_item;
    out.targetDate = m_targetDate.toSave();
    return out;
}

} // namespace kv
