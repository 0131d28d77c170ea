#pragma once

#include <QAccessibleWidget>

#include <functional>

class QAbstractItemView;

namespace kv {

namespace a11y {

// Gives `owner` (a card, or a list whose rows are exposed) its Edit action, in place of any before.
void setEdit(QObject* owner, std::function<void(const QModelIndex&)> edit);
// Return (or Enter) on `view`'s current row, a heading apart, runs `edit` with it.
void editOnReturn(QAbstractItemView* view, std::function<void(const QModelIndex&)> edit);
// Whether `owner` (a card, or a list whose rows are exposed) was given an Edit action
// (offerEditAndMenu, offerRowEdit), and running it for `index` (a row; none for a card).
bool offersEdit(const QObject* owner);
void runEdit(const QObject* owner, const QModelIndex& index);
// The words a screen reader says for the Edit action; empty for any other action.
QString localizedEditAction(const QString& name, bool description);

} // namespace a11y

// A card as a screen reader reads it, with its own name, description and role. A card given
// offerEditAndMenu offers "Edit" and "ShowMenu" before the focus action; a card's own reading (one
// that lists painted parts as children) derives from it to keep them.
class AccessibleCard : public QAccessibleWidget
{
public:
    AccessibleCard(QWidget* card, QAccessible::Role role);

    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
};

} // namespace kv
