/*
 * A bar that acts on a selection of ledger rows. It shows a count, a recategorize combo filled
 * from the store's expense categories, and delete and clear buttons. Each control turns into a
 * signal for the page, which owns the selection. The combo is rebuilt on documentChanged only when
 * the category list differs. While m_resetting is set, onPicked ignores the combo's own index
 * changes, so a real pick emits once and returns the combo to the placeholder.
 */
#include "gui/transactions/BulkBar.h"

#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace kv {

BulkBar::BulkBar(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("bulkBar"));
    Theme::setFillColor(this, Theme::withAlpha(Theme::brand(), 0.1));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S),
                            Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S));
    row->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("bulkCount"));
    m_count->setTextFormat(Qt::PlainText);
    QFont bold = Theme::font(Theme::TextStyle::Callout);
    bold.setBold(true);
    m_count->setFont(bold);
    row->addWidget(m_count, 0, Qt::AlignVCenter);

    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("bulkRecategorize"));
    m_category->setToolTip(QStringLiteral("Recategorize to"));
    m_category->setAccessibleName(QStringLiteral("Recategorize to"));
    m_category->setFixedWidth(180);
    row->addWidget(m_category, 0, Qt::AlignVCenter);

    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("bulkDelete"));
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_clear = new QPushButton(QStringLiteral("Clear selection"), this);
    m_clear->setObjectName(QStringLiteral("bulkClearSelection"));
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    connect(m_category, &QComboBox::currentIndexChanged, this, &BulkBar::onPicked);
    connect(m_delete, &QPushButton::clicked, this, &BulkBar::deleteRequested);
    connect(m_clear, &QPushButton::clicked, this, &BulkBar::clearRequested);
    connect(&m_store, &AppStore::documentChanged, this, &BulkBar::refreshCategories);
    // Fills the combo and the count before the first show. The bar starts hidden and the page
    // shows it.
    refreshCategories();
    setSelectedCount(0);
    hide();
}

QString BulkBar::placeholder()
{
    return QStringLiteral("Recategorize\u2026");
}

void BulkBar::setSelectedCount(int count)
{
    m_count->setText(QStringLiteral("%1 selected").arg(count));
}

void BulkBar::refreshCategories()
{
    // Only expense categories are offered. Most changes of the document keep them: the picker is
    // then left alone.
    const QStringList names = m_store.rules().expenseCategories();
    // The count check forces the first fill even when the list is empty and so equals the empty
    // m_names; the combo then holds only the placeholder.
    if (m_category->count() > 0 && names == m_names)
        return;
    m_names = names;
    // clear, addItem and setCurrentIndex can emit currentIndexChanged. The flag keeps onPicked
    // from taking these for picks.
    m_resetting = true;
    m_category->clear();
    // The placeholder carries empty data, which onPicked treats as no choice.
    m_category->addItem(placeholder(), QString());
    for (const QString& name : names)
        m_category->addItem(name, name);
    m_category->setCurrentIndex(0);
    m_resetting = false;
}

void BulkBar::onPicked()
{
    if (m_resetting)
        return;
    const QString name = m_category->currentData().toString();
    // Landing on the placeholder requests nothing.
    if (name.isEmpty())
        return;
    // Back to the placeholder first, so the same category can be chosen again for another selection.
    m_resetting = true;
    m_category->setCurrentIndex(0);
    m_resetting = false;
    // Emitted after the reset, so a handler finds the combo back on the placeholder.
    emit recategorizeRequested(name);
}

} // namespace kv
