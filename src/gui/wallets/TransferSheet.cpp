/*
 * Builds one transfer between two active wallets from two pickers, an amount, a date and a note.
 * Both pickers list a placeholder at index 0, then the active wallets in the order
 * Balances::activeAccounts gives; fromId and toId turn the current entry back into a wallet id.
 * WalletFigures::transfer both checks the inputs and builds the transaction. refresh calls it to
 * enable the button, and transfer calls it again with the note and adds the result to the store.
 */
#include "gui/wallets/TransferSheet.h"

#include "core/finance/Balances.h"
#include "core/finance/WalletFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/TextFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kv {
namespace {

// The placeholder entry carries an empty QVariant, so it yields no id; each wallet entry carries
// its id.
std::optional<QUuid> chosen(const QComboBox* picker)
{
    const QVariant data = picker->currentData();
    if (!data.isValid() || data.isNull())
        return std::nullopt;
    return data.toUuid();
}

} // namespace

// m_store is declared before m_from and m_to, so walletPicker can read it while they are being
// built.
TransferSheet::TransferSheet(AppStore& store, QWidget* parent)
    : SheetDialog(QStringLiteral("Transfer Between Wallets"), QStringLiteral("Transfer"), parent)
    , m_store(store)
    , m_from(walletPicker(QStringLiteral("From"), QStringLiteral("transferFrom")))
    , m_to(walletPicker(QStringLiteral("To"), QStringLiteral("transferTo")))
    , m_amount(new MoneyField(body()))
    , m_date(new CalendarPickerField(QStringLiteral("Date"), Clock::now(), body()))
    , m_note(TextFields::line(QString(), body()))
{
    setObjectName(QStringLiteral("transferSheet"));
    setFixedSize(kWidth, kHeight);
    primaryButton()->setObjectName(QStringLiteral("transferConfirm"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("From"), m_from);
    form->addRow(QStringLiteral("To"), m_to);
    m_amount->setObjectName(QStringLiteral("transferAmount"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    form->addRow(QStringLiteral("Amount"), m_amount);
    m_date->setObjectName(QStringLiteral("transferDate"));
    form->addRow(m_date);
    m_note->setObjectName(QStringLiteral("transferNote"));
    m_note->setPlaceholderText(QStringLiteral("Note"));
    m_note->setAccessibleName(QStringLiteral("Note"));
    form->addRow(m_note);
    bodyLayout()->addLayout(form);
    bodyLayout()->addStretch(1);

    // Preselection: the first active wallet sends, the second receives.
    const QList<Account> active = Balances::activeAccounts(store.data());
    // The indices assume the pickers list the same active wallets as this call: index 1 is the
    // first, 2 the second, and 0 the placeholder. With one active wallet, From starts on it and To
    // on the placeholder, so Transfer stays off.
    m_from->setCurrentIndex(active.isEmpty() ? 0 : 1);
    m_to->setCurrentIndex(active.size() < 2 ? 0 : 2);

    // Connected after the preselection, so setting the start indices does not call refresh; the
    // explicit call below sets the button's first state.
    connect(m_from, &QComboBox::currentIndexChanged, this, &TransferSheet::refresh);
    connect(m_to, &QComboBox::currentIndexChanged, this, &TransferSheet::refresh);
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, &TransferSheet::refresh);
    connect(primaryButton(), &QPushButton::clicked, this, &TransferSheet::transfer);
    refresh();
}

QComboBox* TransferSheet::walletPicker(const QString& title, const QString& objectName)
{
    // A long wallet name ends in "…" in the closed picker; the open list shows it in full.
    auto* picker = new ElidingComboBox(body());
    picker->setObjectName(objectName);
    // A combo box is read by its current entry; the description says what it picks.
    picker->setAccessibleDescription(title);
    picker->setToolTip(title);
    picker->addItem(QStringLiteral("Select\u2026"), QVariant());
    for (const Account& a : Balances::activeAccounts(m_store.data()))
        picker->addItem(a.name, a.id);
    return picker;
}

std::optional<QUuid> TransferSheet::fromId() const
{
    return chosen(m_from);
}

std::optional<QUuid> TransferSheet::toId() const
{
    return chosen(m_to);
}

void TransferSheet::refresh()
{
    // The button follows whether a transfer can be built from the current choices; the note is
    // left out of this check.
    setPrimaryEnabled(
        WalletFigures::transfer(m_store.data(), fromId(), toId(), m_amount->value(), m_date->date(), QString())
            .has_value());
}

void TransferSheet::transfer()
{
    const auto tx =
        WalletFigures::transfer(m_store.data(), fromId(), toId(), m_amount->value(), m_date->date(), m_note->text());
    // When the inputs no longer make a transfer, the sheet stays open and nothing is written.
    if (!tx)
        return;
    m_store.add(*tx);
    accept();
}

} // namespace kv
