/*
 * Builds the debts page: a header Add button, three stat cards for totals, and two DebtColumn
 * lists in one scroll area, replaced by an empty hint when there are no debts. refresh reads
 * everything from the store, and onDocumentChanged calls it for debt, exchange-rate and settings
 * changes. Column signals arrive through connectColumn. Pay, history and edit re-read the debt by
 * id and open a sheet through their own OpenOnce holder. Settle and delete edit the store
 * directly, and the store's change notice refreshes the page. registerDebtsPage hands the
 * figures-taking constructor to PageRegistry.
 */
#include "gui/debts/DebtsPage.h"

#include "gui/shell/Pages.h"

#include "core/finance/DebtEdits.h"
#include "core/finance/DebtFigures.h"
#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/debts/DebtColumn.h"
#include "gui/debts/DebtEditorSheet.h"
#include "gui/debts/DebtPaymentsSheet.h"
#include "gui/debts/PaymentSheet.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/PageScroll.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

QString DebtsPage::emptyText()
{
    return QStringLiteral("No debts tracked.\nAdd a car loan or money you borrowed under \"I Owe\", and money you've "
                          "lent under \"Owed To Me\".");
}

// Delegates first, so the base constructor's refresh runs while m_figures is still null. Only
// openPayment reads the pointer, and the single-store constructor leaves it null for good.
DebtsPage::DebtsPage(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : DebtsPage(store, parent)
{
    m_figures = &figures;
}

DebtsPage::DebtsPage(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("debtsPage"));
    auto* frame = new PageFrame(this, QStringLiteral("Debts & Credit"));
    PageHeader* header = frame->header();
    m_add = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("Add Debt"), header);
    m_add->setObjectName(QStringLiteral("addDebt"));
    m_add->setAutoDefault(false);
    header->addActionWidget(m_add);

    auto* totals = m_totals = new QHBoxLayout;
    totals->setSpacing(12);
    // Every card starts at zero in the base currency's symbol; refresh at the end of the
    // constructor puts in the real figures.
    const QString zero = money::format(0, money::baseSymbol(store.data()));
    m_iOwe = new StatCard(QStringLiteral("I owe"), zero, QStringLiteral("arrow.up.circle"), Theme::negative(),
                          QStringLiteral("loans & borrowing"), this);
    m_iOwe->setObjectName(QStringLiteral("iOweTotal"));
    m_owedToMe = new StatCard(QStringLiteral("Owed to me"), zero, QStringLiteral("arrow.down.circle"), Theme::green(),
                              QStringLiteral("money I lent"), this);
    m_owedToMe->setObjectName(QStringLiteral("owedToMeTotal"));
    // Green at first, matching m_netPositive's starting value of true, so refresh only changes the
    // look when the sign actually flips.
    m_net = new StatCard(QStringLiteral("Net position"), zero, QStringLiteral("scalemass"), Theme::green(),
                         std::nullopt, this);
    m_net->setObjectName(QStringLiteral("netPosition"));
    for (StatCard* card : {m_iOwe, m_owedToMe, m_net})
        totals->addWidget(card, 1, Qt::AlignVCenter);
    frame->addBodyLayout(totals);
    // The totals' panels, not their shadow room, line up with the title.
    const QMargins surfaces = PageFrame::surfaceMargins();
    // The bottom margin is zero, so only the top and sides follow the panels' surface margins.
    totals->setContentsMargins(surfaces.left(), surfaces.top(), surfaces.right(), 0);

    m_empty = new EmptyHint(emptyText(), this);
    m_empty->setObjectName(QStringLiteral("debtsEmpty"));
    frame->addEmptyState(m_empty);

    auto* content = new QWidget;
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(PageFrame::contentMargins());
    columns->setSpacing(16);
    m_iOweColumn = new DebtColumn(QStringLiteral("I Owe"), QStringLiteral("Nothing owed."), content);
    m_iOweColumn->setObjectName(QStringLiteral("iOweColumn"));
    m_owedToMeColumn = new DebtColumn(QStringLiteral("Owed To Me"), QStringLiteral("No one owes you."), content);
    m_owedToMeColumn->setObjectName(QStringLiteral("owedToMeColumn"));
    // AlignTop keeps a short column at its own height instead of stretching it beside the taller
    // one.
    columns->addWidget(m_iOweColumn, 1, Qt::AlignTop);
    columns->addWidget(m_owedToMeColumn, 1, Qt::AlignTop);
    m_scroll = frame->addScrollingBody(content, QStringLiteral("debtColumns"));

    connectColumn(m_iOweColumn);
    connectColumn(m_owedToMeColumn);
    connect(m_add, &QPushButton::clicked, this, &DebtsPage::openAdd);
    connect(&store, &AppStore::documentChanged, this, &DebtsPage::onDocumentChanged);
    refresh();
}

DebtsPage::~DebtsPage() = default;

void DebtsPage::connectColumn(DebtColumn* column)
{
    // A card's menu may have stayed open over a change: the debt is read again by its id, and one
    // gone meanwhile opens nothing.
    auto stored = [this](auto open) {
        // The generic lambda takes a member-function pointer such as &DebtsPage::openPayment and
        // returns a slot bound to it. The slot looks up the stored debt by the card's id, so the
        // sheet opens on current data rather than the card's copy; the sheet pointer returned is
        // dropped.
        return [this, open](const Debt& shown) {
            const qsizetype index = debts::indexOf(m_store.data(), shown.id);
            if (index >= 0)
                (this->*open)(m_store.data().debts.at(index));
        };
    };
    connect(column, &DebtColumn::payRequested, this, stored(&DebtsPage::openPayment));
    connect(column, &DebtColumn::historyRequested, this, stored(&DebtsPage::openHistory));
    connect(column, &DebtColumn::editRequested, this, stored(&DebtsPage::openEditor));
    // Settle and delete receive the card's copy directly. Each one checks by id that the debt
    // still exists before editing.
    connect(column, &DebtColumn::settleRequested, this, &DebtsPage::toggleSettled);
    connect(column, &DebtColumn::deleteRequested, this, &DebtsPage::deleteDebt);
}

void DebtsPage::onDocumentChanged(const DocumentChange& change)
{
    // Transactions and wallets play no part in what this page shows.
    if (change.touches(DocumentChange::Debts | DocumentChange::FxRates | DocumentChange::Settings))
        refresh();
}

void DebtsPage::refresh()
{
    const AppData& data = m_store.data();
    const QString symbol = money::baseSymbol(data);
    const debts::Totals totals = debts::totals(data);
    m_iOwe->setMoney(totals.iOwe, symbol);
    m_owedToMe->setMoney(totals.owedToMe, symbol);
    m_net->setMoney(totals.net, symbol);
    // Zero counts as positive. A net of -0.01 switches the card to the negative colour, and a
    // later 0 switches it back to green.
    const bool positive = totals.net >= 0;
    if (positive != m_netPositive) {
        m_netPositive = positive;
        m_net->setLook(QStringLiteral("scalemass"), positive ? Theme::green() : Theme::negative());
    }

    // The page-wide hint appears only with no debts at all. A single empty column shows its own
    // text instead, such as "Nothing owed.".
    const bool none = data.debts.isEmpty();
    m_empty->setVisible(none);
    m_scroll->setVisible(!none);
    const debts::Columns columns = debts::columns(data);
    // One timestamp for both columns, so both judge their debts against the same moment.
    const QDateTime now = Clock::now();
    m_iOweColumn->setDebts(data, columns.iOwe, now);
    m_owedToMeColumn->setDebts(data, columns.owedToMe, now);
}

DebtEditorSheet* DebtsPage::openAdd()
{
    // Adding and editing share m_editor, so both go through the same OpenOnce holder. The new debt
    // comes from debts::newDebt.
    return m_editor.show([&] { return new DebtEditorSheet(m_store, debts::newDebt(m_store.data()), true, this); });
}

DebtEditorSheet* DebtsPage::openEditor(const Debt& debt)
{
    return m_editor.show([&] { return new DebtEditorSheet(m_store, debt, false, this); });
}

PaymentSheet* DebtsPage::openPayment(const Debt& debt)
{
    // m_figures may be null; PaymentSheet then works out wallet balances from the document itself.
    return m_payment.show([&] { return new PaymentSheet(m_store, debt, m_figures, this); });
}

DebtPaymentsSheet* DebtsPage::openHistory(const Debt& debt)
{
    return m_history.show([&] { return new DebtPaymentsSheet(m_store, debt.id, this); });
}

void DebtsPage::toggleSettled(const Debt& debt)
{
    // A debt deleted meanwhile is skipped, so nothing is written and no change is announced.
    if (debts::indexOf(m_store.data(), debt.id) < 0)
        return;
    const QUuid id = debt.id;
    m_store.edit(DocumentChange::Debts, [&](AppData& d) { debts::toggleSettled(d, id); });
}

void DebtsPage::deleteDebt(const Debt& debt)
{
    if (debts::indexOf(m_store.data(), debt.id) < 0)
        return;
    const QUuid id = debt.id;
    // The id is copied before the edit, so the lambda never reads from the card's Debt object.
    m_store.edit(DocumentChange::Debts, [&](AppData& d) { debts::remove(d, id); });
}

void registerDebtsPage()
{
    PageRegistry::registerPage(Section::Debts, [](AppStore& store, LedgerFigures& figures, QWidget* parent) {
        // Always uses the figures-taking constructor, so pages built by the registry give the
        // payment sheet the shared balances.
        return new DebtsPage(store, figures, parent);
    });
}

} // namespace kv
