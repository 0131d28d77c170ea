#pragma once

#include "core/finance/WalletSummary.h"
#include "gui/widgets/Card.h"

#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;

namespace kv {

// The "Account summary" panel: how many wallets, the biggest and the most active one, the five
// largest totals by wallet type and the insight line.
class AccountSummaryCard : public Card
{
    Q_OBJECT

public:
    explicit AccountSummaryCard(QWidget* parent = nullptr);

    void setSummary(const AccountSummary& summary, const QString& baseSymbol);

private:
    struct Item
    {
        QString icon;
        QString title;
        QString value;
        // How many characters at the value's end stay whole when it is shortened: the figure after
        // a wallet's name.
        qsizetype keptTail = 0;
    };

    void addItem(const Item& item);

    QWidget* m_itemRow;
    QHBoxLayout* m_items;
    QLayout* m_chips;
    QWidget* m_chipRow;
    QWidget* m_insightRow;
    QLabel* m_insight;
    QList<Item> m_shownItems;
    QList<QLabel*> m_values;     // the items' value labels, in their order
    QList<QLabel*> m_chipLabels; // the type chips, in their order
};

} // namespace kv
