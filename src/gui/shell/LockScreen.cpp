/*
 * Builds the cover shown over a locked window and ties it to the LockManager. attach() decides
 * once: an open lock leaves the content usable and returns null, while a shut one blurs the
 * content, keeps the window's locked state following lockedChanged, and adds the cover to the
 * layer stack at Lock level. The typed password goes to authenticate(), and refusals come back
 * through lastErrorChanged. An unlock takes the cover out of the stack and deletes it. Event
 * filters on the window and its menu bar keep the cover's geometry current.
 */
#include "gui/shell/LockScreen.h"

#include "gui/shell/GlobalSearchView.h"
#include "gui/shell/LayerStack.h"
#include "gui/shell/LockManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ProminentButton.h"
#include "gui/widgets/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {

// Centres and wraps a label so long texts break over lines rather than widen the cover; returns
// the same label so it can go straight into addWidget.
QLabel* centred(QLabel* label)
{
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

LockScreen::LockScreen(LockManager& lock, QWidget* parent)
    : QWidget(parent)
    , m_lock(&lock)
{
    setObjectName(QStringLiteral("lockScreen"));
    // paintEvent draws a translucent veil itself, so the blurred content stays visible underneath.
    setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(Theme::spacing(Theme::Spacing::L));
    layout->setAlignment(Qt::AlignCenter);

    auto* symbol = new IconLabel(this);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setIcon(QStringLiteral("lock.shield"), 54, Theme::brand());
    layout->addWidget(symbol);

    layout->addWidget(
        centred(Labels::make(QStringLiteral("Quorb is locked"), Theme::TextStyle::Title2, Theme::label(), this)));
    layout->addWidget(centred(Labels::secondary(QStringLiteral("Authenticate with your password to continue."),
                                                Theme::TextStyle::Body, this)));

    // Linux has no system prompt to raise; the password is typed here and handed to the check.
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("lockPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Password"));
    // The field has no visible label, so its placeholder also serves as its accessible name.
    m_password->setAccessibleName(m_password->placeholderText());
    m_password->setFixedWidth(240);
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_password, 0, Qt::AlignHCenter);

    m_unlock = new QPushButton(QStringLiteral("Unlock"), this);
    m_unlock->setObjectName(QStringLiteral("lockUnlock"));
    m_unlock->setDefault(true);
    // The key stands for the password, the one way to unlock here.
    buttons::makeProminent(m_unlock, QStringLiteral("key.fill"), buttons::ControlSize::Large);
    layout->addWidget(m_unlock, 0, Qt::AlignHCenter);

    m_error = new ErrorLine(this);
    m_error->setObjectName(QStringLiteral("lockError"));
    m_error->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_error);

    connect(m_password, &QLineEdit::returnPressed, this, &LockScreen::submit);
    connect(m_unlock, &QPushButton::clicked, this, &LockScreen::submit);
    connect(&lock, &LockManager::lastErrorChanged, this, &LockScreen::showLastError);
    connect(&lock, &LockManager::lockedChanged, this, &LockScreen::onLockedChanged);
    // Shows any error set when the manager was created, such as the check being unavailable on
    // this computer.
    showLastError();

    // The parent, and a main window's menu bar, are watched so place() can follow their size and
    // position.
    if (parent) {
        parent->installEventFilter(this);
        if (auto* window = qobject_cast<QMainWindow*>(parent); window && window->menuWidget())
            window->menuWidget()->installEventFilter(this);
        place();
    }
}

void LockScreen::place()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // A MainWindow's layer stack gives the area below the menu bar; any other parent is covered
    // whole.
    auto* window = qobject_cast<MainWindow*>(parent);
    setGeometry(window ? window->layers().coveredArea() : parent->rect());
}

LockScreen::~LockScreen() = default;

LockScreen* LockScreen::attach(MainWindow& window, LockManager& lock)
{
    // Checked once: a lock that starts open never gets a cover.
    if (!lock.locked()) {
        window.setContentLocked(false);
        return nullptr;
    }
    window.setContentLocked(true);
    QPointer<MainWindow> target(&window);
    // The connection has the window as its context, so it ends when the window is destroyed.
    connect(&lock, &LockManager::lockedChanged, &window, [target](bool locked) {
        if (target)
            target->setContentLocked(locked);
    });
    auto* screen = new LockScreen(lock, &window);
    // The cover is shown before it joins the stack, which expects its layers shown; the stack then
    // hides lower layers and the content.
    screen->raise();
    screen->show();
    window.layers().add(screen, LayerStack::Level::Lock);
    return screen;
}

void LockScreen::submit()
{
    // m_lock is a QPointer, so once the manager is gone a submit does nothing.
    if (!m_lock)
        return;
    // The field keeps the password no longer than it takes to hand it over.
    const QString password = m_password->text();
    m_password->clear();
    // authenticate() ignores an empty password or one sent while a check runs; the field is
    // cleared either way.
    m_lock->authenticate(password);
}

void LockScreen::showLastError()
{
    // No error, or no manager, leaves the line empty.
    m_error->setMessage(m_lock ? m_lock->lastError().value_or(QString()) : QString());
}

void LockScreen::onLockedChanged(bool locked)
{
    // Only an unlock matters here, since the manager never locks again during the run.
    if (locked)
        return;
    // Never shown again during this run; the focus goes back into the content at once.
    if (auto* window = qobject_cast<MainWindow*>(parentWidget()))
        window->layers().remove(this);
    // deleteLater() rather than delete, since this runs inside a slot of this very widget.
    hide();
    deleteLater();
}

bool LockScreen::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        // The window's size, and the menu bar's height, which settles once the window is laid out.
        place();
        break;
    default:
        break;
    }
    // Every event is passed on; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

void LockScreen::paintEvent(QPaintEvent*)
{
    // A thin veil of the window colour: the blurred content shows through.
    QPainter painter(this);
    // The window colour at alpha 0.6, so the content still shows through.
    painter.fillRect(rect(), Theme::withAlpha(palette().color(QPalette::Window), 0.6));
}

void LockScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the cover shows, the keyboard lands in the password field.
    m_password->setFocus(Qt::OtherFocusReason);
}

} // namespace kv
