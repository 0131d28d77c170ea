#pragma once

#include "core/model/AppData.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

// The three totals of the investments screen, in the base currency.
struct PortfolioTotals
{
    double value = 0;
    double invested = 0;
    double gain = 0;
    // "+12%", "0%", "-12%": only while something is invested and the percentage is a whole number
    // a 64-bit integer holds.
    std::optional<QString> percentText;
};

// What one holding card says; every amount in the holding's own currency.
struct HoldingCardTexts
{
    QString title;    // the name, else the symbol
    QString unitLine; // "2 @ $150.00"
    QString value;
    QString gain; // "$50.00 (+20%)"
    bool gainUp = true;
    QString kindSymbol;
};

// Figures and texts of the investments screen, its cards and its editor.
class HoldingFigures
{
public:
    HoldingFigures() = delete;

    // gain / base × 100 cut toward zero; none when that is not finite or beyond the 64-bit range.
    static std::optional<qint64> truncatedPercent(double gain, double base);
    // "+" for a gain of 0 or more, then the whole percentage, then "%".
    static QString percentText(qint64 percent, bool gainUp);

    static PortfolioTotals portfolio(const AppData& data);
    static HoldingCardTexts card(const Holding& holding);
    // The locale's shortest decimal form with grouping: 2, 0.5, 1,500.
    static QString quantityText(double quantity);
    static QString kindSymbol(HoldingKind kind);

    // Whether "Update prices" has anything to ask for: some holding is crypto.
    static bool hasCrypto(const AppData& data);
    // The holding "Add Holding" proposes: a stock in the base currency, every amount 0.
    static Holding newHolding(const AppData& data);
    // A holding may be saved once its name or its symbol is not empty (nothing is trimmed).
    static bool canSave(const Holding& holding);
};

// Writes of the investments screen and its editor, by id.
class HoldingRecords
{
public:
    HoldingRecords() = delete;

    // Replaces the first holding with that id whole; false (nothing changed) when none has it.
    static bool replace(QList<Holding>& holdings, const Holding& holding);
    // Removes every holding with that id; the others keep their order. Returns how many went.
    static qsizetype remove(QList<Holding>& holdings, const QUuid& id);
};

} // namespace kv
