/*
 * Works out the investments screen's totals and each holding's card texts, along with the editor's
 * default holding, its save check and the list writes by id. Both portfolio and card take the gain
 * as value minus cost, pass it to truncatedPercent, and add percentText only when a whole number
 * comes back, so an infinite or oversized ratio leaves no percentage at all. Amounts on a card are
 * formatted with the symbol of the holding's own currency. Every function is static and none keeps
 * state between calls.
 */
#include "core/finance/HoldingFigures.h"

#include "core/finance/Balances.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/RecordLists.h"

#include <QLocale>

#include <cmath>

namespace kv {

std::optional<qint64> HoldingFigures::truncatedPercent(double gain, double base)
{
    // Example: a gain of 50 on a base of 250 gives 20, and a gain of -1 on 3 gives -33.33, which
    // is cut toward zero to -33. A base of 0 gives an infinity or NaN, which the check below turns
    // into no value.
    const double percent = std::trunc(gain / base * 100.0);
    // 2^63 is exactly representable; anything at or beyond it has no 64-bit whole number.
    if (!std::isfinite(percent) || percent >= 9223372036854775808.0 || percent < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(percent);
}

QString HoldingFigures::percentText(qint64 percent, bool gainUp)
{
    return (gainUp ? QStringLiteral("+") : QString()) + QString::number(percent) + QLatin1Char('%');
}

PortfolioTotals HoldingFigures::portfolio(const AppData& data)
{
    PortfolioTotals t;
    t.value = Balances::holdingsValue(data);
    t.invested = Balances::holdingsCost(data);
    t.gain = t.value - t.invested;
    // With nothing invested, or a negative total, percentText stays empty instead of dividing by
    // zero or by a negative cost.
    if (t.invested > 0) {
        if (const auto p = truncatedPercent(t.gain, t.invested))
            t.percentText = percentText(*p, t.gain >= 0);
    }
    return t;
}

HoldingCardTexts HoldingFigures::card(const Holding& holding)
{
    HoldingCardTexts t;
    const QString symbol = Currencies::symbol(holding.currency);
    const double value = holding.value();
    const double gain = value - holding.costBasis;
    t.title = holding.name.isEmpty() ? holding.symbol : holding.name;
    t.unitLine = quantityText(holding.quantity) + QStringLiteral(" @ ") + money::format(holding.currentPrice, symbol);
    t.value = money::format(value, symbol);
    t.gainUp = gain >= 0;
    t.gain = money::format(gain, symbol);
    // A cost basis of 0 or less counts as a 0 percent change, shown as "+0%" when the gain is not
    // negative.
    const std::optional<qint64> p =
        holding.costBasis > 0 ? truncatedPercent(gain, holding.costBasis) : std::optional<qint64>(0);
    // A percentage too large for a whole number is left out rather than shown wrong.
    if (p)
        t.gain += QStringLiteral(" (") + percentText(*p, t.gainUp) + QLatin1Char(')');
    t.kindSymbol = kindSymbol(holding.kind);
    return t;
}

QString HoldingFigures::quantityText(double quantity)
{
    // FloatingPointShortest with 'f' prints the fewest digits that give back the same double, so
    // 0.5 stays "0.5" and is not padded to six decimals.
    return QLocale().toString(quantity, 'f', QLocale::FloatingPointShortest);
}

QString HoldingFigures::kindSymbol(HoldingKind kind)
{
    return kind == HoldingKind::Crypto ? QStringLiteral("bitcoinsign.circle")
                                       : QStringLiteral("chart.line.uptrend.xyaxis");
}

bool HoldingFigures::hasCrypto(const AppData& data)
{
    for (const Holding& h : data.holdings) {
        if (h.kind == HoldingKind::Crypto)
            return true;
    }
    return false;
}

Holding HoldingFigures::newHolding(const AppData& data)
{
    Holding h;
    h.id = QUuid::createUuid();
    h.kind = HoldingKind::Stock;
    h.quantity = 0;
    h.costBasis = 0;
    h.currentPrice = 0;
    h.currency = data.settings.baseCurrency;
    return h;
}

bool HoldingFigures::canSave(const Holding& holding)
{
    return !holding.name.isEmpty() || !holding.symbol.isEmpty();
}

bool HoldingRecords::replace(QList<Holding>& holdings, const Holding& holding)
{
    return storeRecord(holdings, holding, false);
}

qsizetype HoldingRecords::remove(QList<Holding>& holdings, const QUuid& id)
{
    return holdings.removeIf([&](const Holding& h) { return h.id == id; });
}

} // namespace kv
