/*
 * Builds the dashboard's Recent activity card. Each transaction becomes a TransactionRowCompact
 * line with a picture, title, payee and date, and a signed amount, with dividers where
 * DashboardFigures asks for them. setTransactions compares the list and the logo table with the
 * last ones and returns early when both are equal. When only the list changed, rows already built
 * for a transaction still shown are moved into the new order and the rest are deleted. A changed
 * logo table rebuilds every row, since the pictures depend on it.
 */
#include "gui/dashboard/ActivityCard.h"

#include "core/finance/LedgerText.h"
#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "core/store/LogoService.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/ReadingOrder.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kPicture = 30;

// Picks the picture: the stored image, the merchant logo with the category's emoji, or the
// category badge. The Badge case breaks to the shared return, as does any kind the switch does not
// name.
QWidget* pictureFor(AppStore& store, const Transaction& tx, RowPicture kind, QWidget* parent)
{
    switch (kind) {
    case RowPicture::Image:
        return new StoredImage(store, tx.image, kPicture, 8, parent);
    case RowPicture::Logo:
        return new MerchantLogo(store, LogoTarget::merchant(tx.payee), Categories::emoji(tx.category), std::nullopt,
                                kPicture, parent);
    case RowPicture::Badge:
        break;
    }
    return new CategoryBadge(tx.category, kPicture, parent);
}

} // namespace

TransactionRowCompact::TransactionRowCompact(AppStore& store, const Transaction& tx, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("compactRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(Theme::spacing(Theme::Spacing::M));
    const RowPicture kind =
        DashboardFigures::rowPicture(tx, tx.image.isEmpty() && store.logos().has(LogoTarget::merchant(tx.payee)));
    QWidget* picture = pictureFor(store, tx, kind, this);
    picture->setObjectName(QStringLiteral("compactPicture"));
    row->addWidget(picture, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    const QString title = DashboardFigures::rowTitle(tx);
    const QString subtitle = DashboardFigures::rowSubtitle(tx);
    auto* titleLabel = Labels::body(title, this);
    titleLabel->setObjectName(QStringLiteral("compactTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setWeight(QFont::Medium);
    titleLabel->setFont(titleFont);
    // Names give way to the amount, which never loses a digit: they end in "…".
    Labels::elideToFit(titleLabel);
    column->addWidget(titleLabel);
    // The payee ends in "…" where the row is narrow; the date after it always shows whole.
    auto* subtitleLine = new QHBoxLayout;
    subtitleLine->setSpacing(0);
    if (!tx.payee.isEmpty()) {
        auto* payee = Labels::caption(tx.payee, this);
        payee->setObjectName(QStringLiteral("compactSubtitle"));
        Labels::elideToFit(payee);
        subtitleLine->addWidget(payee);
    }
    // The date text is the subtitle with the payee's length cut from its front, so it relies on
    // rowSubtitle starting with the payee. A payee of 4 characters drops the subtitle's first 4.
    const QString date = tx.payee.isEmpty() ? subtitle : subtitle.mid(tx.payee.size());
    auto* dateLabel = Labels::caption(date, this);
    dateLabel->setObjectName(QStringLiteral("compactDate"));
    subtitleLine->addWidget(dateLabel);
    subtitleLine->addStretch(1);
    column->addLayout(subtitleLine);
    row->addLayout(column, 1);

    const QString amountText = ledger::signedAmount(tx);
    auto* amount = Labels::make(amountText, Theme::TextStyle::Body,
                                tx.type == TxType::Income ? Theme::positive() : QColor(), this);
    amount->setObjectName(QStringLiteral("compactAmount"));
    amount->setFont(Theme::font(14, QFont::DemiBold));
    row->addWidget(amount, 0, Qt::AlignVCenter);

    // Read as one line, as it is seen.
    a11y::setRole(this, QAccessible::ListItem);
    // Joins the title, the whole subtitle and the amount with commas, so the row is read as one
    // item.
    setAccessibleName(title + QStringLiteral(", ") + subtitle + QStringLiteral(", ") + amountText);
}

ActivityCard::ActivityCard(AppStore& store, QWidget* parent)
    : Card(QStringLiteral("Recent activity"), std::nullopt, parent)
    , m_store(store)
    , m_empty(new EmptyHint(emptyText(), this))
    , m_list(new QWidget(this))
    , m_rows(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("activityCard"));
    m_empty->setObjectName(QStringLiteral("activityEmpty"));
    m_list->setObjectName(QStringLiteral("activityList"));
    a11y::setRole(m_list, QAccessible::List);
    m_list->setAccessibleName(QStringLiteral("Recent activity"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    contentLayout()->addWidget(m_empty);
    contentLayout()->addWidget(m_list);
}

QString ActivityCard::emptyText()
{
    return QStringLiteral(
        "No transactions yet \u2014 add some in Transactions, import a statement, or use AI Quick Add.");
}

void ActivityCard::setTransactions(const QList<Transaction>& shown, const QMap<QString, QString>& logos)
{
    // Visibility is set before the early return, so it is right even when no row is rebuilt.
    m_empty->setVisible(shown.isEmpty());
    m_list->setVisible(!shown.isEmpty());
    if (m_built && shown == m_shown && logos == m_logos)
        return;
    // A row shows its transaction and the logo table only: rows whose transaction is still shown
    // are kept and moved into place, so one added transaction costs one new row.
    const bool reusable = m_built && logos == m_logos;
    const QList<Transaction> before = reusable ? m_shown : QList<Transaction>();
    QList<TransactionRowCompact*> kept;
    QList<QWidget*> spare;
    // Takes out every item. Old rows were added in the order of m_shown and dividers go to spare,
    // so kept[k] is the row of before[k].
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        QWidget* w = item->widget();
        delete item;
        auto* row = qobject_cast<TransactionRowCompact*>(w);
        if (row && reusable && kept.size() < before.size())
            kept.append(row);
        else
            spare.append(w);
    }
    m_built = true;
    m_shown = shown;
    m_logos = logos;
    // Each shown transaction takes the first unused kept row whose old transaction equals it, so
    // duplicates each get their own row. With before [A, B, C] and shown [D, A, B], A and B are
    // reused, D is built new, and C's row is deleted.
    for (int i = 0; i < shown.size(); ++i) {
        TransactionRowCompact* row = nullptr;
        for (qsizetype k = 0; k < kept.size() && !row; ++k) {
            if (kept.at(k) && before.at(k) == shown.at(i)) {
                row = kept.at(k);
                // Null marks the row as taken, so a second equal transaction cannot take it too.
                kept[k] = nullptr;
            }
        }
        if (!row)
            row = new TransactionRowCompact(m_store, shown.at(i), m_list);
        m_rows->addWidget(row);
        if (DashboardFigures::dividerAfter(shown, i))
            m_rows->addWidget(new Divider(Qt::Horizontal, m_list));
    }
    qDeleteAll(kept); // the null ones were taken again
    qDeleteAll(spare);
    // Kept rows moved down past the new ones: they are read in the order shown.
    a11y::followLayoutOrder(m_list);
}

} // namespace kv
