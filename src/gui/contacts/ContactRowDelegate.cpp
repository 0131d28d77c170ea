#include "gui/contacts/ContactRowDelegate.h"

#include "gui/contacts/ContactsModel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace kv {

namespace {

constexpr int kIconSide = 22;

const QIcon& personIcon(bool imported)
{
    static const QIcon plain = icons::tinted(QStringLiteral("person.crop.circle"), Theme::secondaryLabel());
    static const QIcon marked = icons::tinted(QStringLiteral("person.crop.circle.badge.checkmark"), Theme::blue());
    return imported ? marked : plain;
}

} // namespace

int ContactRowDelegate::rowHeight()
{
    const QFontMetrics name(Theme::font(Theme::TextStyle::Body));
    const QFontMetrics caption(Theme::font(Theme::TextStyle::Caption));
    return name.height() + caption.height() + 2 * Theme::spacing(Theme::Spacing::S);
}

QSize ContactRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The list stretches every row to its viewport and the texts end in "…" where they have too
    // little room, so a row asks for no width of its own: one measured against the viewport before
    // the vertical scroll bar took its part kept the rows that much wider, and the list scrolled
    // sideways.
    return QSize(0, rowHeight());
}

void ContactRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int pad = Theme::spacing(Theme::Spacing::M);
    const QRect area = option.rect.adjusted(pad, 0, -pad, 0);
    // Rows of the inset list are parted by hairlines that start at the text, as grouped lists do.
    const int textStart = area.left() + kIconSide + Theme::spacing(Theme::Spacing::S) + 1;
    if (index.row() > 0) {
        painter->setPen(QPen(Theme::separator(), 1));
        painter->drawLine(QPointF(textStart, option.rect.top() + 0.5), QPointF(area.right(), option.rect.top() + 0.5));
    }
    // No selection: the rows act through their menu. A row the keyboard reached shows a soft
    // mark, so the menu key's target is visible.
    if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::withAlpha(Theme::brand(), 0.12));
        painter->drawRoundedRect(QRectF(option.rect).adjusted(2, 1, -2, -1), 6, 6);
    }
    const QRect iconRect(area.left(), area.center().y() - kIconSide / 2, kIconSide, kIconSide);
    personIcon(index.data(ContactsModel::ImportedRole).toBool()).paint(painter, iconRect);

    const QString badge = index.data(ContactsModel::BadgeRole).toString();
    const QFont badgeFont = Theme::font(Theme::TextStyle::Caption2);
    const int badgeWidth = badge.isEmpty() ? 0 : QFontMetrics(badgeFont).horizontalAdvance(badge);
    const int textLeft = iconRect.right() + Theme::spacing(Theme::Spacing::S) + 1;
    const int textRight = area.right() - (badgeWidth > 0 ? badgeWidth + pad : 0);
    const QString subtitle = index.data(ContactsModel::SubtitleRole).toString();

    QFont nameFont = Theme::font(Theme::TextStyle::Body);
    nameFont.setWeight(QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    const QFont captionFont = Theme::font(Theme::TextStyle::Caption);
    const QFontMetrics captionMetrics(captionFont);
    const int block = nameMetrics.height() + (subtitle.isEmpty() ? 0 : captionMetrics.height());
    int y = area.center().y() - block / 2;
    painter->setFont(nameFont);
    painter->setPen(Theme::label());
    const QRect nameRect(textLeft, y, textRight - textLeft, nameMetrics.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, nameRect.width()));
    y += nameMetrics.height();
    if (!subtitle.isEmpty()) {
        painter->setFont(captionFont);
        painter->setPen(Theme::secondaryLabel());
        const QRect subRect(textLeft, y, textRight - textLeft, captionMetrics.height());
        painter->drawText(subRect, Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(subtitle, Qt::ElideRight, subRect.width()));
    }
    if (!badge.isEmpty()) {
        painter->setFont(badgeFont);
        painter->setPen(Theme::tertiaryLabel());
        painter->drawText(QRect(area.right() - badgeWidth, area.top(), badgeWidth, area.height()),
                          Qt::AlignRight | Qt::AlignVCenter, badge);
    }
    painter->restore();
}

} // namespace kv
