#pragma once

#include "core/model/AppData.h"
#include "gui/planning/TargetDateChoice.h"

#include <QString>

#include <optional>

namespace kv {

// The wish editor's own copy of one wish and the rules its form keeps while it is edited: an empty
// currency is the base currency, the target date is kept while its switch is off (and written only
// while it is on), and the base-currency caption and whether it can be saved follow the figures. It
// reads the document (rates, the base currency) and never writes to it; the sheet does, once.
// `data` must outlive the draft (the store's document does).
class WishDraft
{
public:
    // `offeredDate`: the date the switch offers a wish that has none.
    WishDraft(const AppData& data, WishlistItem item, const QDateTime& offeredDate);

    const WishlistItem& item() const { return m_item; }
    const TargetDateChoice& targetDate() const { return m_targetDate; }
    // "≈ €92.00 in EUR" while the wish's currency is not the base currency.
    std::optional<QString> conversionCaption() const;
    // A name and a price above 0.
    bool canSave() const;
    // What the primary action writes: the date only while its switch is on.
    WishlistItem toSave() const;

    void setName(const QString& name) { m_item.name = name; }
    void setPrice(double amount) { m_item.price = amount; }
    void setCurrency(const QString& code) { m_item.currency = code; }
    void setSaved(double amount) { m_item.saved = amount; }
    void setImage(const QString& name) { m_item.image = name; }
    void setPriority(WishPriority priority) { m_item.priority = priority; }
    void setHasTargetDate(bool on) { m_targetDate.setOn(on); }
    void setTargetDate(const QDateTime& date) { m_targetDate.setDate(date); }
    void setLink(const QString& url) { m_item.url = url; }
    void setNote(const QString& note) { m_item.note = note; }
    void setDescription(const QString& text) { m_item.desc = text; }

private:
    const AppData& m_data;
    WishlistItem m_item;
    TargetDateChoice m_targetDate;
};

} // namespace kv
