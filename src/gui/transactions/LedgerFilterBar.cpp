#include "gui/transactions/LedgerFilterBar.h"

#include "core/finance/Balances.h"
#include "core/finance/Money.h"
#include "core/store/AppStore.h"
#include "gui/transactions/FilterRowLayout.h"
#include "gui/transactions/LedgerFilterPicker.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace kv {
namespace {

// The search field's width where the window has room, and the least it shrinks to.
constexpr int kSearchWidth = 240;
constexpr int kSearchMinimumWidth = 48;

// The search field asks for its full width, so the room left over goes to the gap before the net.
class SearchField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override { return {kSearchWidth, QLineEdit::sizeHint().height()}; }
};

void selectData(QComboBox* box, const QVariant& value)
{
    box->setCurrentIndex(box->findData(value));
}

} // namespace

// The net of what is listed: never narrower than its own text, and asking for the room it keeps
// for larger totals, which the line gives to the filters set before any of them is cut.
class NetLabel : public QLabel
{
public:
    using QLabel::QLabel;

    int keptRoom() const { return m_room; }
    void keepRoom(int width)
    {
        if (width == m_room)
            return;
        m_room = width;
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        const QSize own = QLabel::sizeHint();
        return {std::max(own.width(), m_room), own.height()};
    }
    QSize minimumSizeHint() const override { return QLabel::sizeHint(); }

private:
    int m_room = 0;
};

LedgerFilterBar::LedgerFilterBar(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_search(new SearchField(this))
{
    setObjectName(QStringLiteral("ledgerFilterBar"));
    // The controls in their order on one line, the net at its end. A narrow window shrinks the
    // search field and the pickers, each eliding what it shows, rather than wrap the line or cut
    // the net: first the search and the pickers left at their neutral entries, and only then what
    // the user has chosen (keepChosen).
    m_row = new FilterRowLayout(this);
    m_row->setContentsMargins(Theme::margins(Theme::Spacing::M));
    m_row->setSpacing(Theme::spacing(Theme::Spacing::M));

    m_search->setObjectName(QStringLiteral("ledgerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search payee, note, category, tag\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search transactions"));
    m_search->setClearButtonEnabled(true);
    for (QToolButton* clear : m_search->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Clear search"));
    m_search->setMinimumWidth(kSearchMinimumWidth);
    m_search->setMaximumWidth(kSearchWidth);
    m_row->addControl(m_search, FilterRowLayout::Yield::First);

    // Each picker titled beside it; the neutral entries read "All", and "All wallets" and "All
    // tags" where the picker says so.
    m_categoryGroup = new TitledFilterPicker(QStringLiteral("Category"), QStringLiteral("categoryFilter"), 160, this);
    m_walletGroup = new TitledFilterPicker(QStringLiteral("Wallet"), QStringLiteral("walletFilter"), 150, this);
    m_tagGroup = new TitledFilterPicker(QStringLiteral("Tag"), QStringLiteral("tagFilter"), 130, this);
    m_typeGroup = new TitledFilterPicker(QStringLiteral("Type"), QStringLiteral("typeFilter"), 110, this);
    m_category = m_categoryGroup->picker();
    m_wallet = m_walletGroup->picker();
    m_tag = m_tagGroup->picker();
    m_type = m_typeGroup->picker();
    for (const QString& type :
         {ledger::allText(), QStringLiteral("Expense"), QStringLiteral("Income"), QStringLiteral("Transfer")})
        m_type->addItem(type, type);
    for (TitledFilterPicker* group : {m_categoryGroup, m_walletGroup, m_tagGroup, m_typeGroup}) {
        m_row->addControl(group, FilterRowLayout::Yield::First);
        connect(group->picker(), &QComboBox::currentIndexChanged, this, [this] {
            keepChosen();
            if (!m_syncing)
                emit edited();
        });
    }
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (!m_syncing)
            emit edited();
    });

    // The drill-down's period, after the type picker; a click anywhere on it clears the period.
    m_chip = new Chip(QString(), Theme::indigo(), QStringLiteral("calendar"), this);
    m_chip->setObjectName(QStringLiteral("periodChip"));
    m_chip->setGlyphColor(Theme::indigo());
    m_chip->setRemovesOnClick(true);
    m_chip->elideText();
    m_chip->hide();
    connect(m_chip, &Chip::removeRequested, this, &LedgerFilterBar::periodCleared);
    m_row->addControl(m_chip, FilterRowLayout::Yield::Last);
    m_row->addStretch();

    m_net = new NetLabel(this);
    m_net->setObjectName(QStringLiteral("netLabel"));
    m_net->setTextFormat(Qt::PlainText);
    m_net->setFont(Theme::font(14, QFont::DemiBold));
    m_net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_row->addControl(m_net, FilterRowLayout::Yield::Never);
    fitPickers();
    keepChosen();
}

void LedgerFilterBar::keepChosen()
{
    // A picker showing another entry than its first (the neutral "All", "All wallets", "All tags")
    // holds a filter the user set: it keeps its width while the neutral ones give theirs.
    for (TitledFilterPicker* group : {m_categoryGroup, m_walletGroup, m_tagGroup, m_typeGroup}) {
        const bool chosen = group->picker()->currentIndex() > 0;
        m_row->setYield(group, chosen ? FilterRowLayout::Yield::Last : FilterRowLayout::Yield::First);
    }
}

void LedgerFilterBar::fitPickers()
{
    for (TitledFilterPicker* group : {m_categoryGroup, m_walletGroup, m_tagGroup, m_typeGroup})
        group->fit();
}

void LedgerFilterBar::showFilter(const LedgerFilter& f)
{
    m_syncing = true;
    if (m_search->text() != f.search)
        m_search->setText(f.search);
    selectData(m_category, f.category);
    selectData(m_wallet, f.account ? f.account->toString() : QString());
    selectData(m_tag, f.tag);
    selectData(m_type, f.type);
    const std::optional<QString> shownPeriod =
        m_chip->isHidden() ? std::nullopt : std::optional<QString>(m_chip->text());
    if (shownPeriod != f.periodLabel) {
        // A period that comes or goes moves the line's controls anyway: the net's room starts again
        // from the next total, so a month's small net leaves the room a larger one needed to the
        // filters just set.
        m_net->keepRoom(0);
        m_netRoomFromTotal = true;
    }
    m_chip->setVisible(f.periodLabel.has_value());
    if (f.periodLabel) {
        m_chip->setText(*f.periodLabel);
        m_chip->setRemoveName(QStringLiteral("Clear the ") + *f.periodLabel + QStringLiteral(" period filter"));
    }
    m_syncing = false;
}

LedgerFilter LedgerFilterBar::editedFilter(const LedgerFilter& base) const
{
    LedgerFilter f = base;
    f.search = m_search->text();
    // A picker showing no entry (its value vanished from the list) keeps the filter it had.
    if (m_category->currentIndex() >= 0)
        f.category = m_category->currentData().toString();
    if (m_wallet->currentIndex() >= 0) {
        const QString id = m_wallet->currentData().toString();
        f.account = id.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::fromString(id));
    }
    if (m_tag->currentIndex() >= 0)
        f.tag = m_tag->currentData().toString();
    if (m_type->currentIndex() >= 0)
        f.type = m_type->currentData().toString();
    return f;
}

void LedgerFilterBar::refreshPickers(const QStringList& categories, const QStringList& tags, const LedgerFilter& filter)
{
    const QList<Account> accounts = Balances::activeAccounts(m_store.data());
    QList<QPair<QString, QUuid>> wallets;
    wallets.reserve(accounts.size());
    for (const Account& account : accounts)
        wallets.append({account.name, account.id});
    // Rebuilding a picker costs a measuring of its entries; most changes of the document keep them.
    const bool sameCategories = m_filled && categories == m_categories;
    const bool sameTags = m_filled && tags == m_tags;
    const bool sameWallets = m_filled && wallets == m_wallets;
    if (sameCategories && sameTags && sameWallets) {
        showFilter(filter);
        return;
    }
    m_filled = true;
    m_syncing = true;

    if (!sameCategories) {
        m_categories = categories;
        m_category->clear();
        for (const QString& name : categories)
            m_category->addItem(name, name);
    }

    if (!sameWallets) {
        m_wallets = wallets;
        m_wallet->clear();
        m_wallet->addItem(QStringLiteral("All wallets"), QString());
        for (const auto& [name, id] : std::as_const(wallets))
            m_wallet->addItem(name, id.toString());
        m_walletGroup->setVisible(!wallets.isEmpty());
    }

    if (!sameTags) {
        m_tags = tags;
        m_tag->clear();
        for (const QString& tag : tags)
            m_tag->addItem(tag == ledger::allText() ? QStringLiteral("All tags") : QStringLiteral("#") + tag, tag);
        m_tagGroup->setVisible(tags.size() >= 2);
    }

    m_syncing = false;
    fitPickers();
    showFilter(filter);
}

void LedgerFilterBar::setNet(double net)
{
    m_net->setText(QStringLiteral("Net: ") + money::format(net, money::baseSymbol(m_store.data())));
    Theme::setTextColor(m_net, net >= 0 ? Theme::positive() : Theme::negative());
    // The room only grows: a shorter total leaves the controls where they are. It starts wide
    // enough for totals of five digits or, once a period came or went, as wide as the next total.
    const int floor = m_netRoomFromTotal ? 0 : typicalNetWidth();
    m_net->keepRoom(std::max({m_net->keptRoom(), floor, QFontMetrics(m_net->font()).horizontalAdvance(m_net->text())}));
}

int LedgerFilterBar::typicalNetWidth() const
{
    return QFontMetrics(m_net->font())
        .horizontalAdvance(QStringLiteral("Net: ") + money::format(-99999.99, money::baseSymbol(m_store.data())));
}

} // namespace kv
