#include "widgets/LogoAssignSheet.h"

#include "store/AppStore.h"
#include "widgets/FilePanels.h"
#include "widgets/MerchantLogo.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The rounded, faintly tinted square behind the preview.
class PreviewBackdrop : public QWidget
{
public:
    explicit PreviewBackdrop(QWidget* child, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(child);
        setAttribute(Qt::WA_StyledBackground, true);
        const QColor fill = Theme::withAlpha(Theme::quaternaryFill(), 0.4);
        setObjectName(QStringLiteral("logoPreviewBackdrop"));
        setStyleSheet(QStringLiteral("#logoPreviewBackdrop { background-color: %1; border-radius: 12px; }")
                          .arg(fill.name(QColor::HexArgb)));
    }
};

} // namespace

LogoAssignSheet::LogoAssignSheet(AppStore& store, const LogoTarget& target, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_target(target)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Logo for ") + title);
    setFixedWidth(380);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* heading = new QLabel(QStringLiteral("Logo for ") + title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(Theme::font(Theme::TextStyle::Headline));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);

    m_preview = new MerchantLogo(store, target, QStringLiteral("🏷️"), std::nullopt, 72);
    column->addWidget(new PreviewBackdrop(m_preview, this), 0, Qt::AlignHCenter);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(8);

    auto* fetchRow = new QHBoxLayout;
    m_domain = new QLineEdit(this);
    m_domain->setPlaceholderText(QStringLiteral("Website (e.g. chase.com, spotify.com, netflix.com)"));
    m_domain->installEventFilter(this);
    fetchRow->addWidget(m_domain, 1);
    m_fetch = new QPushButton(QStringLiteral("Fetch"), this);
    m_fetch->setAutoDefault(false);
    auto* inside = new QHBoxLayout(m_fetch);
    inside->setContentsMargins(6, 0, 6, 0);
    m_fetchProgress = new QProgressBar(m_fetch);
    m_fetchProgress->setRange(0, 0); // indeterminate
    m_fetchProgress->setTextVisible(false);
    m_fetchProgress->setFixedHeight(6);
    m_fetchProgress->hide();
    inside->addWidget(m_fetchProgress);
    fetchRow->addWidget(m_fetch);
    controls->addLayout(fetchRow);

    auto* help = new QLabel(
        QStringLiteral("Fetches the brand/bank icon from the website. Or choose your own image file."), this);
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    help->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette helpPalette = help->palette();
    helpPalette.setColor(QPalette::WindowText, Theme::secondaryLabel());
    help->setPalette(helpPalette);
    controls->addWidget(help);

    auto* fileRow = new QHBoxLayout;
    m_choose = new QPushButton(QStringLiteral("Choose image\u2026"), this);
    m_choose->setAutoDefault(false);
    fileRow->addWidget(m_choose);
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setAutoDefault(false);
    QPalette destructive = m_remove->palette();
    destructive.setColor(QPalette::ButtonText, Theme::negative());
    m_remove->setPalette(destructive);
    fileRow->addWidget(m_remove);
    fileRow->addStretch(1);
    controls->addLayout(fileRow);
    column->addLayout(controls);

    auto* doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setDefault(true);
    doneRow->addWidget(m_done);
    column->addLayout(doneRow);

    connect(m_fetch, &QPushButton::clicked, this, &LogoAssignSheet::fetch);
    connect(m_choose, &QPushButton::clicked, this, &LogoAssignSheet::chooseImage);
    connect(m_remove, &QPushButton::clicked, this, [this] { m_store.removeLogo(m_target); });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_domain, &QLineEdit::textChanged, this, &LogoAssignSheet::refresh);
    connect(&store, &AppStore::dataChanged, this, &LogoAssignSheet::refresh);
    connect(&store, &AppStore::logoFetchBusyChanged, this, &LogoAssignSheet::refresh);
    refresh();
}

QStringList LogoAssignSheet::allowedExtensions()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
            QStringLiteral("gif"), QStringLiteral("heic"), QStringLiteral("webp")};
}

bool LogoAssignSheet::showsFetchProgress() const
{
    return !m_fetchProgress->isHidden();
}

bool LogoAssignSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the website field fetches (whatever the button's state) instead of closing the
    // sheet through the default button.
    if (watched == m_domain && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            fetch();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LogoAssignSheet::fetch()
{
    // The store normalises the text and ignores one that leaves no domain. The fetch is the store's:
    // it completes and stores its logo even if the sheet is closed meanwhile.
    m_store.fetchLogo(m_domain->text(), m_target);
}

void LogoAssignSheet::chooseImage()
{
    if (const auto path = FilePanels::open(allowedExtensions()))
        m_store.setLogoFile(*path, m_target);
}

void LogoAssignSheet::refresh()
{
    const bool busy = m_store.logoFetchBusy();
    m_fetch->setText(busy ? QString() : QStringLiteral("Fetch"));
    m_fetchProgress->setVisible(busy);
    m_fetch->setEnabled(!busy && !m_domain->text().trimmed().isEmpty());
    m_remove->setVisible(m_store.hasLogo(m_target));
    m_preview->update();
}

} // namespace kv
