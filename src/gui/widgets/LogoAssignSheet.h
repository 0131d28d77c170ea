#pragma once

#include "core/model/Catalogues.h"
#include "gui/widgets/SheetDialog.h"

class QLineEdit;
class QPushButton;

namespace kv {

class AppStore;
class BusyButton;
class MerchantLogo;

// The sheet that gives a merchant or wallet its logo: fetched from a website, chosen from a file,
// or removed. Unlike an editor it keeps no copy: every action writes to the store at once, so its
// primary action is "Done", which only closes, and it has no Cancel.
class LogoAssignSheet : public SheetDialog
{
    Q_OBJECT

public:
    LogoAssignSheet(AppStore& store, const LogoTarget& target, const QString& title, QWidget* parent = nullptr);

    static QStringList allowedExtensions();

    // For tests.
    QPushButton* fetchButton() const;
    bool showsFetchProgress() const;

private:
    void fetch();
    void chooseImage();
    void refresh();

    AppStore& m_store;
    LogoTarget m_target;
    MerchantLogo* m_preview = nullptr;
    QLineEdit* m_domain = nullptr;
    BusyButton* m_fetch = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace kv
