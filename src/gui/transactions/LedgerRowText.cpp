/*
 * Turns a ledger row into what a screen reader is given: a transaction row speaks its painted
 * content, a day header its relative day label, signed net in the base currency and a heading
 * role.
 */
#include "gui/transactions/LedgerRowText.h"

#include "core/finance/LedgerText.h"
#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/TransactionRowPainter.h"

#include <QAccessible>

namespace kv {

QVariant ledgerRowAccessibleData(const AppStore& store, const Transaction* tx, const QDate& day, double dayNet,
                                 int role)
{
    // Worked out for every role, though only the accessible text uses it.
    const QString dayLabel = ledger::relativeDay(day, Clock::today());
    switch (role) {
    case Qt::AccessibleTextRole:
        if (tx)
            return TransactionRowContent::make(store, *tx).accessibleText(dayLabel);
        return dayLabel + QStringLiteral(", net ") + ledger::signedMoney(dayNet, money::baseSymbol(store.data()));
    case Qt::AccessibleDescriptionRole:
        // A header has no description.
        return tx ? QVariant(TransactionRowContent::make(store, *tx).accessibleDescription()) : QVariant();
    case a11y::RowRole:
        // Only headers carry a role value, marking them as headings.
        return tx ? QVariant() : QVariant(int(QAccessible::Heading));
    default:
        return {};
    }
}

} // namespace kv
