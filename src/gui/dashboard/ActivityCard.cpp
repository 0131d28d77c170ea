#include "gui/dashboard/ActivityCard.h"

#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "core/store/LogoService.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kPicture = 30;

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
    , m_picture(
          DashboardFigures::rowPicture(tx, tx.image.isEmpty() && store.logos().has(LogoTarget::merchant(tx.payee))))
    , m_amount(DashboardFigures::signedAmount(tx))
{
    setObjectName(QStringLiteral("compactRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(Theme::spacing(Theme::Spacing::M));
    row->addWidget(pictureFor(store, tx, m_picture, this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    const QString title = DashboardFigures::rowTitle(tx);
    const QString subtitle = DashboardFigures::rowSubtitle(tx);
    auto* titleLabel = Labels::body(title, this);
    titleLabel->setObjectName(QStringLiteral("compactTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setWeight(QFont::Medium);
    titleLabel->setFont(titleFont);
    titleLabel->setMinimumWidth(1);
    column->addWidget(titleLabel);
    auto* subtitleLabel = Labels::caption(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("compactSubtitle"));
    subtitleLabel->setMinimumWidth(1);
    column->addWidget(subtitleLabel);
    row->addLayout(column, 1);

    auto* amount =
        Labels::make(m_amount, Theme::TextStyle::Body, tx.type == TxType::Income ? Theme::positive() : QColor(), this);
    amount->setObjectName(QStringLiteral("compactAmount"));
    amount->setFont(Theme::font(14, QFont::DemiBold));
    row->addWidget(amount, 0, Qt::AlignVCenter);

    // Read as one line, as it is seen.
    a11y::setRole(this, QAccessible::ListItem);
    setAccessibleName(title + QStringLiteral(", ") + subtitle + QStringLiteral(", ") + m_amount);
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
    m_empty->setVisible(shown.isEmpty());
    m_list->setVisible(!shown.isEmpty());
    if (m_built && shown == m_shown && logos == m_logos)
        return;
    m_built = true;
    m_shown = shown;
    m_logos = logos;
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < shown.size(); ++i) {
        m_rows->addWidget(new TransactionRowCompact(m_store, shown.at(i), m_list));
        if (DashboardFigures::dividerAfter(shown, i))
            m_rows->addWidget(new Divider(Qt::Horizontal, m_list));
    }
}

QList<TransactionRowCompact*> ActivityCard::rows() const
{
    return m_list->findChildren<TransactionRowCompact*>(Qt::FindDirectChildrenOnly);
}

int ActivityCard::dividerCount() const
{
    return int(m_list->findChildren<Divider*>(Qt::FindDirectChildrenOnly).size());
}

bool ActivityCard::showsEmptyHint() const
{
    return !m_empty->isHidden();
}

} // namespace kv
