/*
 * Shows one wallet as a tinted, banded card and keeps it current through setAccount, which the
 * constructor also calls to fill it. setAccount takes its display texts from WalletFigures::card.
 * It shows or hides the base-currency line, the limit bar and the limit line according to which of
 * those texts are present, and it hands the balance to m_balanceMotion. placeLogo rebuilds the
 * logo only when there is none yet or the wallet or its type changes. Edit and Archive never
 * change the store here; they emit signals carrying the wallet the card holds.
 */
#include "gui/wallets/WalletCard.h"

#include "core/finance/Money.h"
#include "core/finance/WalletFigures.h"
#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/CardActions.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/NumericTransition.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kBandHeight = 56;
constexpr int kLogoSize = 34;
constexpr int kBalanceSize = 24;
constexpr int kBarHeight = 7;

} // namespace

WalletCard::WalletCard(AppStore& store, const Account& account, double balance, QWidget* parent)
    : BandedSurface(accentColor(account.type), kBandHeight, parent)
    , m_store(store)
    , m_account(account)
    , m_logoSlot(new QWidget(this))
    , m_name(Labels::make(QString(), Theme::TextStyle::Headline, QColor(), this))
    , m_type(Labels::secondary(QString(), Theme::TextStyle::Caption, this))
    , m_balance(new FitLabel(QString(), this))
    , m_balanceMotion(new NumericTransition(m_balance))
    , m_base(Labels::secondary(QString(), Theme::TextStyle::Caption, this))
    , m_bar(new ProgressBar(0, Theme::warm(), kBarHeight, this))
    , m_limit(Labels::secondary(QString(), Theme::TextStyle::Caption2, this))
{
    setObjectName(QStringLiteral("walletCard"));
    setLiftsOnHover(true);
    // The edit callback reads m_account when it runs, so it sends the latest wallet given to
    // setAccount.
    CardActions::install(this, {.edit = [this] { emit editRequested(m_account); },
                                .menu = [this] { return makeMenu(); },
                                .doubleClickEdits = true});

    m_logoSlot->setFixedSize(kLogoSize, kLogoSize);
    // The slot has a fixed size and its own layout, so placeLogo can swap logos inside it without
    // moving the header.
    auto* slotLayout = new QVBoxLayout(m_logoSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_name->setObjectName(QStringLiteral("walletName"));
    m_type->setObjectName(QStringLiteral("walletType"));
    // Inserted at index 0, the logo slot comes before the name and type in the header row.
    addHeader(m_name, m_type)->insertWidget(0, m_logoSlot);
    for (QLabel* line : {m_base, m_limit})
        Labels::elideToFit(line);

    m_balance->setObjectName(QStringLiteral("walletBalance"));
    m_balance->setFont(Theme::font(kBalanceSize, QFont::Bold));
    // A figure too wide for a narrow card shrinks a little rather than being cut.
    m_balance->setMinimumScale(0.6);
    contentLayout()->addWidget(m_balance);

    m_base->setObjectName(QStringLiteral("walletBaseValue"));
    contentLayout()->addWidget(m_base);
    m_bar->setObjectName(QStringLiteral("walletLimitBar"));
    m_bar->setAccessibleName(QStringLiteral("Credit limit used"));
    contentLayout()->addWidget(m_bar);
    m_limit->setObjectName(QStringLiteral("walletLimit"));
    contentLayout()->addWidget(m_limit);
    contentLayout()->addStretch(1);

    // The texts, the bar, the base and limit lines and the logo are all filled by this first call.
    setAccount(account, balance);
}

QColor WalletCard::accentColor(AccountType type)
{
    switch (type) {
    case AccountType::Checking:
        return Theme::indigo();
    case AccountType::Savings:
        return Theme::brand();
    case AccountType::CreditCard:
        return Theme::pink();
    case AccountType::Cash:
        return Theme::positive();
    case AccountType::MobileMoney:
        return Theme::warm();
    case AccountType::Investment:
        return Theme::violet();
    case AccountType::Loan:
        return Theme::negative();
    case AccountType::Other:
        break;
    }
    // Other, and any value the switch does not list, take teal.
    return Theme::teal();
}

void WalletCard::setAccount(const Account& account, double balance)
{
    // Computed before m_account is overwritten, since it compares against the wallet shown so far.
    // The first call always places a logo because m_logo is still null.
    const bool newLogo = !m_logo || account.id != m_account.id || account.type != m_account.type;
    // Another wallet's figure, or the same one in another currency, is shown at once.
    if (account.id != m_account.id || account.currency != m_account.currency)
        m_balanceMotion->setText(QString());
    m_account = account;
    // The tint is set on every call, since the type can change while the id stays the same.
    setTint(accentColor(account.type));
    if (newLogo)
        placeLogo();

    const WalletCardTexts texts = WalletFigures::card(m_store.data(), account, balance);
    m_name->setText(account.name);
    m_type->setText(toString(account.type));
    const QString symbol = Currencies::symbol(account.currency);
    // The symbol is captured by value, so the formatter stays valid after this call returns.
    m_balanceMotion->setValue(balance, texts.balance, [symbol](double v) { return money::format(v, symbol); });
    Theme::setTextColor(m_balance, texts.balanceIsOwed ? Theme::negative() : Theme::label());
    // Each figure is read with what it is ("owed" says what the red colour says); alone, each was
    // a label of one or two words that a screen reader reading the card passes over.
    m_balance->setSpokenCaption(texts.balanceIsOwed ? QStringLiteral("Balance owed")
                                                    : QStringLiteral("Current balance"));
    m_base->setVisible(texts.baseLine.has_value());
    // The text is replaced even when the line is hidden, with an empty string for no line, so an
    // earlier wallet's figure does not remain in it.
    m_base->setText(texts.baseLine.value_or(QString()));
    a11y::readWithCaption(m_base, QStringLiteral("In your base currency"));
    m_bar->setVisible(texts.usedFraction.has_value());
    if (texts.usedFraction) {
        m_bar->setFraction(*texts.usedFraction);
        // The screen reader gets the fraction after ProgressBar::clampedFraction, scaled to a
        // percentage.
        a11y::setValue(m_bar, ProgressBar::clampedFraction(*texts.usedFraction) * 100.0);
    }
    m_limit->setVisible(texts.limitLine.has_value());
    m_limit->setText(texts.limitLine.value_or(QString()));

    // The figures are the card's own labels, read after its name: the description says only its
    // type, a label too short to be read among them, and no figure again.
    setAccessibleName(account.name);
    setAccessibleDescription(toString(account.type));
}

void WalletCard::placeLogo()
{
    // Deleting the old logo first keeps one logo in the slot; on the first call m_logo is null and
    // the delete does nothing.
    delete m_logo;
    // The logo is built from the wallet's id with the type's symbol, which is why a change of type
    // needs a new one.
    m_logo = new MerchantLogo(m_store, LogoTarget::account(m_account.id), std::nullopt,
                              WalletFigures::typeSymbol(m_account.type), kLogoSize, m_logoSlot);
    m_logo->setObjectName(QStringLiteral("walletLogo"));
    m_logoSlot->layout()->addWidget(m_logo);
}

QMenu* WalletCard::makeMenu()
{
    // The menu's Edit sends this copy, taken when the menu is built, and Archive sends only the
    // id.
    const Account account = m_account;
    return CardActions::menuOnce(
        this, QStringLiteral("walletMenu"),
        {{QStringLiteral("Edit"), QStringLiteral("walletEditAction"), [this, account] { emit editRequested(account); }},
         {QStringLiteral("Archive"), QStringLiteral("walletArchiveAction"),
          [this, id = account.id] { emit archiveRequested(id); }}});
}

} // namespace kv
