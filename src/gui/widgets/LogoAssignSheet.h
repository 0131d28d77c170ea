#pragma once

#include "model/Catalogues.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kv {

class AppStore;
class MerchantLogo;

// The modal sheet that gives a merchant or wallet its logo: fetched from a website, chosen from a
// file, or removed. Every action writes to the store at once; Done only closes.
class LogoAssignSheet : public QDialog
{
    Q_OBJECT

public:
    LogoAssignSheet(AppStore& store, const LogoTarget& target, const QString& title, QWidget* parent = nullptr);

    static QStringList allowedExtensions();

    // For tests.
    QLineEdit* domainField() const { return m_domain; }
    QPushButton* fetchButton() const { return m_fetch; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* doneButton() const { return m_done; }
    MerchantLogo* preview() const { return m_preview; }
    bool showsFetchProgress() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fetch();
    void chooseImage();
    void refresh();

    AppStore& m_store;
    LogoTarget m_target;
    MerchantLogo* m_preview = nullptr;
    QLineEdit* m_domain = nullptr;
    QPushButton* m_fetch = nullptr;
    QProgressBar* m_fetchProgress = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace kv
