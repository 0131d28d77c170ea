#include "gui/debts/DebtColumn.h"

#include "gui/debts/DebtCard.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

DebtColumn::DebtColumn(const QString& title, const QString& emptyText, QWidget* parent)
    : QWidget(parent)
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
    m_shown = positions.size();
    m_count->setText(positions.isEmpty() ? QString() : QString::number(positions.size()));
    m_count->setVisible(!positions.isEmpty());
    m_empty->setVisible(positions.isEmpty());
    while (m_cards.size() < positions.size())
        m_cards.append(makeCard());
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        DebtCard* card = m_cards.at(i);
        if (i < positions.size()) {
            card->setDebt(data.debts.at(positions.at(i)), now);
            if (card->isHidden())
                card->show();
        } else {
            card->hide();
        }
    }
}

QString DebtColumn::countText() const
{
    return m_count->isHidden() ? QString() : m_count->text();
}

bool DebtColumn::showsEmptyText() const
{
    return !m_empty->isHidden();
}

} // namespace kv
