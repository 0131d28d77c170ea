#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/BandedSurface.h"

class QLabel;
class QMenu;

namespace kv {

class AppStore;
class FitLabel;
class NumericTransition;
class MerchantLogo;
class ProgressBar;

// One wallet in the wallets grid: logo or type symbol, name and type, the balance in the wallet's
// own currency, the base-currency value of a foreign wallet, and how much of a credit card's limit
// is used. It only reads: a double click, Return and its menu's Edit ask the page for the editor
// through its signals, as the menu's Archive asks for archiving.
class WalletCard : public BandedSurface
{
    Q_OBJECT

public:
    WalletCard(AppStore& store, const Account& account, double balance, QWidget* parent = nullptr);

    // The accent of each wallet type: the band's tint and the border's while the pointer rests.
    static QColor accentColor(AccountType type);

    // Shows another wallet (or the same one changed) with its balance, computed by the page.
    void setAccount(const Account& account, double balance);
    const Account& account() const { return m_account; }

signals:
    void editRequested(const kv::Account& account);
    void archiveRequested(const QUuid& id);

private:
    void placeLogo();
    QMenu* makeMenu();

    AppStore& m_store;
    Account m_account;
    QWidget* m_logoSlot;
    MerchantLogo* m_logo = nullptr;
    QLabel* m_name;
    QLabel* m_type;
    FitLabel* m_balance;
    NumericTransition* m_balanceMotion;
    QLabel* m_base;
    ProgressBar* m_bar;
    QLabel* m_limit;
};

} // namespace kv
