#pragma once

#include "gui/widgets/ErrorLine.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class LockManager;
class MainWindow;

// The cover over the locked window: a lock symbol, the title, the password field, the Unlock
// button and the last failure in red. It fills its parent and goes away for good once the lock
// opens.
class LockScreen : public QWidget
{
    Q_OBJECT

public:
    LockScreen(LockManager& lock, QWidget* parent = nullptr);
    ~LockScreen() override;

    // Covers `window` (blurred and disabled underneath) while `lock` is locked; nothing when it
    // is not. Returns the cover, owned by the window, or null.
    static LockScreen* attach(MainWindow& window, LockManager& lock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Over the window under its menu bar, which stays within reach of the pointer as of the keys.
    void place();
    void submit();
    void showLastError();
    void onLockedChanged(bool locked);

    QPointer<LockManager> m_lock;
    QLineEdit* m_password;
    QPushButton* m_unlock;
    ErrorLine* m_error;
};

} // namespace kv
