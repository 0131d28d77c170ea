#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/BandedSurface.h"

class QLabel;

namespace kv {

class AppStore;
class FitLabel;
class NumericTransition;
class MerchantLogo;
class ProgressBar;

// One wallet in the wallets grid: logo or type symbol, name and type, the balance in the wallet's
// own currency, the base-currency value of a foreign wallet, and how much of a credit card's limit
// is used. It only reads; the page attaches the double click and the menu through its signals.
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

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Return or Enter on the focused card opens it, as a double click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeLogo();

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
