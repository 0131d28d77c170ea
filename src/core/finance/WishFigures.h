#pragma once

#include "core/model/AppData.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// Figures and texts of the wishlist: cards, the add-savings field and the affordability check.
namespace kv::wishes {

// "🌱", "⭐️", "🔥", "💎"
QString priorityEmoji(WishPriority priority);
// "⭐️ Medium"
QString priorityLabel(WishPriority priority);
// The emoji, a space and the name.
QString title(const WishlistItem& item);

// The money text of `amount` in the wish's own currency (never converted).
QString money(const WishlistItem& item, double amount);

// saved ÷ price, at most 1, when the price is above 0; else 0. Not floored.
double fraction(const WishlistItem& item);
// The fraction in percent, truncated toward zero (clamped into the integer range first).
qint64 percent(const WishlistItem& item);
// "$120.00 saved · 40%"
QString savedLine(const WishlistItem& item);

// Highest priority first; equal priorities keep their stored order.
QList<WishlistItem> byPriority(const QList<WishlistItem>& wishes);

// The add-savings field: the whole text as one number in C syntax (sign, digits, ".", exponent,
// hexadecimal), nothing around it. Only a number above 0 and within an amount's bounds
// (plausible::isAmount) is an amount to add.
std::optional<double> savingsAmount(const QString& text);

// "≈ €92.00 in EUR" for a wish whose currency is not the base currency; none otherwise.
std::optional<QString> conversionCaption(const AppData& data, const WishlistItem& item);
// The extra sentence of the description request: "Approx price $12.00." for a price above 0.
QString descriptionExtra(const WishlistItem& item);

// The shortest decimal text that reads back to `value`, always with a decimal point where it has
// no exponent: 1299 gives "1299.0", 12.5 gives "12.5".
QString plainNumber(double value);

inline constexpr int kAffordabilityMaxTokens = 1000;
QString affordabilitySystem();
// "Can I afford <name>?"
QString affordabilityTitle(const WishlistItem& item);
// The question about one wish followed by the finance snapshot; the target date in the local zone.
QString affordabilityPrompt(const WishlistItem& item, const QString& snapshot);
// "⚠️ " + the error's description.
QString affordabilityError(const QString& description);

} // namespace kv::wishes
