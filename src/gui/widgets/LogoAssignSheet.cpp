#include "gui/widgets/LogoAssignSheet.h"

#include "core/store/AppStore.h"
#include "core/store/LogoDomain.h"
#include "core/store/LogoService.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <QtMath>

namespace kv {

namespace {

constexpr int kWidth = 380;
constexpr int kPreviewSize = 72;
constexpr qreal kBackdropRadius = 12;

// The rounded, faintly tinted square behind the preview.
class PreviewBackdrop : public QWidget
{
public:
    explicit PreviewBackdrop(QWidget* child, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("logoPreviewBackdrop"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(Theme::margins(Theme::Spacing::S));
        layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.4));
        p.drawPath(paint::roundedRect(QRectF(rect()), kBackdropRadius));
    }
};

// The width at which `field` shows its whole placeholder: the text, the room Qt keeps between it
// and the field's contents on each side, and the frame the style draws around the contents.
int widthForPlaceholder(const QLineEdit* field)
{
    constexpr int kInnerMargin = 2; // QLineEdit's own room on each side of its text
    const QMargins margins = field->textMargins();
    const int text = qCeil(QFontMetricsF(field->font()).horizontalAdvance(field->placeholderText())) +
                     2 * kInnerMargin + margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = QRect(0, 0, text, field->sizeHint().height());
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    return text + option.rect.width() - contents.width();
}

} // namespace

LogoAssignSheet::LogoAssignSheet(AppStore& store, const LogoTarget& target, const QString& title, QWidget* parent)
    : SheetDialog(QStringLiteral("Logo for ") + title, QStringLiteral("Done"), parent)
    , m_store(store)
    , m_target(target)
{
    setObjectName(QStringLiteral("logoAssignSheet"));
    cancelButton()->hide();
    primaryButton()->setObjectName(QStringLiteral("logoDone"));

    m_preview = new MerchantLogo(store, target, QStringLiteral("🏷️"), std::nullopt, kPreviewSize);
    m_preview->setObjectName(QStringLiteral("logoPreview"));
    bodyLayout()->addWidget(new PreviewBackdrop(m_preview, body()), 0, Qt::AlignHCenter);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(Theme::spacing(Theme::Spacing::S));

    auto* fetchRow = new QHBoxLayout;
    m_domain = new QLineEdit(body());
    m_domain->setObjectName(QStringLiteral("logoDomain"));
    m_domain->setPlaceholderText(QStringLiteral("Website (e.g. chase.com, spotify.com, netflix.com)"));
    m_domain->setAccessibleName(QStringLiteral("Website"));
    // The examples are the help, so they show whole: the field is as wide as they are, and the sheet
    // as wide as that row needs (never narrower than its usual width).
    m_domain->setMinimumWidth(widthForPlaceholder(m_domain));
    fetchRow->addWidget(m_domain, 1);
    m_fetch = new BusyButton(QStringLiteral("Fetch"), body());
    m_fetch->setObjectName(QStringLiteral("logoFetch"));
    m_fetch->setAutoDefault(false);
    fetchRow->addWidget(m_fetch);
    controls->addLayout(fetchRow);

    auto* help = Labels::caption(
        QStringLiteral("Fetches the brand/bank icon from the website. Or choose your own image file."), body());
    help->setWordWrap(true);
    controls->addWidget(help);

    auto* fileRow = new QHBoxLayout;
    m_choose = new BusyButton(QStringLiteral("Choose image\u2026"), body());
    m_choose->setObjectName(QStringLiteral("logoChoose"));
    m_choose->setAutoDefault(false);
    fileRow->addWidget(m_choose);
    m_remove = new QPushButton(QStringLiteral("Remove"), body());
    m_remove->setObjectName(QStringLiteral("logoRemove"));
    m_remove->setAutoDefault(false);
    Theme::setTextColor(m_remove, Theme::red());
    fileRow->addWidget(m_remove);
    fileRow->addStretch(1);
    controls->addLayout(fileRow);
    bodyLayout()->addLayout(controls);

    setFixedWidth(qMax(kWidth, minimumSizeHint().width()));

    // Return in the website field fetches, whatever the button's state, and never closes.
    claimReturn(m_domain, [this] { fetch(); });
    connect(m_fetch, &QPushButton::clicked, this, &LogoAssignSheet::fetch);
    connect(m_choose, &QPushButton::clicked, this, &LogoAssignSheet::chooseImage);
    connect(m_remove, &QPushButton::clicked, this, [this] { m_store.logos().remove(m_target); });
    connect(primaryButton(), &QPushButton::clicked, this, &QDialog::accept);
    // However the sheet closes, a copy still under way is dropped with it.
    connect(this, &QDialog::finished, this, [this] {
        if (!isCopying())
            return;
        m_copy.cancel();
        setCopying(false);
    });
    connect(m_domain, &QLineEdit::textChanged, this, [this] {
        setError(QString()); // said of the text that was there
        refresh();
    });
    connect(&store, &AppStore::documentChanged, this, &LogoAssignSheet::refresh);
    connect(&store.logos(), &LogoService::busyChanged, this, &LogoAssignSheet::refresh);
    refresh();
}

QStringList LogoAssignSheet::allowedExtensions()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
            QStringLiteral("gif"), QStringLiteral("heic"), QStringLiteral("webp")};
}

void LogoAssignSheet::fetch()
{
    // Only a text that forms a host name is fetched; for any other the sheet says why.
    const Result<QString> host = logodomain::host(m_domain->text());
    setError(host ? QString() : host.error().message);
    if (!host)
        return;
    // The fetch is the store's: it completes and stores its logo even if the sheet is closed
    // meanwhile.
    m_store.logos().fetch(m_domain->text(), m_target, this, {});
}

void LogoAssignSheet::chooseImage()
{
    // One copy at a time: its button is off meanwhile, and no other way asks for a second file.
    if (isCopying())
        return;
    const auto path = FilePanels::open(allowedExtensions());
    if (!path)
        return;
    // The preview and Remove follow the store once the logo is in; a failure reaches the user
    // through the store's error alert.
    m_copy = m_store.logos().setFile(*path, m_target, this, [this](const Status&) { setCopying(false); });
    setCopying(m_copy.isRunning());
}

void LogoAssignSheet::setCopying(bool copying)
{
    m_choose->setBusy(copying);
    m_choose->setEnabled(!copying);
    cancelButton()->setVisible(copying);
    setBusy(copying);
    refresh();
}

void LogoAssignSheet::refresh()
{
    const bool busy = m_store.logos().busy();
    m_fetch->setBusy(busy);
    m_fetch->setEnabled(!busy && !m_domain->text().trimmed().isEmpty());
    m_remove->setVisible(m_store.logos().has(m_target));
    m_remove->setEnabled(!isCopying());
    m_preview->update();
}

} // namespace kv
