#include "gui/transactions/TransactionDraft.h"

#include "core/finance/CategoryLogic.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/model/Plausible.h"
#include "core/model/TextTrim.h"
#include "gui/transactions/LedgerLogic.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Parts may miss the amount by one cent. Sums of two-decimal amounts carry binary rounding noise
// (60 + 40.01 - 100 is a hair above 0.01), so the cent is compared with a little slack both ways.
constexpr double kSplitTolerance = 0.01;
constexpr double kRoundingSlack = 1e-9;

// Only finite, non-negative amounts enter the form, up to the money field's own limit; anything
// else counts as 0.
double formAmount(double amount)
{
    return std::isfinite(amount) ? std::clamp(amount, 0.0, plausible::maxAmount) : 0.0;
}

} // namespace

TransactionDraft::TransactionDraft(const AppData& data, Transaction tx, bool isNew)
    : m_data(data)
    , m_tx(std::move(tx))
    , m_isNew(isNew)
    // A transaction saved with parts opens with the switch on.
    , m_useSplits(!m_tx.splits.isEmpty())
{
    if (m_tx.currency.isEmpty())
        m_tx.currency = m_data.settings.baseCurrency;
}

Transaction TransactionDraft::blank(const AppData& data)
{
    Transaction tx;
    tx.id = QUuid::createUuid();
    tx.date = Clock::now();
    tx.category = QStringLiteral("Other");
    tx.amount = 0;
    tx.currency = data.settings.baseCurrency;
    tx.type = TxType::Expense;
    return tx;
}

Transaction TransactionDraft::toSave() const
{
    Transaction tx = m_tx;
    // Parts added and then switched off are dropped.
    if (!m_useSplits)
        tx.splits.clear();
    return tx;
}

double TransactionDraft::splitTotal() const
{
    double total = 0;
    for (const Split& split : m_tx.splits)
        total += split.amount;
    return total;
}

bool TransactionDraft::canSave() const
{
    if (!std::isfinite(m_tx.amount) || m_tx.amount <= 0)
        return false;
    return !m_useSplits || std::abs(splitTotal() - m_tx.amount) <= kSplitTolerance + kRoundingSlack;
}

QString TransactionDraft::splitCaption() const
{
    const QString symbol = Currencies::symbol(m_tx.currency);
    return QStringLiteral("Splits: ") + money::format(splitTotal(), symbol) + QStringLiteral(" / ") +
           money::format(m_tx.amount, symbol);
}

bool TransactionDraft::splitCaptionIsWarning() const
{
    return !(std::abs(splitTotal() - m_tx.amount) < kSplitTolerance - kRoundingSlack);
}

QStringList TransactionDraft::categories() const
{
    return m_tx.type == TxType::Expense ? CategoryLogic::expenseCategories(m_data)
                                        : CategoryLogic::incomeCategories(m_data);
}

QStringList TransactionDraft::subcats() const
{
    return m_data.settings.subcategories.value(m_tx.category);
}

QString TransactionDraft::baseCaption() const
{
    if (m_tx.currency == m_data.settings.baseCurrency)
        return {};
    return QStringLiteral("\u2248 ") +
           money::format(m_tx.amount * money::rate(m_data, m_tx.currency), money::baseSymbol(m_data)) +
           QStringLiteral(" in ") + m_data.settings.baseCurrency;
}

void TransactionDraft::setType(TxType type)
{
    if (type == m_tx.type)
        return;
    m_tx.type = type;
    const QStringList list = categories();
    if (!list.contains(m_tx.category)) {
        m_tx.category = list.isEmpty() ? QStringLiteral("Other") : list.first();
        dropUnlistedSubcategory();
    }
}

bool TransactionDraft::setPayee(const QString& payee)
{
    if (payee == m_tx.payee)
        return false;
    m_tx.payee = payee;
    autoRule();
    return true;
}

void TransactionDraft::setAmount(double amount)
{
    m_tx.amount = formAmount(amount);
}

bool TransactionDraft::setCategory(const QString& category)
{
    if (category == m_tx.category)
        return false;
    m_tx.category = category;
    dropUnlistedSubcategory();
    return true;
}

void TransactionDraft::dropUnlistedSubcategory()
{
    if (!subcats().contains(m_tx.subcategory))
        m_tx.subcategory.clear();
}

void TransactionDraft::addSplit()
{
    const QStringList expense = CategoryLogic::expenseCategories(m_data);
    Split split;
    split.id = QUuid::createUuid();
    split.category = expense.isEmpty() ? QStringLiteral("Other") : expense.first();
    split.amount = std::max(0.0, m_tx.amount - splitTotal());
    m_tx.splits.append(split);
}

void TransactionDraft::removeSplit(const QUuid& id)
{
    m_tx.splits.removeIf([&](const Split& s) { return s.id == id; });
}

void TransactionDraft::setSplitCategory(const QUuid& id, const QString& category)
{
    for (Split& split : m_tx.splits) {
        if (split.id == id)
            split.category = category;
    }
}

void TransactionDraft::setSplitAmount(const QUuid& id, double amount)
{
    const double value = formAmount(amount);
    for (Split& split : m_tx.splits) {
        if (split.id == id)
            split.amount = value;
    }
}

bool TransactionDraft::addCompanion(const QString& name)
{
    const QString trimmed = trimSpacesAndTabs(name);
    if (trimmed.isEmpty() || m_tx.companions.contains(trimmed))
        return false;
    m_tx.companions.append(trimmed);
    return true;
}

void TransactionDraft::removeCompanion(const QString& name)
{
    m_tx.companions.removeAll(name);
}

void TransactionDraft::addTag(const QString& typed)
{
    const QString tag = ledger::normaliseTag(typed);
    if (!tag.isEmpty() && !m_tx.tags.contains(tag))
        m_tx.tags.append(tag);
}

void TransactionDraft::removeTag(const QString& tag)
{
    m_tx.tags.removeAll(tag);
}

void TransactionDraft::autoRule()
{
    if (!m_isNew || m_tx.type != TxType::Expense)
        return;
    const std::optional<RuleMatch> match = CategoryLogic::applyRules(m_data, m_tx.payee, m_tx.note);
    if (!match)
        return;
    // Here the rule's subcategory holds only where the rule's category lists it, as the check after
    // a category change would leave it (the other places that apply the rules keep it). Without a
    // subcategory of its own, the rule keeps the current one only where the new category lists it,
    // as a category picked by hand does.
    const QString before = m_tx.category;
    m_tx.subcategory = CategoryLogic::subcategoryAfter(m_data, *match, m_tx.subcategory);
    m_tx.category = match->category;
    if (match->subcategory.isEmpty() && m_tx.category != before)
        dropUnlistedSubcategory();
}

void TransactionDraft::fillFromReceipt(const AIService::ReceiptRead& read)
{
    if (!read.payee.isEmpty())
        m_tx.payee = read.payee;
    if (std::isfinite(read.amount) && read.amount > 0)
        m_tx.amount = formAmount(read.amount);
    if (read.date)
        m_tx.date = *read.date;
    if (!read.note.isEmpty() && m_tx.note.isEmpty())
        m_tx.note = read.note;
    autoRule();
}

} // namespace kv
