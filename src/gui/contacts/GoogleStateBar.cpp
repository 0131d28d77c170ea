/*
 * Shows the Google Contacts state held by the store's GoogleContactsService: an icon and title for
 * connected or not, a status line, a busy indicator, and Import and Sync buttons. The buttons
 * start the service's operations. The service's busy and status signals, and the contacts page on
 * a settings change, call refresh, which redraws every part from the service's current state. No
 * state is cached here, so refresh can run at any time and in any order.
 */
#include "gui/contacts/GoogleStateBar.h"

#include "core/store/AppStore.h"
#include "core/store/GoogleContactsService.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/WorkingButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kStateIconSide = 28;

// Makes an icon button with an object name. The layout it is added to gives it its parent.
WorkingButton* button(const QString& text, const QString& symbol, const QString& objectName)
{
    auto* b = new WorkingButton(icons::icon(symbol), text);
    b->setObjectName(objectName);
    return b;
}

} // namespace

GoogleStateBar::GoogleStateBar(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("googleStateBar"));
    auto* row = new QHBoxLayout(this);
    // The page frame insets the bar at the sides like the rest of the page.
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(10);

    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("googleStateIcon"));
    // The label's fixed side matches the pixmap size that refresh draws.
    m_icon->setFixedSize(kStateIconSide, kStateIconSide);
    // The title beside it says what the symbol shows.
    a11y::setDecorative(m_icon);
    row->addWidget(m_icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = Labels::make(QString(), Theme::TextStyle::Callout, Theme::label());
    QFont titleFont = m_title->font();
    // Medium weight is set over the callout style's font.
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("googleStateTitle"));
    m_status = Labels::secondary(QString(), Theme::TextStyle::Caption);
    m_status->setObjectName(QStringLiteral("contactsStatus"));
    // Wrapping lets a long status grow the bar in height rather than widen the page.
    m_status->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);

    m_busy = new BusyIndicator;
    m_busy->setObjectName(QStringLiteral("contactsBusy"));
    m_busy->setAccessibleName(QStringLiteral("Working"));
    row->addWidget(m_busy);

    m_import = button(QStringLiteral("Import from a contacts file"), QStringLiteral("square.and.arrow.down"),
                      QStringLiteral("importContactsButton"));
    m_import->setToolTip(
        QStringLiteral("Pull contacts from a contacts file (which mirrors your Google Contacts if synced)"));
    m_sync =
        button(QStringLiteral("Sync Google"), QStringLiteral("arrow.clockwise"), QStringLiteral("syncGoogleButton"));
    row->addWidget(m_import);
    row->addWidget(m_sync);

    connect(m_import, &QPushButton::clicked, this, &GoogleStateBar::importFile);
    // Sync asks the service directly. The bar learns of progress only through the service's
    // signals below.
    connect(m_sync, &QPushButton::clicked, this, [this] { m_store.google().syncGoogleContacts(); });
    connect(&m_store.google(), &GoogleContactsService::busyChanged, this, &GoogleStateBar::refresh);
    connect(&m_store.google(), &GoogleContactsService::statusChanged, this, &GoogleStateBar::refresh);
    refresh();
}

void GoogleStateBar::refresh()
{
    const bool connected = m_store.google().isConnected();
    const bool busy = m_store.google().busy();
    // The symbol is the same both ways; only its tint tells the state apart, with green when
    // connected.
    const QColor tint = connected ? Theme::green() : Theme::secondaryLabel();
    m_icon->setPixmap(icons::tinted(QStringLiteral("person.crop.circle.badge.checkmark"), tint)
                          .pixmap(kStateIconSide, kStateIconSide, QIcon::Normal));
    m_title->setText(connected ? QStringLiteral("Google Contacts connected")
                               : QStringLiteral("Google Contacts not connected"));
    // A status from the service wins over the hint. With no status: not connected shows the
    // Settings hint, while connected gives empty text and hides the label.
    if (m_store.google().status()) {
        // What the last step did ("Imported 12 contacts from a contacts file."): read out.
        a11y::showStatus(m_status, *m_store.google().status());
    } else {
        m_status->setText(connected ? QString() : QStringLiteral("Connect in Settings to sync names automatically."));
        // A hidden empty label takes no room under the title.
        m_status->setVisible(!m_status->text().isEmpty());
    }
    m_busy->setRunning(busy);
    m_busy->setVisible(busy);
    // Off while a step runs; the one pressed keeps the keyboard until it is on again.
    m_import->setWorking(busy);
    m_import->setEnabled(!busy);
    // Sync appears only while connected. Import is always shown.
    m_sync->setVisible(connected);
    m_sync->setWorking(busy);
    m_sync->setEnabled(!busy);
}

void GoogleStateBar::importFile()
{
    // The file panel offers vcf and vcard files. Cancelling gives no path, and nothing is
    // imported.
    const std::optional<QString> path = FilePanels::open({QStringLiteral("vcf"), QStringLiteral("vcard")});
    if (path)
        m_store.google().importContactsFile(*path);
}

} // namespace kv
