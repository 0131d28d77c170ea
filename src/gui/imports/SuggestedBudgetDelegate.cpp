/*
 * Paints a suggested-budget row by hand from the model's roles. A check symbol sits at the leading
 * edge and the monthly limit is drawn at the trailing edge. The label, with the note under it when
 * there is one, fills the space between and is elided to fit. Every row is a fixed 40 pixels high.
 */
#include "gui/imports/SuggestedBudgetDelegate.h"

#include "gui/imports/SuggestedBudgetModel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"

#include <QPainter>

namespace kv {

namespace {

// Side of the check symbol in pixels, also the width it takes from the text area.
constexpr int kCheckSide = 18;

} // namespace

void SuggestedBudgetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // Saving here and restoring at the end keeps the font and pen changes below from reaching the
    // next item painted.
    painter->save();
    // Inset by the small spacing on both sides; everything below is placed inside r.
    const QRect r = option.rect.adjusted(Theme::spacing(Theme::Spacing::S), 0, -Theme::spacing(Theme::Spacing::S), 0);
    const bool picked = index.data(SuggestedBudgetModel::PickedRole).toBool();
    const QPixmap check =
        icons::pixmap(picked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), kCheckSide,
                      picked ? Theme::brand() : Theme::secondaryLabel(), painter->device()->devicePixelRatioF());
    // Vertically centred: its top is the row's centre minus 9.
    painter->drawPixmap(QRect(r.left(), r.center().y() - kCheckSide / 2, kCheckSide, kCheckSide), check);

    const QString limit = index.data(SuggestedBudgetModel::LimitTextRole).toString();
    QFont limitFont = Theme::font(Theme::TextStyle::Body);
    limitFont.setStyleHint(QFont::Monospace);
    // The limit is measured first, and the label gets only what is left. With r.right() at 310 and
    // a limit 80 wide, the limit is drawn from 230.
    const int limitWidth = QFontMetrics(limitFont).horizontalAdvance(limit);
    painter->setFont(limitFont);
    painter->setPen(Theme::secondaryLabel());
    painter->drawText(QRect(r.right() - limitWidth, r.top(), limitWidth, r.height()), Qt::AlignVCenter, limit);

    const int textLeft = r.left() + kCheckSide + Theme::spacing(Theme::Spacing::S);
    // Continuing the example with r.left() at 10 and spacing 8: textLeft = 10 + 18 + 8 = 36 and
    // the width is 310 − 80 − 8 − 36 = 186.
    const QRect textRect(textLeft, r.top(), r.right() - limitWidth - Theme::spacing(Theme::Spacing::S) - textLeft,
                         r.height());
    const QString note = index.data(SuggestedBudgetModel::NoteRole).toString();
    QFont labelFont = Theme::font(Theme::TextStyle::Body);
    labelFont.setWeight(QFont::Medium);
    const QFont noteFont = Theme::font(Theme::TextStyle::Caption2);
    const QString label = index.data(Qt::DisplayRole).toString();
    painter->setFont(labelFont);
    painter->setPen(Theme::label());
    // Without a note the label is one line, centred in height.
    if (note.isEmpty()) {
        painter->drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(labelFont).elidedText(label, Qt::ElideRight, textRect.width()));
    } else {
        const int labelHeight = QFontMetrics(labelFont).height();
        const int noteHeight = QFontMetrics(noteFont).height();
        // Label and note are stacked with a one-pixel gap and centred as a block. Heights of 17
        // and 13 give a 31-pixel block whose top is the centre minus 15.
        const int top = textRect.center().y() - (labelHeight + noteHeight + 1) / 2;
        painter->drawText(QRect(textRect.left(), top, textRect.width(), labelHeight), Qt::TextSingleLine,
                          QFontMetrics(labelFont).elidedText(label, Qt::ElideRight, textRect.width()));
        painter->setFont(noteFont);
        painter->setPen(Theme::secondaryLabel());
        painter->drawText(QRect(textRect.left(), top + labelHeight + 1, textRect.width(), noteHeight),
                          Qt::TextSingleLine,
                          QFontMetrics(noteFont).elidedText(note, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

QSize SuggestedBudgetDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    // The height never depends on the index or on whether a note exists.
    return QSize(option.rect.width(), 40);
}

} // namespace kv
