/*
 * Puts a quick-add form behind a system tray icon. TrayQuickAdd owns the icon: a click toggles a
 * popup, and the icon's context menu offers the popup, the main window through a caller-supplied
 * callback, and quitting. The popup wraps a QuickAddPanel, a two-page stack that shows either the
 * form or a locked notice. The panel picks its page from a lock check each time it is shown and
 * whenever updateLocked is called. Until setLockedCheck is called the check is empty, so the form
 * stays the current page.
 */
#include "gui/shell/TrayQuickAdd.h"

#include "gui/shell/QuickAddForm.h"
#include "gui/shell/QuitRequest.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/ReadablePopup.h"
#include "gui/widgets/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace kv {

QString QuickAddPanel::lockedText()
{
    return QStringLiteral("Quorb is locked. Unlock Quorb in its window to use Quick Add.");
}

QuickAddPanel::QuickAddPanel(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : QStackedWidget(parent)
    , m_form(new QuickAddForm(store, figures, this))
    , m_notice(Labels::body(lockedText(), this))
{
    // Builds the same two pages as the other constructor; only the form's own constructor differs.
    setUp();
}

QuickAddPanel::QuickAddPanel(AppStore& store, QWidget* parent)
    : QStackedWidget(parent)
    , m_form(new QuickAddForm(store, this))
    , m_notice(Labels::body(lockedText(), this))
{
    setUp();
}

// The form is added first, so it is the current page until updateLocked chooses otherwise. The
// notice carries its text as its accessible name, so it is read out when it takes focus.
void QuickAddPanel::setUp()
{
    setObjectName(QStringLiteral("quickAddPanel"));
    m_notice->setObjectName(QStringLiteral("quickAddLockedNotice"));
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setAccessibleName(lockedText());
    addWidget(m_form);
    addWidget(m_notice);
}

void QuickAddPanel::setLockedCheck(std::function<bool()> locked)
{
    // Copied here before the move below hands the original to the form, so the panel and the form
    // both hold the check.
    m_locked = locked;
    m_form->setLockedCheck(std::move(locked));
    updateLocked();
}

bool QuickAddPanel::showsLockedNotice() const
{
    return currentWidget() == m_notice;
}

void QuickAddPanel::updateLocked()
{
    // An empty check counts as unlocked.
    const bool locked = m_locked && m_locked();
    // The focus leaves a field that goes out of sight, so no key reaches it unseen.
    if (locked && m_form->isAncestorOf(QApplication::focusWidget()))
        m_notice->setFocus();
    // The cast gives the conditional's two branches, a QLabel* and a QuickAddForm*, one common
    // pointer type.
    setCurrentWidget(locked ? static_cast<QWidget*>(m_notice) : m_form);
}

void QuickAddPanel::focusFirstField()
{
    // Depends on the current page, which showEvent settles. popupAt shows the panel before calling
    // this, so the page is already current.
    if (showsLockedNotice()) {
        m_notice->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_form->amountField()->setFocus(Qt::OtherFocusReason);
    m_form->amountField()->selectAll();
}

void QuickAddPanel::showEvent(QShowEvent* event)
{
    // Runs before the base show so the right page is current when the panel appears, including a
    // lock that began while it was hidden.
    updateLocked();
    QStackedWidget::showEvent(event);
}

QuickAddPopup::QuickAddPopup(AppStore& store, LedgerFigures& figures, QWidget* parent)
    : QFrame(parent, ReadablePopup::windowFlags())
    , m_panel(new QuickAddPanel(store, figures, this))
{
    setUp();
}

QuickAddPopup::QuickAddPopup(AppStore& store, QWidget* parent)
    : QFrame(parent, ReadablePopup::windowFlags())
    , m_panel(new QuickAddPanel(store, this))
{
    setUp();
}

void QuickAddPopup::setUp()
{
    setObjectName(QStringLiteral("quickAddPopup"));
    setFrameShape(QFrame::StyledPanel);
    ReadablePopup::install(this, QStringLiteral("Quick Add"));
    // A fixed size means popupAt can use width() and height() before the first show.
    setFixedSize(280, 340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::spacing(Theme::Spacing::S), 0, Theme::spacing(Theme::Spacing::S), 0);
    column->addWidget(m_panel, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
}

void QuickAddPopup::popupAt(const QPoint& anchor)
{
    QScreen* screen = QGuiApplication::screenAt(anchor);
    // screenAt gives null for a point outside every screen. If the primary screen is null too, the
    // point is used without clamping.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Centred on the anchor with its top edge at it: an anchor at x 1000 gives a left edge of 860
    // for the 280-wide popup.
    QPoint topLeft(anchor.x() - width() / 2, anchor.y());
    if (screen) {
        const QRect area = screen->availableGeometry();
        // A tray at the bottom of the screen: open above the icon instead.
        if (topLeft.y() + height() > area.bottom())
            topLeft.setY(anchor.y() - height());
        // Keeps the popup inside the area: an anchor at x 1900 on an area whose right is 1919
        // gives 1760, bounded to 1919 − 280 = 1639.
        topLeft.setX(qBound(area.left(), topLeft.x(), area.right() - width()));
        topLeft.setY(qBound(area.top(), topLeft.y(), area.bottom() - height()));
    }
    move(topLeft);
    show();
    // Show first: showEvent picks the page that focusFirstField then gives the keyboard to.
    activateWindow();
    m_panel->focusFirstField();
}

// The popup and the menu get no QObject parent and are deleted in the destructor. The tray icon is
// a child of this object.
TrayQuickAdd::TrayQuickAdd(AppStore& store, LedgerFigures& figures, const std::function<void()>& showWindow,
                           QObject* parent)
    : QObject(parent)
    , m_popup(new QuickAddPopup(store, figures))
    , m_tray(new QSystemTrayIcon(this))
    , m_menu(new QMenu)
{
    m_tray->setIcon(icons::tinted(QStringLiteral("dollarsign.circle"), Theme::brand()));
    m_tray->setToolTip(QStringLiteral("Quorb Quick Add"));
    m_menu->addAction(QStringLiteral("Quick Add…"), this, &TrayQuickAdd::togglePopup);
    m_menu->addAction(QStringLiteral("Open Quorb"), this, [showWindow] {
        if (showWindow)
            showWindow();
    });
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Quit Quorb"), this, [&store] { requestQuit(store, nullptr); });
    m_tray->setContextMenu(m_menu);
    // Only a plain click toggles the popup. The context menu is shown through setContextMenu, and
    // other activation reasons are ignored here.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            togglePopup();
    });
}

TrayQuickAdd::~TrayQuickAdd()
{
    delete m_popup;
    delete m_menu;
}

bool TrayQuickAdd::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayQuickAdd::show()
{
    m_tray->show();
}

void TrayQuickAdd::togglePopup()
{
    // A second click on the icon hides a popup that is already open.
    if (m_popup->isVisible()) {
        m_popup->hide();
        return;
    }
    const QRect icon = m_tray->geometry();
    // Anchors 4 pixels below the icon's bottom centre. Where the platform reports no valid icon
    // geometry, the cursor position is used instead.
    const QPoint anchor = icon.isValid() ? QPoint(icon.center().x(), icon.bottom() + 4) : QCursor::pos();
    m_popup->popupAt(anchor);
}

} // namespace kv
