#pragma once

#include "core/model/Transaction.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <QUuid>

class QVBoxLayout;

namespace kv {

// The editor's "Splits" section: one row per part (its category, its amount and a remove button)
// and "Add split". It shows the parts it is given and asks for every change; the editor keeps the
// parts. Rows follow the parts by id, so editing an amount keeps its row, and its focus, in place.
class SplitSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit SplitSection(QWidget* parent = nullptr);

    // `categories` are the expense categories each row offers; a part's category outside them
    // shows no entry and stays.
    void showSplits(const QList<Split>& splits, const QStringList& categories);

signals:
    void addRequested();
    void removeRequested(const QUuid& id);
    void categoryPicked(const QUuid& id, const QString& category);
    void amountEdited(const QUuid& id, double amount);

private:
    // The row of the `number`th part (from 1).
    QWidget* makeRow(const QUuid& id, int number, const QStringList& categories);

    QVBoxLayout* m_rows;
    QList<QUuid> m_shownIds;
    // "Add split" was pressed: the row it brings takes the keyboard.
    bool m_focusNewRow = false;
};

} // namespace kv
