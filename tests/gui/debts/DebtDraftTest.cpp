/*
 * Drives DebtDraft through the setters an editor's controls call, then reads what the form would
 * show and save: whether it may save, the counterparty label, the due date toSave writes and how
 * the plan caption starts. Each row of the table starts from a new draft of the same stored debt,
 * so no edit carries over into the next row. The second test covers a new debt with no due date.
 */
#include "gui/debts/DebtDraft.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// The two dates differ, so a saved due tells whether it came from the stored debt or from the
// draft's default.
const QDateTime kDraftDefaultDue(QDate(2027, 6, 13), QTime(12, 0), Qt::UTC);
const QDateTime kDraftStoredDue(QDate(2027, 1, 31), QTime(9, 0), Qt::UTC);

Debt draftedDebt()
{
    Debt d;
    d.id = QUuid::createUuid();
    d.kind = DebtKind::IOwe;
    d.title = QStringLiteral("Car loan");
    d.counterparty = QStringLiteral("Bank");
    d.principal = 1200;
    d.currency = QStringLiteral("USD");
    d.dueDate = kDraftStoredDue;
    return d;
}

} // namespace

// The form's rules as the editor's controls drive them, one row per road: what the draft then
// writes, whether it may, and what the form says beside it.
TEST(DebtDraft, KeepsTheFormsRulesForEachEdit)
{
    const struct
    {
        const char* name;
        std::function<void(DebtDraft&)> edit;
        bool canSave;
        QString counterpartyLabel;
        std::optional<QDateTime> savedDue;
        std::optional<QString> caption; // how the plan's line starts
    } cases[] = {
        {"unchanged", [](DebtDraft&) {}, true, "Lender / who I owe", kDraftStoredDue, std::nullopt},
        {"owed to me", [](DebtDraft& d) { d.setKind(DebtKind::OwedToMe); }, true, "Borrower / who owes me",
         kDraftStoredDue, std::nullopt},
        {"blank counterparty", [](DebtDraft& d) { d.setCounterparty(QStringLiteral(" \t ")); }, false,
         "Lender / who I owe", kDraftStoredDue, std::nullopt},
        {"zero principal", [](DebtDraft& d) { d.setPrincipal(0); }, false, "Lender / who I owe", kDraftStoredDue,
         std::nullopt},
        {"nine-digit principal", [](DebtDraft& d) { d.setPrincipal(999999999.99); }, true, "Lender / who I owe",
         kDraftStoredDue, std::nullopt},
        {"due switched off keeps the date for the switch", [](DebtDraft& d) { d.setHasDue(false); }, true,
         "Lender / who I owe", std::nullopt, std::nullopt},
        {"due moved",
         [](DebtDraft& d) {
             // Switching the due off, setting a date and switching it back on saves the new date,
             // not the stored one.
             d.setHasDue(false);
             d.setDue(kDraftDefaultDue);
             d.setHasDue(true);
         },
         true, "Lender / who I owe", kDraftDefaultDue, std::nullopt},
        {"plan without an amount", [](DebtDraft& d) { d.setInstallment(true); }, true, "Lender / who I owe",
         kDraftStoredDue, std::nullopt},
        {"plan of twelve monthly payments",
         [](DebtDraft& d) {
             d.setInstallment(true);
             // A principal of 1200 at 100 a month gives about 12 payments, as the caption's start
             // checks.
             d.setInstallmentAmount(100);
             d.setInstallmentFrequency(RecurFrequency::Monthly);
         },
         true, "Lender / who I owe", kDraftStoredDue, QStringLiteral("\u2248 12 monthly payments to clear ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // false marks the draft as editing an existing debt; kDraftDefaultDue is only offered when
        // the debt has no due.
        DebtDraft draft(draftedDebt(), false, kDraftDefaultDue);
        c.edit(draft);
        EXPECT_EQ(draft.canSave(), c.canSave);
        EXPECT_EQ(draft.counterpartyLabel(), c.counterpartyLabel);
        EXPECT_EQ(draft.toSave().dueDate, c.savedDue);
        const std::optional<QString> caption = draft.planCaption();
        EXPECT_EQ(caption.has_value(), c.caption.has_value());
        // Only the start is compared; the caption goes on past "to clear ".
        if (caption && c.caption) {
            EXPECT_TRUE(caption->startsWith(*c.caption)) << caption->toStdString();
        }
    }
}

// A new debt without a due date offers the default date once its switch is turned on.
TEST(DebtDraft, ANewDebtOffersTheDefaultDue)
{
    Debt blank;
    // While its switch is off the draft still holds the default date for the picker, but toSave
    // writes no due date.
    DebtDraft draft(blank, true, kDraftDefaultDue);
    EXPECT_TRUE(draft.isNew());
    EXPECT_FALSE(draft.hasDue());
    EXPECT_EQ(draft.due(), kDraftDefaultDue);
    EXPECT_EQ(draft.toSave().dueDate, std::nullopt);
    draft.setHasDue(true);
    EXPECT_EQ(draft.toSave().dueDate, kDraftDefaultDue);
}
