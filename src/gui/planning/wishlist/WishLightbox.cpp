/*
 * Shows one wish, read-only, in a dialog. The heading holds the name and a close button. Below
 * come the picture or a placeholder, the price and optional date, a progress bar and the saved
 * line, then the description and note when they have text. Done accepts and the close button
 * rejects; Cancel is hidden. The footer adds Edit, which only emits editRequested, and Open link
 * when openableLink accepts the wish's address.
 */
#include "gui/planning/wishlist/WishLightbox.h"

#include "core/finance/PlanningFigures.h"
#include "core/finance/WishFigures.h"
#include "core/model/DateHelpers.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Links.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kPictureHeight = 360;
constexpr int kShortestPicture = 120;

// The wish's picture: 360 high where the sheet has the room, lower where it has not (a short
// screen), so the rows under it are never drawn over it.
class LightboxPicture : public StoredImage
{
public:
    using StoredImage::StoredImage;

    // The width follows StoredImage's own hint; only the preferred height is fixed, at 360.
    QSize sizeHint() const override { return {StoredImage::sizeHint().width(), kPictureHeight}; }
    QSize minimumSizeHint() const override { return {0, kShortestPicture}; }
};

} // namespace

WishLightbox::WishLightbox(AppStore& store, const WishlistItem& item, QWidget* parent)
    : SheetDialog(wishes::title(item), QStringLiteral("Done"), parent)
{
    setObjectName(QStringLiteral("wishLightbox"));
    setFixedWidth(460);
    setHeadingAlignment(Qt::AlignLeft);
    // The wish's name in the large title weight beside the close button, on at most two lines, the
    // second ending in "…" where the name needs more (the full name shows as its tool tip).
    QFont titleFont = Theme::font(Theme::TextStyle::Title2);
    titleFont.setWeight(QFont::DemiBold);
    headingLabel()->setFont(titleFont);
    headingLabel()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Labels::elideToLines(headingLabel(), 2);
    // All the row's room goes to the name, which wraps within it.
    QSizePolicy titlePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titlePolicy.setHorizontalStretch(1);
    // Height-for-width lets the layout give the heading its second line when the name wraps at the
    // dialog's fixed width.
    titlePolicy.setHeightForWidth(true);
    headingLabel()->setSizePolicy(titlePolicy);
    // Done, connected to accept below, is the only button left at the foot.
    cancelButton()->hide();
    primaryButton()->setObjectName(QStringLiteral("doneButton"));
    connect(primaryButton(), &QPushButton::clicked, this, &QDialog::accept);

    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(icons::tinted(QStringLiteral("xmark.circle.fill"), Theme::secondaryLabel()));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    // Close rejects while Done accepts, so a caller can tell the two apart by the dialog's result.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    addHeadingWidget(close);

    // The picture, or the placeholder that says there is none.
    StoredImage* picture = item.image.isEmpty() ? new StoredImage(store, item.image, 0, 14, body())
                                                : new LightboxPicture(store, item.image, 0, 14, body());
    picture->setObjectName(QStringLiteral("lightboxImage"));
    // An empty image name keeps the plain StoredImage at a fixed 200 px. A named image is capped
    // at 360 and, with Preferred sizing, can shrink to LightboxPicture's 120 px floor.
    if (item.image.isEmpty()) {
        picture->setFixedHeight(200);
    } else {
        picture->setMaximumHeight(kPictureHeight);
        picture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // A screen reader hears "No picture" or the wish's name.
    picture->setAccessibleName(item.image.isEmpty() ? QStringLiteral("No picture") : item.name);
    bodyLayout()->addWidget(picture);

    auto* priceRow = new QHBoxLayout;
    QLabel* price = Labels::body(wishes::money(item, item.price), body());
    price->setObjectName(QStringLiteral("lightboxPrice"));
    price->setFont(Theme::font(24, QFont::Bold));
    priceRow->addWidget(price);
    priceRow->addStretch(1);
    // The date pieces exist only with a target date. Without one, the stretch leaves the price
    // alone at the left.
    if (item.targetDate) {
        // The date with the calendar symbol before it.
        const QFont callout = Theme::font(Theme::TextStyle::Callout);
        // The calendar symbol is a square the size of the callout font's ascent, so it matches the
        // date text's height above the baseline.
        const int glyph = QFontMetrics(callout).ascent();
        auto* symbol = new QLabel(body());
        symbol->setObjectName(QStringLiteral("lightboxDateSymbol"));
        symbol->setPixmap(
            icons::pixmap(QStringLiteral("calendar"), glyph, Theme::secondaryLabel(), devicePixelRatioF()));
        symbol->setFixedSize(glyph, glyph);
        priceRow->addWidget(symbol, 0, Qt::AlignVCenter);
        QLabel* date = Labels::secondary(planning::abbreviatedDate(dates::localDate(*item.targetDate)),
                                         Theme::TextStyle::Callout, body());
        date->setObjectName(QStringLiteral("lightboxDate"));
        priceRow->addWidget(date);
    }
    bodyLayout()->addLayout(priceRow);
    // The bar's fill comes from wishes::fraction, and it carries the wish's name for screen
    // readers.
    auto* bar = new ProgressBar(wishes::fraction(item), Theme::violet(), 8, body());
    bar->setAccessibleName(item.name);
    bodyLayout()->addWidget(bar);
    QLabel* saved = Labels::secondary(wishes::savedLine(item), Theme::TextStyle::Callout, body());
    saved->setObjectName(QStringLiteral("lightboxSaved"));
    bodyLayout()->addWidget(saved);
    // The description and note rows are made only when they have text, so an empty field leaves no
    // blank gap.
    if (!item.desc.isEmpty()) {
        QLabel* desc = Labels::secondary(item.desc, Theme::TextStyle::Callout, body());
        QFont italic = desc->font();
        italic.setItalic(true);
        desc->setFont(italic);
        desc->setWordWrap(true);
        bodyLayout()->addWidget(desc);
    }
    if (!item.note.isEmpty()) {
        QLabel* note = Labels::secondary(item.note, Theme::TextStyle::Callout, body());
        note->setWordWrap(true);
        bodyLayout()->addWidget(note);
    }

    // The parsed URL is captured by value, so the button keeps it after the item reference it came
    // from is gone.
    if (const std::optional<QUrl> link = openableLink(item.url)) {
        m_openLink = new QPushButton(icons::icon(QStringLiteral("safari")), QStringLiteral("Open link"), this);
        m_openLink->setObjectName(QStringLiteral("openLinkButton"));
        m_openLink->setAutoDefault(false);
        connect(m_openLink, &QPushButton::clicked, this, [url = *link] { links::open(url); });
        addFooterWidget(m_openLink, FooterSide::Leading);
    }
    m_edit = new QPushButton(QStringLiteral("Edit"), this);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_edit->setAutoDefault(false);
    // Edit only emits editRequested; opening an editor is left to whoever listens.
    connect(m_edit, &QPushButton::clicked, this, &WishLightbox::editRequested);
    addFooterWidget(m_edit, FooterSide::Trailing);
}

std::optional<QUrl> WishLightbox::openableLink(const QString& url)
{
    // Empty text gives no link, before any parsing.
    if (url.isEmpty())
        return std::nullopt;
    // StrictMode makes QUrl mark malformed text invalid instead of correcting it. The scheme is
    // compared in lower case, so a scheme typed as HTTPS passes. A mailto address, or an https
    // address with no host, gives no link.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // The parsed URL itself is returned, so the address opens as it was typed.
    return parsed;
}

} // namespace kv
