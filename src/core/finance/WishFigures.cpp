/*
 * Free functions for the wishlist screen and the affordability question sent to the AI. They cover
 * priority labels, saved progress, the parsing of typed savings amounts, a base-currency caption,
 * and the system text, title and prompt of the request. The prompt writes numbers through
 * plainNumber, so they do not depend on locale, and appends the snapshot text passed in last.
 */
#include "core/finance/WishFigures.h"

#include "core/finance/FinanceDetail.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/Plausible.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace kv::wishes {

QString priorityEmoji(WishPriority priority)
{
    switch (priority) {
    case WishPriority::Low:
        return QStringLiteral("\U0001F331");
    case WishPriority::Medium:
        return QStringLiteral("\u2B50\uFE0F");
    case WishPriority::High:
        return QStringLiteral("\U0001F525");
    case WishPriority::Dream:
        return QStringLiteral("\U0001F48E");
    }
    // Reached only for a value outside the four listed priorities; the result is then empty text.
    return {};
}

QString priorityLabel(WishPriority priority)
{
    return priorityEmoji(priority) + QLatin1Char(' ') + toString(priority);
}

QString title(const WishlistItem& item)
{
    return priorityEmoji(item.priority) + QLatin1Char(' ') + item.name;
}

QString money(const WishlistItem& item, double amount)
{
    return money::format(amount, Currencies::symbol(item.currency));
}

double fraction(const WishlistItem& item)
{
    // A zero, negative or NaN price gives 0. Otherwise saving more than the price is capped, so
    // 150 saved toward 100 gives 1.0.
    if (!(item.price > 0))
        return 0;
    return std::min(item.saved / item.price, 1.0);
}

qint64 percent(const WishlistItem& item)
{
    // Truncates rather than rounds: 0.999 becomes 99, so 100% shows only once the price is fully
    // saved.
    return finance_detail::clampToInt64(std::trunc(fraction(item) * 100));
}

QString savedLine(const WishlistItem& item)
{
    return money(item, item.saved) + QStringLiteral(" saved \u00B7 ") + QString::number(percent(item)) +
           QLatin1Char('%');
}

QList<WishlistItem> byPriority(const QList<WishlistItem>& wishes)
{
    QList<WishlistItem> sorted = wishes;
    std::stable_sort(sorted.begin(), sorted.end(), [](const WishlistItem& a, const WishlistItem& b) {
        // Compares the enum's underlying values, highest first. The stable sort keeps stored order
        // within a priority.
        return static_cast<int>(a.priority) > static_cast<int>(b.priority);
    });
    return sorted;
}

std::optional<double> savingsAmount(const QString& text)
{
    // std::from_chars accepts no leading '+' and reads no "0x" prefix, so sign and prefix are
    // handled by hand first. The text must be consumed whole: "12.5" gives 12.5, while " 12.5",
    // "1,5" and "--5" give none.
    const std::string bytes = text.toStdString();
    const char* first = bytes.data();
    const char* last = first + bytes.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    if (first == last || *first == '+' || *first == '-')
        return std::nullopt;
    auto format = std::chars_format::general;
    // A "0x" prefix switches to hex and needs at least one digit after it, so "0x10" reads as 16.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        first += 2;
        format = std::chars_format::hex;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, format);
    // A number too large for a double reads as infinity in C; either way it is refused below.
    if (end != last || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::nullopt;
    if (negative)
        value = -value;
    // The final check on `error` refuses the out-of-range case let through above. value > 0
    // refuses zero, negatives and NaN.
    if (!plausible::isAmount(value) || !(value > 0) || error != std::errc())
        return std::nullopt;
    return value;
}

std::optional<QString> conversionCaption(const AppData& data, const WishlistItem& item)
{
    const QString& base = data.settings.baseCurrency;
    // None for an item already priced in the base currency, so no caption is shown.
    if (item.currency == base)
        return std::nullopt;
    const double converted = item.price * money::rate(data, item.currency);
    return QStringLiteral("\u2248 ") + money::format(converted, Currencies::symbol(base)) + QStringLiteral(" in ") +
           base;
}

QString descriptionExtra(const WishlistItem& item)
{
    // No extra description without a positive price.
    if (!(item.price > 0))
        return {};
    return QStringLiteral("Approx price ") + money(item, item.price) + QLatin1Char('.');
}

QString plainNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Fixed notation in the range a person reads as a plain amount, exponents outside it.
    const double magnitude = std::fabs(value);
    // Fixed output is shortest round-trip, so 12.5 gives "12.5" and 100 gives "100.0" once the
    // suffix is added. A tiny value such as 0.00001 goes scientific and becomes "1e-05".
    const bool fixed = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (fixed && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString affordabilitySystem()
{
    return QStringLiteral("You are a pragmatic personal finance advisor. Use the user's real numbers.");
}

QString affordabilityTitle(const WishlistItem& item)
{
    return QStringLiteral("Can I afford ") + item.name + QLatin1Char('?');
}

QString affordabilityPrompt(const WishlistItem& item, const QString& snapshot)
{
    QString prompt = QStringLiteral("The user wants to buy \"") + item.name + QStringLiteral("\" priced at ") +
                     plainNumber(item.price) + QStringLiteral(" (saved so far: ") + plainNumber(item.saved) +
                     QStringLiteral(").");
    // The target date is written as the local calendar day.
    if (item.targetDate) {
        prompt += QStringLiteral(" Target date: ") +
                  item.targetDate->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.');
    }
    prompt += QStringLiteral("\nBased on the snapshot, answer: 1) Can they afford it now without wrecking their "
                             "budget? 2) If not, when, and how much should they put aside monthly? 3) One honest "
                             "recommendation. Keep it under 200 words.\n\n");
    // The snapshot follows a blank line, after the instructions.
    prompt += snapshot;
    return prompt;
}

QString affordabilityError(const QString& description)
{
    return QStringLiteral("\u26A0\uFE0F ") + description;
}

} // namespace kv::wishes
