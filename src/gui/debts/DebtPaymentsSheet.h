#pragma once

#include "core/model/AppData.h"
#include "gui/debts/DebtPaymentEditSheet.h"
#include "gui/widgets/OpenOnce.h"
#include "gui/widgets/SheetDialog.h"

#include <QUuid>

class QAbstractButton;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace kv {

class AppStore;
class EmptyHint;

// A debt's payment history, read from the stored debt on every change: what was paid of the
// principal, what is left, and the payments newest first. A row opens the payment's edit sheet;
// its context menu edits or deletes it (that delete leaves the settled flag alone). "Done", beside
// the title, only closes: every change here is written as it is made.
class DebtPaymentsSheet : public SheetDialog
{
    Q_OBJECT

public:
    DebtPaymentsSheet(AppStore& store, const QUuid& debtId, QWidget* parent = nullptr);

    // A row's second line: the abbreviated date, then " · " and the note when there is one.
    static QString rowDetail(const DebtPayment& payment);

    // The context menu of a row, built for that row (not shown).
    QMenu* rowMenu(int row);

    DebtPaymentEditSheet* openEditor(const DebtPayment& payment);
    void deletePayment(const QUuid& paymentId);

private:
    void refresh();
    void clearRows();

    AppStore& m_store;
    QUuid m_debtId;
    QList<DebtPayment> m_shown;
    QWidget* m_summary;
    QLabel* m_paid;
    QLabel* m_left;
    EmptyHint* m_empty;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<QAbstractButton*> m_rows;
    OpenOnce<DebtPaymentEditSheet> m_editor;
};

} // namespace kv
