/*
 * Gives a screen reader a list reading for item views that carry the marks::kRows property or that
 * isComboList accepts. RowList answers for the view and makes each row's reading on demand in
 * child(), keeping it under its row number in m_rows. RowItem reads its row's model data through a
 * persistent index and reports text, role, state and the press, Edit and menu actions. A kept
 * reading is reused only while its index still equals the model's index for that row number.
 */
#include "gui/widgets/AccessibleRows.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AccessibleCard.h"
#include "gui/widgets/AccessibleCell.h"
#include "gui/widgets/AccessibleFieldParts.h"
#include "gui/widgets/AccessibleProperties.h"
#include "gui/widgets/AccessibleReaders.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/KeptReadings.h"
#include "gui/widgets/ToolTips.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QPersistentModelIndex>
#include <QPointer>

namespace kv::a11y {
namespace {

// One row of an exposed list. Rows have no QObject of their own; the list keeps them registered
// and replaces a row's interface once the model moved another row into its place.
class RowItem : public AccessibleCell
{
public:
    RowItem(QAbstractItemView* view, const QModelIndex& index)
        : AccessibleCell(view)
        , m_index(index)
    {
    }

    QAbstractItemView* view() const { return itemView(); }
    const QPersistentModelIndex& index() const { return m_index; }
    QModelIndex cellIndex() const override { return m_index; }

    // An invalid row reads as empty for every text type; Name falls back from the accessible-text
    // role to the display role, so a row without AccessibleTextRole is read as what it shows.
    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        switch (type) {
        case QAccessible::Name: {
            const QString text = m_index.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : text;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        case QAccessible::Help:
            return tooltips::shownText(m_index.data(Qt::ToolTipRole).toString());
        default:
            return {};
        }
    }

    // The model may give the role as an int under RowRole; without it, or for an invalid row, the
    // row is a ListItem, the only role isActionable accepts.
    QAccessible::Role role() const override
    {
        const QVariant role = isValid() ? m_index.data(RowRole) : QVariant();
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::ListItem;
    }

    // Selection states need both the item's flag and a view selection mode other than NoSelection;
    // focused is set only on actionable rows, and only while the view has focus and this row is
    // current.
    QAccessible::State state() const override
    {
        QAccessible::State state = placeState();
        if (state.invalid)
            return state;
        const Qt::ItemFlags flags = m_index.flags();
        if (!(flags & Qt::ItemIsEnabled))
            state.disabled = true;
        const bool selectable =
            (flags & Qt::ItemIsSelectable) && view()->selectionMode() != QAbstractItemView::NoSelection;
        if (selectable) {
            state.selectable = true;
            state.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        if (isActionable()) {
            state.focusable = true;
            state.focused = view()->hasFocus() && view()->currentIndex() == m_index;
        }
        if (view()->selectionModel() && view()->selectionModel()->isSelected(m_index))
            state.selected = true;
        return state;
    }

    // Press always comes first; Edit is added when offersEdit accepts the view, the menu action
    // only under Qt::CustomContextMenu.
    QStringList actionNames() const override
    {
        if (!isActionable())
            return {};
        QStringList names{pressAction()};
        if (offersEdit(view()))
            names.append(editAction());
        if (view()->contextMenuPolicy() == Qt::CustomContextMenu)
            names.append(showMenuAction());
        return names;
    }

    // Wording from localizedEditAction wins; an empty answer falls back to Qt's standard wording.
    QString localizedActionName(const QString& name) const override
    {
        const QString edit = localizedEditAction(name, false);
        return edit.isEmpty() ? QAccessibleActionInterface::localizedActionName(name) : edit;
    }

    QString localizedActionDescription(const QString& name) const override
    {
        const QString edit = localizedEditAction(name, true);
        return edit.isEmpty() ? QAccessibleActionInterface::localizedActionDescription(name) : edit;
    }

    // Edit runs without scrolling; press and the menu first scroll the row into view, so the click
    // and the menu's point, the center of shownRect, fall on the row as now shown.
    void doAction(const QString& name) override
    {
        if (!isActionable())
            return;
        if (name == editAction()) {
            runEdit(view(), m_index);
            return;
        }
        view()->scrollTo(m_index);
        if (name == pressAction())
            click();
        else if (name == showMenuAction())
            ContextMenuKeys::openAt(view()->viewport(), shownRect().center());
    }

private:
    // Headings and spacers only structure the list; items act when pressed.
    bool isActionable() const
    {
        return isValid() && role() == QAccessible::ListItem && (m_index.flags() & Qt::ItemIsEnabled);
    }

    // Persistent, so it follows its row when the model inserts or removes rows above it, which is
    // why child() checks a kept reading against the row number.
    QPersistentModelIndex m_index;
};

// The view's own reading: a List whose children are column 0 of the model's rows under the view's
// root index.
class RowList : public QAccessibleWidget
{
public:
    explicit RowList(QAbstractItemView* view)
        : QAccessibleWidget(view, QAccessible::List)
    {
    }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    int childCount() const override
    {
        const QAbstractItemModel* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }

    QAccessibleInterface* child(int row) const override
    {
        const QAbstractItemModel* model = view()->model();
        if (!model || row < 0 || row >= childCount())
            return nullptr;
        const QModelIndex index = model->index(row, 0, view()->rootIndex());
        // A row's reading follows its row: once the model moved another row into its place, the
        // place is read anew.
        if (auto* known = static_cast<RowItem*>(m_rows.find(row)); known && known->index() == index)
            return known;
        // Example: with readings kept for rows 0 to 3 and row 1 removed, the reading kept under 2
        // now points at row 1, so child(2) keeps a new one for the row now there.
        return m_rows.keep(row, new RowItem(view(), index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const RowItem*>(child);
        return row && row->view() == view() && row->isValid() ? row->index().row() : -1;
    }

    // x and y are global; they are mapped into the viewport because indexAt takes viewport
    // coordinates. A point on no row gives null.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = view()->selectionMode() == QAbstractItemView::MultiSelection;
        state.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
        return state;
    }

private:
    // Mutable because the const child() creates and keeps readings.
    mutable KeptReadings m_rows;
};

// Any other object gets null, which leaves it to the readers of later rank.
QAccessibleInterface* answerRows(QObject* object)
{
    auto* view = qobject_cast<QAbstractItemView*>(object);
    if (view && (view->property(marks::kRows).toBool() || isComboList(view)))
        return new RowList(view);
    return nullptr;
}

} // namespace

void registerRowReaders()
{
    registerReader(ReaderRank::Rows, &answerRows);
}

} // namespace kv::a11y
