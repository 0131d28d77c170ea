#include "gui/debts/DebtColumn.h"

#include "gui/debts/DebtCard.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ReadingOrder.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

DebtColumn::DebtColumn(const QString& title, const QString& emptyText, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    QLabel* heading = Labels::heading(title, this);
    heading->setObjectName(QStringLiteral("columnTitle"));
    header->addWidget(heading);
    header->addStretch(1);
    m_count = Labels::secondary(QString(), Theme::TextStyle::Caption, this);
    m_count->setObjectName(QStringLiteral("columnCount"));
    header->addWidget(m_count);
    column->addLayout(header);

    m_empty = Labels::secondary(emptyText, Theme::TextStyle::Caption, this);
    m_empty->setObjectName(QStringLiteral("columnEmpty"));
    m_empty->setContentsMargins(0, 8, 0, 8);
    column->addWidget(m_empty);

    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(10);
    column->addLayout(m_cardsLayout);
    column->addStretch(1);
}

DebtCard* DebtColumn::makeCard()
{
    auto* card = new DebtCard(this);
    connect(card, &DebtCard::payRequested, this, &DebtColumn::payRequested);
    connect(card, &DebtCard::historyRequested, this, &DebtColumn::historyRequested);
    connect(card, &DebtCard::editRequested, this, &DebtColumn::editRequested);
    connect(card, &DebtCard::settleRequested, this, &DebtColumn::settleRequested);
    connect(card, &DebtCard::deleteRequested, this, &DebtColumn::deleteRequested);
    m_cardsLayout->addWidget(card);
    return card;
}

void DebtColumn::setDebts(const AppData& data, const QList<qsizetype>& positions, const QDateTime& now)
{
    m_count->setText(positions.isEmpty() ? QString() : QString::number(positions.size()));
    // Read with the column's title: a bare count was a label of one word.
    a11y::readWithCaption(m_count, m_title);
    m_count->setVisible(!positions.isEmpty());
    m_empty->setVisible(positions.isEmpty());

    // A card follows its debt by id, so a debt that moves (settled, renamed) moves its card and
    // the others keep what they show: a change of one debt redraws one card, not the column.
    QHash<QUuid, QList<DebtCard*>> byId;
    byId.reserve(m_cards.size());
    for (DebtCard* card : std::as_const(m_cards))
        byId[card->debt().id].append(card);
    QList<DebtCard*> order(positions.size(), nullptr);
    for (qsizetype i = 0; i < positions.size(); ++i) {
        auto same = byId.find(data.debts.at(positions.at(i)).id);
        if (same != byId.end() && !same->isEmpty())
            order[i] = same->takeFirst();
    }
    // Cards whose debt has left fill the places of debts that came; the rest wait hidden.
    QList<DebtCard*> spare;
    for (DebtCard* card : std::as_const(m_cards)) {
        const auto left = byId.constFind(card->debt().id);
        if (left != byId.cend() && left->contains(card))
            spare.append(card);
    }
    qsizetype nextSpare = 0;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (!order.at(i))
            order[i] = nextSpare < spare.size() ? spare.at(nextSpare++) : makeCard();
    }
    for (qsizetype i = 0; i < positions.size(); ++i) {
        DebtCard* card = order.at(i);
        card->setDebt(data.debts.at(positions.at(i)), now);
        // The places before i hold their cards already, so a card out of place lies further on.
        const QLayoutItem* here = m_cardsLayout->itemAt(int(i));
        if (!here || here->widget() != card) {
            m_cardsLayout->removeWidget(card);
            m_cardsLayout->insertWidget(int(i), card);
        }
        if (card->isHidden())
            card->show();
    }
    for (qsizetype i = nextSpare; i < spare.size(); ++i) {
        spare.at(i)->hide();
        order.append(spare.at(i));
    }
    m_cards = order;
    // A card that moved (a debt settled) is read where it now shows.
    a11y::followLayoutOrder(this);
}

} // namespace kv
