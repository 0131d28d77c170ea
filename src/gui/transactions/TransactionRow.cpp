/*
 * Paints the ledger's rows. A row whose index maps to a transaction goes to the shared list
 * delegate; any other row of a LedgerModel is painted as a day header, with the day's label on the
 * left and its net on the right. The base delegate finds transactions through the lookup given to
 * it here.
 */
#include "gui/transactions/TransactionRow.h"

#include "core/finance/LedgerText.h"
#include "core/finance/Money.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/transactions/LedgerModel.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Theme.h"

#include <QPainter>

namespace kv {

namespace {

const int kInset = Theme::spacing(Theme::Spacing::M);
const int kGap = Theme::spacing(Theme::Spacing::M);

} // namespace

TransactionRowDelegate::TransactionRowDelegate(AppStore& store, QObject* parent)
    : TransactionListDelegate(
          store,
          [](const QModelIndex& index) -> const Transaction* {
              // Yields null when the index belongs to any model other than LedgerModel.
              const auto* model = qobject_cast<const LedgerModel*>(index.model());
              return model ? model->transactionAt(index.row()) : nullptr;
          },
          parent)
{
}

void TransactionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const auto* model = qobject_cast<const LedgerModel*>(index.model());
    // Rows of other models are left unpainted.
    if (!model)
        return;
    // A row with a transaction is a transaction row; a row without one is a day header.
    if (model->transactionAt(index.row())) {
        TransactionListDelegate::paint(painter, option, index);
        return;
    }
    // Save and restore keep the antialiasing hint, font and pen from carrying over to rows painted
    // later with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintHeader(painter, option, index);
    painter->restore();
}

void TransactionRowDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // The header sits at the bottom of its row; the space above separates the day groups.
    const QRect band(option.rect.left() + kInset, option.rect.bottom() - 25, option.rect.width() - 2 * kInset, 24);
    const QString net = index.data(LedgerModel::DayNetTextRole).toString();
    // A net of exactly zero counts as positive and takes the positive colour.
    const bool positive = index.data(LedgerModel::DayNetRole).toDouble() >= 0;

    QFont netFont = Theme::font(Theme::TextStyle::Caption);
    painter->setFont(netFont);
    painter->setPen(positive ? Theme::positive() : Theme::secondaryLabel());
    const int netWidth = QFontMetrics(netFont).horizontalAdvance(net);
    painter->drawText(band, Qt::AlignRight | Qt::AlignVCenter, net);

    QFont labelFont = Theme::font(Theme::TextStyle::Subheadline);
    labelFont.setWeight(QFont::DemiBold);
    painter->setFont(labelFont);
    painter->setPen(Theme::label());
    // The label ends kGap short of the net's measured width; for example, a net 60 px wide leaves
    // the label 60 + kGap px narrower than the band, and a longer label is elided at the right.
    const QRect labelRect = band.adjusted(0, 0, -(netWidth + kGap), 0);
    const QString label = index.data(LedgerModel::DayLabelRole).toString();
    painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(labelFont).elidedText(label, Qt::ElideRight, labelRect.width()));
}

} // namespace kv
