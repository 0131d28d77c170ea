/*
 * Builds the fixed-width quick-add column and turns its fields into a Transaction added to the
 * store. The type segment drives setType(), which swaps the payee placeholder and resets the
 * category, and amount changes enable or disable Add. Return and the Add button both reach add().
 * Store changes call refreshStoreTexts(), which defers while the form is hidden or the figures are
 * pending by marking m_storeTextsStale, and showEvent() catches up on it. After each add, the
 * "Added" note is announced and a scheduled call hides it again.
 */
#include "gui/shell/QuickAddForm.h"

#include "core/figures/FiguresWait.h"
#include "core/figures/LedgerFigures.h"
#include "core/finance/Balances.h"
#include "core/finance/CategoryLogic.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/ReturnRouter.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

// This constructor delegates to the store-only one, which only marks the store texts stale and
// computes nothing. m_figures is therefore set before any net worth is worked out. The wait calls
// refreshStoreTexts() once pending figures arrive.
QuickAddForm::QuickAddForm(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : QuickAddForm(store, parent)
{
    m_figures = &figures;
    m_figuresWait = std::make_unique<FiguresWait>(figures, this, [this] { refreshStoreTexts(); });
}

QuickAddForm::~QuickAddForm() = default;

QuickAddForm::QuickAddForm(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_typeControl(
          new SegmentedControl(QStringLiteral("Type"), {QStringLiteral("Expense"), QStringLiteral("Income")}, this))
    , m_amount(new MoneyField(this))
    , m_payee(TextFields::line(QString(), this))
    , m_categoryPicker(new QComboBox(this))
    , m_addedNote(new QWidget(this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
    , m_netWorth(Labels::caption(QString(), this))
{
    setObjectName(QStringLiteral("quickAdd"));
    setFixedWidth(260);
    // Binding the single-shot timer to the form means a pending note-clearing call is dropped if
    // the form is destroyed first.
    m_scheduler = [this](int ms, std::function<void()> action) { QTimer::singleShot(ms, this, std::move(action)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::margins(Theme::Spacing::M));
    column->setSpacing(Theme::spacing(Theme::Spacing::S));

    column->addWidget(Labels::heading(QStringLiteral("Quick Add"), this));

    m_typeControl->setObjectName(QStringLiteral("typeControl"));
    // Segment 0 is Expense and segment 1 is Income; the activated handler below relies on the same
    // order.
    m_typeControl->segment(0)->setObjectName(QStringLiteral("expenseSegment"));
    m_typeControl->segment(1)->setObjectName(QStringLiteral("incomeSegment"));
    m_typeControl->setCurrentIndex(0);
    column->addWidget(m_typeControl);

    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    m_amount->setToolTip(QStringLiteral("Amount"));
    auto* amountRow = new QHBoxLayout;
    QLabel* amountLabel = Labels::body(QStringLiteral("Amount"), this);
    amountLabel->setBuddy(m_amount);
    amountRow->addWidget(amountLabel);
    amountRow->addWidget(m_amount, 1);
    column->addLayout(amountRow);

    m_payee->setObjectName(QStringLiteral("payeeField"));
    m_payee->setPlaceholderText(QStringLiteral("Merchant"));
    m_payee->setAccessibleName(m_payee->placeholderText());
    column->addWidget(m_payee);

    auto* categoryRow = new QHBoxLayout;
    QLabel* categoryLabel = Labels::body(QStringLiteral("Category"), this);
    categoryLabel->setBuddy(m_categoryPicker);
    m_categoryPicker->setObjectName(QStringLiteral("categoryPicker"));
    categoryRow->addWidget(categoryLabel);
    categoryRow->addWidget(m_categoryPicker, 1);
    column->addLayout(categoryRow);

    auto* actions = new QHBoxLayout;
    // "Added" with a filled tick, in green, while the note shows.
    m_addedNote->setObjectName(QStringLiteral("addedNote"));
    a11y::presentAsNotification(m_addedNote);
    auto* noteRow = new QHBoxLayout(m_addedNote);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(Theme::spacing(Theme::Spacing::XS));
    auto* tick = new IconLabel(QStringLiteral("checkmark.circle.fill"), 12, Theme::green(), m_addedNote);
    QLabel* noteText = Labels::make(QStringLiteral("Added"), Theme::TextStyle::Caption, Theme::green(), m_addedNote);
    noteText->setObjectName(QStringLiteral("addedText"));
    noteRow->addWidget(tick);
    noteRow->addWidget(noteText);
    m_addedNote->setVisible(false);
    actions->addWidget(m_addedNote);
    actions->addStretch(1);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setDefault(true);
    m_add->setAutoDefault(true);
    actions->addWidget(m_add);
    column->addLayout(actions);

    column->addWidget(new Divider(Qt::Horizontal, this));

    m_netWorth->setObjectName(QStringLiteral("netWorth"));
    column->addWidget(m_netWorth);

    connect(m_typeControl, &SegmentedControl::activated, this,
            [this](int index) { setType(index == 0 ? TxType::Expense : TxType::Income); });

    // Every value change re-checks the Add button, including the programmatic reset to 0 after an
    // add.
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, &QuickAddForm::updateAddEnabled);
    connect(m_categoryPicker, &QComboBox::activated, this,
            [this](int index) { m_category = m_categoryPicker->itemText(index); });
    connect(m_add, &QPushButton::clicked, this, &QuickAddForm::add);
    // Return adds from any field of the form, like a default button in a dialog.
    (new ReturnRouter(this))->setDefaultAction([this] {
        // interpretText() commits half-typed text, which emits valueChanged and updates the
        // button, so the enabled check reflects what was typed.
        m_amount->interpretText();
        if (m_add->isEnabled())
            add();
    });
    connect(&m_store, &AppStore::documentChanged, this, &QuickAddForm::refreshStoreTexts);

    rebuildCategories();
    // No net worth is computed yet; the first show does it.
    m_storeTextsStale = true;
    updateAddEnabled();
}

QStringList QuickAddForm::categoriesForType() const
{
    return m_type == TxType::Expense ? CategoryLogic::expenseCategories(m_store.data())
                                     : CategoryLogic::incomeCategories(m_store.data());
}

void QuickAddForm::rebuildCategories()
{
    const QStringList names = categoriesForType();
    m_categoryPicker->clear();
    m_categoryPicker->addItems(names);
    // When m_category is absent from the list, indexOf gives -1 and the picker shows nothing, but
    // m_category keeps the name and add() still uses it.
    m_categoryPicker->setCurrentIndex(names.indexOf(m_category));
}

void QuickAddForm::resetCategoryToDefault()
{
    const QStringList names = categoriesForType();
    m_category = names.isEmpty() ? QStringLiteral("Other") : names.constFirst();
    rebuildCategories();
}

void QuickAddForm::setType(TxType type)
{
    // Transfers are ignored: the form only adds expenses and income.
    if (type == TxType::Transfer)
        return;
    // The segment is synced before the equality test, so calling with the current type still
    // corrects the control.
    m_typeControl->setCurrentIndex(type == TxType::Expense ? 0 : 1);
    // An unchanged type keeps the chosen category.
    if (type == m_type)
        return;
    m_type = type;
    m_payee->setPlaceholderText(type == TxType::Expense ? QStringLiteral("Merchant") : QStringLiteral("Payer"));
    m_payee->setAccessibleName(m_payee->placeholderText());
    resetCategoryToDefault();
}

void QuickAddForm::setAmount(double amount)
{
    // NaN or infinity becomes 0, which leaves Add disabled.
    m_amount->setValue(std::isfinite(amount) ? amount : 0.0);
}

void QuickAddForm::setPayee(const QString& payee)
{
    m_payee->setText(payee);
}

void QuickAddForm::setCategory(const QString& category)
{
    m_category = category;
    // The same -1 rule as in rebuildCategories() applies: a name not in the list blanks the
    // picker, but it is still stored.
    m_categoryPicker->setCurrentIndex(m_categoryPicker->findText(category));
}

void QuickAddForm::refreshStoreTexts()
{
    // A hidden popup catches up when it is shown; no figures are computed for nobody.
    if (!isVisible()) {
        m_storeTextsStale = true;
        return;
    }
    // The figures being summed on a worker (another device's changes came in): the net worth
    // shown stays until they are in, rather than summing them here too.
    if (m_figuresWait && m_figuresWait->later()) {
        m_storeTextsStale = true;
        return;
    }
    m_storeTextsStale = false;
    const AppData& data = m_store.data();
    // From the kept figures: the net worth of the whole ledger, worked out afresh after every
    // change while the form is open, was a pass over every transaction per save.
    const double netWorth =
        m_figures ? Balances::netWorthFigures(data, m_figures->currentBalances()).netWorth : Balances::netWorth(data);
    m_netWorth->setText(QStringLiteral("Net worth: ") +
                        money::format(netWorth, Currencies::symbol(data.settings.baseCurrency)));
    // Category names may have changed (hidden, added): keep the choice if it still exists.
    const QStringList names = categoriesForType();
    QStringList shown;
    // The list is rebuilt only when the names or their order differ, so an unchanged list leaves
    // the picker's current index alone.
    for (int i = 0; i < m_categoryPicker->count(); ++i)
        shown << m_categoryPicker->itemText(i);
    if (shown != names)
        rebuildCategories();
}

void QuickAddForm::updateAddEnabled()
{
    // Only strictly positive amounts enable Add; zero or negative amounts disable it.
    m_add->setEnabled(m_amount->value() > 0);
}

void QuickAddForm::setSaved(bool saved)
{
    // Each add is read out, also one while the note of the last still shows.
    if (saved)
        a11y::announce(m_addedNote);
    else
        m_addedNote->setVisible(false);
}

void QuickAddForm::add()
{
    m_amount->interpretText();
    const double value = m_amount->value();
    // `!(value > 0)` also rejects NaN, which compares false.
    if (!(value > 0) || !std::isfinite(value))
        return;
    // With no locked check set, adding always goes ahead.
    if (m_locked && m_locked())
        return;

    Transaction tx;
    tx.id = QUuid::createUuid();
    tx.date = Clock::now();
    tx.payee = m_payee->text();
    // The category comes from m_category, not from the picker's shown text, so it can differ when
    // the picker is blank.
    tx.category = m_category;
    tx.subcategory.clear();
    tx.amount = value;
    // The amount is always taken in the base currency of the moment; the form has no currency
    // choice.
    tx.currency = m_store.data().settings.baseCurrency;
    tx.type = m_type;
    // The rules run on the transaction before it is added, so they may change the fields set
    // above.
    CategoryLogic::applyRulesToTransaction(m_store.data(), tx);
    m_store.add(tx);

    // Resetting the amount to 0 disables Add through valueChanged until a new amount is typed.
    m_amount->setValue(0);
    m_payee->clear();
    setSaved(true);
    // Each add schedules its own clearing; the first one to fire hides the note.
    m_scheduler(kAddedNoteMs, [this] { setSaved(false); });
}

void QuickAddForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_storeTextsStale)
        refreshStoreTexts();
    // Each show starts from the first category of the current type's list, replacing any earlier
    // choice, including one made by setCategory() before showing.
    resetCategoryToDefault();
    // The form opens ready for the amount, its shown value selected so typing replaces it.
    if (!event->spontaneous())
        m_amount->setFocus(Qt::OtherFocusReason);
}

} // namespace kv
