#include "gui/transactions/LedgerFilterBar.h"

#include "core/finance/Balances.h"
#include "core/finance/Money.h"
#include "core/store/AppStore.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

namespace kv {
namespace {

// Below this a picker cannot show a useful part of its entry; a narrow window shrinks it no further.
constexpr int kPickerMinimumWidth = 84;

void selectData(QComboBox* box, const QVariant& value)
{
    box->setCurrentIndex(box->findData(value));
}

// A picker that a narrow window squeezes below its longest entry shows its entry elided, never cut
// through a letter. It is as wide as its longest entry, measured when the entries change: QComboBox's
// own AdjustToContents would also resize it to that width on a timer after every change, outside the
// row's layout, so a squeezed picker overlapped its neighbour until the next relayout.
class FilterPicker : public QComboBox
{
public:
    explicit FilterPicker(QWidget* parent)
        : QComboBox(parent)
    {
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setProperty("kvElides", true);
        measureEntries();
    }

    void measureEntries()
    {
        // As QComboBox measures for AdjustToContents: the widest entry, in the style's frame.
        const QFontMetrics metrics = fontMetrics();
        int widest = count() == 0 ? 7 * metrics.horizontalAdvance(QLatin1Char('x')) : 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, metrics.boundingRect(itemText(i)).width());
        QStyleOptionComboBox option;
        initStyleOption(&option);
        m_entriesWidth =
            style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), this).width();
        updateGeometry();
    }

    QSize sizeHint() const override { return QSize(m_entriesWidth, QComboBox::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    int m_entriesWidth = 0;
};

} // namespace

LedgerFilterBar::LedgerFilterBar(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_search(new QLineEdit(this))
{
    setObjectName(QStringLiteral("ledgerFilterBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::margins(Theme::Spacing::M));
    row->setSpacing(Theme::spacing(Theme::Spacing::M));

    m_search->setObjectName(QStringLiteral("ledgerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search payee, note, category, tag\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search transactions"));
    m_search->setClearButtonEnabled(true);
    for (QToolButton* clear : m_search->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Clear search"));
    m_search->setMaximumWidth(240);
    m_search->setMinimumWidth(120);
    row->addWidget(m_search, 1);

    m_category = makePicker(QStringLiteral("categoryFilter"), QStringLiteral("Category"), 160);
    m_wallet = makePicker(QStringLiteral("walletFilter"), QStringLiteral("Wallet"), 150);
    m_tag = makePicker(QStringLiteral("tagFilter"), QStringLiteral("Tag"), 130);
    m_type = makePicker(QStringLiteral("typeFilter"), QStringLiteral("Type"), 110);
    // Each picker's neutral entry names what it filters, so two pickers never both read "All".
    m_type->addItem(QStringLiteral("All types"), ledger::allText());
    for (const QString& type : {QStringLiteral("Expense"), QStringLiteral("Income"), QStringLiteral("Transfer")})
        m_type->addItem(type, type);
    for (QComboBox* box : {m_category, m_wallet, m_tag, m_type}) {
        row->addWidget(box);
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_syncing)
                emit edited();
        });
    }
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (!m_syncing)
            emit edited();
    });

    // The page places the chip; the bar shows and names it with the filter.
    // A click anywhere on it clears the period.
    m_chip = new Chip(QString(), Theme::indigo(), QStringLiteral("calendar"), this);
    m_chip->setObjectName(QStringLiteral("periodChip"));
    m_chip->setGlyphColor(Theme::indigo());
    m_chip->setRemovesOnClick(true);
    m_chip->hide();
    connect(m_chip, &Chip::removeRequested, this, &LedgerFilterBar::periodCleared);

    row->addStretch(1);
    m_net = new QLabel(this);
    m_net->setObjectName(QStringLiteral("netLabel"));
    m_net->setTextFormat(Qt::PlainText);
    m_net->setFont(Theme::font(14, QFont::DemiBold));
    m_net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_net);
    fitPickers();
}

QComboBox* LedgerFilterBar::makePicker(const QString& name, const QString& title, int maxWidth)
{
    auto* box = new FilterPicker(this);
    box->setObjectName(name);
    box->setToolTip(title);
    box->setAccessibleName(title);
    box->setAccessibleDescription(title + QStringLiteral(" filter"));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->setProperty("kvMaxWidth", maxWidth);
    return box;
}

void LedgerFilterBar::fitPickers()
{
    // The width follows the entries, never the entry shown.
    for (QComboBox* box : {m_category, m_wallet, m_tag, m_type}) {
        static_cast<FilterPicker*>(box)->measureEntries();
        const int longest = qMin(box->property("kvMaxWidth").toInt(), box->sizeHint().width());
        box->setMaximumWidth(longest);
        box->setMinimumWidth(qMin(longest, kPickerMinimumWidth));
    }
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
            m_category->addItem(name == ledger::allText() ? QStringLiteral("All categories") : name, name);
    }

    if (!sameWallets) {
        m_wallets = wallets;
        m_wallet->clear();
        m_wallet->addItem(QStringLiteral("All wallets"), QString());
        for (const auto& [name, id] : std::as_const(wallets))
            m_wallet->addItem(name, id.toString());
        m_wallet->setVisible(!wallets.isEmpty());
    }

    if (!sameTags) {
        m_tags = tags;
        m_tag->clear();
        for (const QString& tag : tags)
            m_tag->addItem(tag == ledger::allText() ? QStringLiteral("All tags") : QStringLiteral("#") + tag, tag);
        m_tag->setVisible(tags.size() >= 2);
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
    // enough for totals of five digits.
    const QFontMetrics metrics(m_net->font());
    const int typical = metrics.horizontalAdvance(QStringLiteral("Net: ") +
                                                  money::format(-99999.99, money::baseSymbol(m_store.data())));
    m_net->setMinimumWidth(std::max({m_net->minimumWidth(), typical, metrics.horizontalAdvance(m_net->text())}));
}

QString LedgerFilterBar::netText() const
{
    return m_net->text();
}

} // namespace kv
