#pragma once

#include "core/model/Catalogues.h"
#include "core/store/PickedFiles.h"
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
//
// A chosen file is copied on a worker thread. Meanwhile "Choose image…" turns, Done and Remove are
// off, and Cancel shows: it closes the sheet and drops the copy, as Escape and closing the window
// do, leaving the logo as it was and no file behind.
class LogoAssignSheet : public SheetDialog
{
    Q_OBJECT

public:
    LogoAssignSheet(AppStore& store, const LogoTarget& target, const QString& title, QWidget* parent = nullptr);

    static QStringList allowedExtensions();

    bool isCopying() const { return m_copy.isRunning(); }

private:
    void fetch();
    void chooseImage();
    void setCopying(bool copying);
    void refresh();

    AppStore& m_store;
    LogoTarget m_target;
    MerchantLogo* m_preview = nullptr;
    QLineEdit* m_domain = nullptr;
    BusyButton* m_fetch = nullptr;
    BusyButton* m_choose = nullptr;
    QPushButton* m_remove = nullptr;
    PickedFileCopy m_copy;
};

} // namespace kv
