#pragma once

#include "core/model/AppData.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kv {

class DebtCard;

// One direction of the debts screen: its title with the count of its debts (none when empty), its
// empty text, or one card per debt in the order given. A debt keeps its card across redraws, also
// when it moves (a card whose debt left takes a newcomer's), so a change to one debt redraws one
// card.
class DebtColumn : public QWidget
{
    Q_OBJECT

public:
    DebtColumn(const QString& title, const QString& emptyText, QWidget* parent = nullptr);

    // Shows the debts at `positions` of `data.debts`, in that order.
    void setDebts(const AppData& data, const QList<qsizetype>& positions, const QDateTime& now);

signals:
    // Each carries a copy of the debt as the card showed it when the user chose.
    void payRequested(const kv::Debt& debt);
    void historyRequested(const kv::Debt& debt);
    void editRequested(const kv::Debt& debt);
    void settleRequested(const kv::Debt& debt);
    void deleteRequested(const kv::Debt& debt);

private:
    DebtCard* makeCard();

    QString m_title;
    QLabel* m_count;
    QLabel* m_empty;
    QVBoxLayout* m_cardsLayout;
    QList<DebtCard*> m_cards;
};

} // namespace kv
