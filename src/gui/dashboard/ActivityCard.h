#pragma once

#include "core/finance/DashboardFigures.h"
#include "gui/widgets/Card.h"

#include <QList>
#include <QMap>

class QVBoxLayout;

namespace kv {

class AppStore;
class EmptyHint;

// One transaction on one line: picture, title, payee and date, and the signed amount in the
// transaction's own currency.
class TransactionRowCompact : public QWidget
{
    Q_OBJECT

public:
    TransactionRowCompact(AppStore& store, const Transaction& tx, QWidget* parent = nullptr);
};

// "Recent activity": the first eight stored transactions with dividers between them, or the hint.
class ActivityCard : public Card
{
    Q_OBJECT

public:
    explicit ActivityCard(AppStore& store, QWidget* parent = nullptr);

    // `logos` is the table the pictures depend on: rows are rebuilt when it or the list changed.
    void setTransactions(const QList<Transaction>& shown, const QMap<QString, QString>& logos = {});
    static QString emptyText();

private:
    AppStore& m_store;
    EmptyHint* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QList<Transaction> m_shown;
    QMap<QString, QString> m_logos;
    bool m_built = false;
};

} // namespace kv
