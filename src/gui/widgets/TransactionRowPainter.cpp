/*
 * Turns one transaction into a TransactionRowContent of texts, flags and a leading kind, then
 * draws that content as a row: a leading tile at the left, a two-line amount column at the right,
 * and a text column that gets whatever width lies between. TransactionRowContent::make reads the
 * store once per call, and TransactionListDelegate calls it again on every paint and every tooltip
 * event, so a row always reflects the current data. The same content feeds the accessible text and
 * description, so what is read matches what is drawn. pendingDotRect is shared by paint and
 * showPendingTip, so the tooltip's hit area sits where the dot is drawn.
 */
#include "gui/widgets/TransactionRowPainter.h"

#include "core/finance/Balances.h"
#include "core/finance/LedgerText.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/Clock.h"
#include "core/model/DateHelpers.h"
#include "core/store/AppStore.h"
#include "core/store/LogoService.h"
#include "core/store/StoredFiles.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Painting.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/Thumbnails.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <utility>

namespace kv {

namespace {

// The margin at both ends of the row; kGap is the space between the leading tile and the text
// column, and between the text column and the amount column.
const int kInset = Theme::spacing(Theme::Spacing::M);
const int kGap = Theme::spacing(Theme::Spacing::M);
// Tags past the third are dropped from the row and from the accessible description alike.
constexpr int kMaxTagChips = 3;

// Asks for a square box three tile sides wide (34 × 3 = 102 px). An empty path gives a null image
// without a cache request; a pending or unusable thumbnail also comes back null, which
// paintLeading treats as "not drawn yet".
QImage rowPicture(const QString& path, QWidget* repaint)
{
    const int side = TransactionRowPainter::kLeadingSize * 3;
    return path.isEmpty() ? QImage() : thumbnails::request(path, QSize(side, side), repaint).image;
}

} // namespace

// For example, category "Food" with subcategory "Groceries" reads "Groceries"; with no subcategory
// it reads "Food".
QString TransactionRowContent::headlineOf(const Transaction& tx)
{
    if (tx.type == TxType::Transfer)
        return QStringLiteral("Transfer");
    return tx.subcategory.isEmpty() ? tx.category : tx.subcategory;
}

// The leading kind is chosen in order: the transaction's photo, then the transfer arrows, then a
// merchant logo the logo service knows; with none of these it keeps the default, the category
// badge.
TransactionRowContent TransactionRowContent::make(const AppStore& store, const Transaction& tx)
{
    const AppData& data = store.data();
    TransactionRowContent c;
    c.category = tx.category;
    if (!tx.image.isEmpty()) {
        c.leading = Leading::Image;
        // A photo whose stored path cannot be found leaves the path empty but keeps the Image
        // kind, so its placeholder is drawn rather than a badge.
        c.imagePath = store.files().attachmentPath(tx.image).value_or(QString());
    } else if (tx.type == TxType::Transfer) {
        c.leading = Leading::Transfer;
    } else if (const auto logo = store.logos().url(LogoTarget::merchant(tx.payee))) {
        c.leading = Leading::Logo;
        c.imagePath = *logo;
    }

    c.headline = headlineOf(tx);
    c.showsSplitMark = !tx.splits.isEmpty();
    c.showsAttachmentMark = !tx.attachment.isEmpty();

    if (tx.type == TxType::Transfer) {
        // A wallet that is not found (no id, or an unknown one) shows as "?".
        const auto from = Balances::account(store.data(), tx.accountID);
        const auto to = Balances::account(store.data(), tx.transferAccountID);
        const QString unknown = QStringLiteral("?");
        c.transferText = (from ? from->name : unknown) + QStringLiteral(" \u2192 ") + (to ? to->name : unknown);
    } else {
        // Only non-transfers get payee and wallet texts; accessibleText and paint both test
        // transferText first to tell the two layouts apart.
        c.payeeText = tx.payee;
        if (const auto account = Balances::account(store.data(), tx.accountID))
            c.walletText = QStringLiteral("\u00B7 ") + account->name;
    }
    for (int i = 0; i < tx.tags.size() && i < kMaxTagChips; ++i)
        c.tagChips.append(QStringLiteral("#") + tx.tags.at(i));
    if (!tx.companions.isEmpty())
        c.companionsText = tx.companions.join(QStringLiteral(", "));

    c.amountText = ledger::signedAmount(tx, ledger::TransferSign::Bare);
    switch (tx.type) {
    case TxType::Expense:
        c.amountTone = AmountTone::Primary;
        break;
    case TxType::Income:
        c.amountTone = AmountTone::Positive;
        break;
    case TxType::Transfer:
        c.amountTone = AmountTone::Secondary;
        break;
    }
    c.pendingDot = !tx.cleared;
    // A foreign amount also shows its code and the base-currency equivalent; for example, 10 at a
    // rate of 1.1 is formatted from 11 with the base symbol and prefixed by "≈ ".
    if (tx.currency != data.settings.baseCurrency) {
        c.foreignCode = tx.currency;
        c.convertedText = QStringLiteral("\u2248 ") +
                          money::format(tx.amount * money::rate(data, tx.currency), money::baseSymbol(data));
    }
    return c;
}

// Reads the transfer as headline then "From → To"; otherwise payee, then category. For example,
// payee "Café", headline "Groceries", category "Food", wallet "· Main" and a pending row give
// "Café, Groceries (Food), <amount>, Main, <day>, Pending — not reconciled".
QString TransactionRowContent::accessibleText(const QString& day) const
{
    QStringList parts;
    if (!transferText.isEmpty()) {
        parts << headline << transferText;
    } else {
        if (!payeeText.isEmpty())
            parts << payeeText;
        // The headline shows a subcategory in place of its category; the reader names both.
        parts << (headline == category ? category : headline + QStringLiteral(" (") + category + QLatin1Char(')'));
    }
    parts << amountText;
    if (!walletText.isEmpty())
        parts << walletText.mid(2); // without the leading "· "
    parts << day;
    if (pendingDot)
        parts << TransactionRowPainter::pendingTooltip();
    return parts.join(QStringLiteral(", "));
}

// Lists only the parts the row has, in the order they are drawn; a row with no marks, tags,
// companions or foreign currency gets an empty description.
QString TransactionRowContent::accessibleDescription() const
{
    QStringList parts;
    if (showsSplitMark)
        parts << QStringLiteral("Split across categories");
    if (showsAttachmentMark)
        parts << QStringLiteral("Receipt attached");
    if (!tagChips.isEmpty())
        parts << QStringLiteral("Tags ") + tagChips.join(QLatin1Char(' '));
    if (!companionsText.isEmpty())
        parts << QStringLiteral("With ") + companionsText;
    if (!foreignCode.isEmpty())
        parts << foreignCode + QLatin1Char(' ') + convertedText;
    return parts.join(QStringLiteral(", "));
}

// Builds fresh content and names the day relative to today, from the transaction's date in local
// time.
QString TransactionRowPainter::accessibleText(const AppStore& store, const Transaction& tx)
{
    return TransactionRowContent::make(store, tx).accessibleText(
        ledger::relativeDay(dates::localDate(tx.date), Clock::today()));
}

// The pen is cleared so every tile fill below is drawn without an outline.
void TransactionRowPainter::paintLeading(QPainter* painter, const QRectF& box, const TransactionRowContent& content,
                                         QWidget* repaint)
{
    using Leading = TransactionRowContent::Leading;
    painter->setPen(Qt::NoPen);
    // Null while it is decoded (or when it cannot be): the placeholder, or the badge for a logo.
    const QImage picture = rowPicture(content.imagePath, repaint);
    Leading leading = content.leading;
    // A logo not decoded yet, or not decodable, falls back to the category badge until a repaint
    // brings it in.
    if (leading == Leading::Logo && picture.isNull())
        leading = Leading::Badge;

    switch (leading) {
    case Leading::Image: {
        // A photo that is not in yet draws a rounded grey tile with a centred 14 px photo glyph
        // instead.
        if (picture.isNull()) {
            painter->setBrush(Theme::quaternaryFill());
            painter->drawPath(paint::roundedRect(box, 9));
            const int glyph = 14;
            painter->drawPixmap(QPointF(box.center().x() - glyph / 2.0, box.center().y() - glyph / 2.0),
                                icons::pixmap(QStringLiteral("photo"), glyph, Theme::secondaryLabel()));
            return;
        }
        // Expanding scale fills the whole tile and the rounded clip cuts the overflow; for
        // example, a 200×100 photo in a 34×34 box becomes 68×34, centred, with 17 px cut from each
        // side.
        const QSizeF scaled = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter->save();
        painter->setClipPath(paint::roundedRect(box, 9));
        painter->drawImage(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                                  scaled.width(), scaled.height()),
                           picture);
        painter->restore();
        return;
    }
    case Leading::Transfer: {
        painter->setBrush(Theme::withAlpha(Theme::indigo(), 0.14));
        painter->drawPath(paint::roundedRect(box, 10));
        const int glyph = 16;
        painter->drawPixmap(QPointF(box.center().x() - glyph / 2.0, box.center().y() - glyph / 2.0),
                            icons::pixmap(QStringLiteral("arrow.left.arrow.right"), glyph, Theme::indigo()));
        return;
    }
    case Leading::Logo: {
        // Plain aspect scaling keeps the whole logo visible inside the tile; a 200×100 logo in a
        // 34×34 box becomes 34×17, centred, with the corner radius at 22% of the tile's width.
        const QSizeF scaled = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter->save();
        painter->setClipPath(paint::roundedRect(box, 0.22 * box.width()));
        painter->drawImage(QRectF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                                  scaled.width(), scaled.height()),
                           picture);
        painter->restore();
        return;
    }
    case Leading::Badge:
        // The badge is tinted by the category, with the category's emoji drawn at half the tile's
        // width.
        painter->setBrush(Theme::withAlpha(Theme::categoryTint(content.category), 0.16));
        painter->drawPath(paint::roundedRect(box, box.width() * 0.3));
        paint::emoji(*painter, box, Categories::emoji(content.category), Theme::font(box.width() * 0.5),
                     Theme::label());
        return;
    }
}

// Must follow the same right-to-left arithmetic as paint's second amount line, or the tooltip's
// hit area drifts from the drawn dot. For example, a converted text 40 px wide and a code 20 px
// wide move the dot's right edge 68 px left of the inset; the dot is 5×5, centred on the caption
// line.
QRectF TransactionRowPainter::pendingDotRect(const QRect& rowRect, const TransactionRowContent& content)
{
    // Line 2 of the amount column, drawn right to left: converted text, code, then the dot.
    const QFontMetrics small(Theme::font(Theme::TextStyle::Caption2));
    qreal right = rowRect.right() - kInset;
    if (!content.convertedText.isEmpty())
        right -= small.horizontalAdvance(content.convertedText) + 4 + small.horizontalAdvance(content.foreignCode) + 4;
    const qreal lineTop = rowRect.center().y() + 3;
    return QRectF(right - 5, lineTop + (small.height() - 5) / 2.0, 5, 5);
}

// Order matters: the amount column is measured before the text column, since the text column's
// right edge is set by the wider of the two amount lines.
void TransactionRowPainter::paint(QPainter* painter, const QRect& r, const TransactionRowContent& c, bool selected,
                                  const QColor& highlight, QWidget* repaint)
{
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::withAlpha(highlight, 0.18));
        painter->drawPath(paint::roundedRect(QRectF(r).adjusted(4, 1, -4, -1), 8));
    }

    // The tile is centred vertically in the row at kLeadingSize square, kInset from the left edge.
    const QRectF leadingBox(r.left() + kInset, r.center().y() - kLeadingSize / 2.0 + 0.5, kLeadingSize, kLeadingSize);
    paintLeading(painter, leadingBox, c, repaint);

    // Amount column.
    QFont amountFont = Theme::font(15, QFont::DemiBold);
    const QFont small = Theme::font(Theme::TextStyle::Caption2);
    const QFontMetrics amountMetrics(amountFont);
    const QFontMetrics smallMetrics(small);
    const int right = r.right() - kInset;
    const int line1Top = r.center().y() - amountMetrics.height() + 1;
    const int line2Top = r.center().y() + 3;
    painter->setFont(amountFont);
    switch (c.amountTone) {
    case TransactionRowContent::AmountTone::Primary:
        painter->setPen(Theme::label());
        break;
    case TransactionRowContent::AmountTone::Positive:
        painter->setPen(Theme::positive());
        break;
    case TransactionRowContent::AmountTone::Secondary:
        painter->setPen(Theme::secondaryLabel());
        break;
    }
    const int amountWidth = amountMetrics.horizontalAdvance(c.amountText);
    painter->drawText(QRect(right - amountWidth, line1Top, amountWidth, amountMetrics.height()),
                      Qt::AlignRight | Qt::AlignVCenter, c.amountText);
    int line2Width = 0;
    painter->setFont(small);
    painter->setPen(Theme::tertiaryLabel());
    int x = right;
    if (!c.convertedText.isEmpty()) {
        const int w = smallMetrics.horizontalAdvance(c.convertedText);
        painter->drawText(QRect(x - w, line2Top, w, smallMetrics.height()), Qt::AlignVCenter, c.convertedText);
        // Each item leaves a 4 px gap before the next one to its left; x ends at the left edge of
        // the second line.
        x -= w + 4;
        const int cw = smallMetrics.horizontalAdvance(c.foreignCode);
        painter->drawText(QRect(x - cw, line2Top, cw, smallMetrics.height()), Qt::AlignVCenter, c.foreignCode);
        x -= cw + 4;
    }
    if (c.pendingDot) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::warm());
        painter->drawEllipse(pendingDotRect(r, c));
        x -= 5;
    }
    line2Width = right - x;
    // The amount column is as wide as its wider line, so a long converted text pushes the text
    // column in as much as a long amount does.
    const int amountColumn = qMax(amountWidth, line2Width);

    // Text column.
    const int textLeft = int(leadingBox.right()) + kGap;
    const int textRight = right - amountColumn - kGap;
    // A row too narrow for any text keeps its tile and amounts but draws no text column.
    if (textRight <= textLeft)
        return;
    QFont headlineFont = Theme::font(Theme::TextStyle::Body);
    headlineFont.setWeight(QFont::DemiBold);
    const QFontMetrics headlineMetrics(headlineFont);
    const int top1 = r.center().y() - headlineMetrics.height() - 1;
    const int top2 = r.center().y() + 2;

    int cx = textLeft;
    painter->setFont(headlineFont);
    painter->setPen(Theme::label());
    const int glyph = 11;
    // Room is kept only for the marks that show.
    const int marks = (c.showsSplitMark ? glyph + 5 : 0) + (c.showsAttachmentMark ? glyph + 5 : 0);
    const QString headline = headlineMetrics.elidedText(c.headline, Qt::ElideRight, textRight - cx - marks);
    const int hw = headlineMetrics.horizontalAdvance(headline);
    painter->drawText(QRect(cx, top1, hw, headlineMetrics.height()), Qt::AlignVCenter, headline);
    cx += hw + 5;
    for (auto [shown, symbol] :
         {std::pair{c.showsSplitMark, "rectangle.split.3x1"}, std::pair{c.showsAttachmentMark, "paperclip"}}) {
        // A mark that no longer fits is skipped; the cursor does not move, so the marks after it
        // are skipped too.
        if (!shown || cx + glyph > textRight)
            continue;
        painter->drawPixmap(QPointF(cx, top1 + (headlineMetrics.height() - glyph) / 2.0),
                            icons::pixmap(QString::fromLatin1(symbol), glyph, Theme::secondaryLabel()));
        cx += glyph + 5;
    }

    // Line 2: each item while it fits; the last one that does not fit is elided.
    cx = textLeft;
    const QFont caption = Theme::font(Theme::TextStyle::Caption);
    // Draws one line-2 item from the cursor, elided to the room left, then moves past it with a 6
    // px gap; an empty item or a full line draws nothing.
    auto drawText = [&](const QString& text, const QFont& font, const QColor& color) {
        if (text.isEmpty() || cx >= textRight)
            return;
        const QFontMetrics fm(font);
        const QString shown = fm.elidedText(text, Qt::ElideRight, textRight - cx);
        const int w = fm.horizontalAdvance(shown);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRect(cx, top2, w, fm.height()), Qt::AlignVCenter, shown);
        cx += w + 6;
    };
    if (!c.transferText.isEmpty()) {
        drawText(c.transferText, caption, Theme::secondaryLabel());
    } else {
        drawText(c.payeeText, caption, Theme::secondaryLabel());
        drawText(c.walletText, caption, Theme::tertiaryLabel());
    }
    // A tag chip is its text plus 10 px of padding in a pill; a chip that does not fit ends the
    // chips, never elided.
    for (const QString& chip : c.tagChips) {
        const int w = smallMetrics.horizontalAdvance(chip) + 10;
        if (cx + w > textRight)
            break;
        const QRectF pill(cx, top2, w, smallMetrics.height() + 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::withAlpha(Theme::brand(), 0.15));
        painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter->setFont(small);
        painter->setPen(Theme::label());
        painter->drawText(pill, Qt::AlignCenter, chip);
        cx += w + 6;
    }
    // The people icon takes 14 px and is drawn only with room to spare after it; the names then
    // take what is left, elided.
    if (!c.companionsText.isEmpty() && cx + 14 < textRight) {
        painter->drawPixmap(QPointF(cx, top2 + (smallMetrics.height() - 11) / 2.0 + 1),
                            icons::pixmap(QStringLiteral("person.2.fill"), 11, Theme::green()));
        cx += 14;
        drawText(c.companionsText, small, Theme::green());
    }
}

bool TransactionRowPainter::showPendingTip(const QPoint& pos, const QPoint& globalPos, QWidget* view,
                                           const QRect& rowRect, const TransactionRowContent& content)
{
    // The hit area is the dot grown by 3 px on each side, 5×5 to 11×11; a row with no dot never
    // handles the tooltip.
    const QRectF dot = pendingDotRect(rowRect, content).adjusted(-3, -3, 3, 3);
    if (!content.pendingDot || !dot.contains(pos))
        return false;
    QToolTip::showText(globalPos, pendingTooltip(), view, dot.toAlignedRect());
    return true;
}

// The store is held by reference and must outlive the delegate; the lookup is called on every
// paint and tooltip event.
TransactionListDelegate::TransactionListDelegate(AppStore& store, Lookup lookup, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_store(store)
    , m_lookup(std::move(lookup))
{
}

// Every row is the fixed row height; the width is only nominal, as the view gives each row its own
// width.
QSize TransactionListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(200, TransactionRowPainter::kRowHeight);
}

void TransactionListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const Transaction* tx = m_lookup(index);
    if (!tx)
        return;
    // The rows are painted on the view's viewport: that is what must paint again for a picture.
    QWidget* repaint = const_cast<QWidget*>(option.widget);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        repaint = view->viewport();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The content is rebuilt for each paint, so a row never draws stale store data.
    TransactionRowPainter::paint(painter, option.rect, TransactionRowContent::make(m_store, *tx),
                                 option.state & QStyle::State_Selected, option.palette.color(QPalette::Highlight),
                                 repaint);
    painter->restore();
}

bool TransactionListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    // Every tooltip event over a row is consumed: off the dot the tooltip is hidden, so the base
    // class never shows a model's tooltip text; other help events go to the base class.
    if (event && event->type() == QEvent::ToolTip) {
        const Transaction* tx = m_lookup(index);
        if (tx && TransactionRowPainter::showPendingTip(event->pos(), event->globalPos(), view, option.rect,
                                                        TransactionRowContent::make(m_store, *tx)))
            return true;
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace kv
