#include "gui/transactions/SplitSection.h"

#include "core/model/Catalogues.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

SplitSection::SplitSection(QWidget* parent)
    : QGroupBox(QStringLiteral("Splits"), parent)
    , m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("splitSection"));
    auto* column = new QVBoxLayout(this);
    m_rows->setSpacing(Theme::spacing(Theme::Spacing::XS));
    column->addLayout(m_rows);
    auto* add = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("Add split"), this);
    add->setObjectName(QStringLiteral("addSplitButton"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] {
        m_focusNewRow = true;
        emit addRequested();
        m_focusNewRow = false;
    });
    column->addWidget(add, 0, Qt::AlignLeft);
}

void SplitSection::showSplits(const QList<Split>& splits, const QStringList& categories)
{
    QList<QUuid> ids;
    for (const Split& split : splits)
        ids.append(split.id);
    if (ids != m_shownIds) {
        // Deferred: the click that asked for the change may come from a row being removed.
        while (QLayoutItem* item = m_rows->takeAt(0)) {
            if (QWidget* row = item->widget()) {
                row->hide();
                row->deleteLater();
            }
            delete item;
        }
        const bool added = ids.size() > m_shownIds.size();
        m_shownIds = ids;
        for (qsizetype i = 0; i < ids.size(); ++i)
            m_rows->addWidget(makeRow(ids.at(i), int(i) + 1, categories));
        // The new part is the last of the list, right above the button that added it: the keyboard
        // goes to its category, which a screen reader then reads as "Split 3 category", instead
        // of staying on a button that said nothing.
        if (added && m_focusNewRow && !ids.isEmpty()) {
            if (QWidget* row = m_rows->itemAt(m_rows->count() - 1)->widget()) {
                // Shown now: a widget that is not yet shown takes no focus.
                row->setVisible(isVisible());
                row->findChild<QComboBox*>(QStringLiteral("splitCategory"))->setFocus(Qt::TabFocusReason);
            }
        }
    }
    // Values follow the parts; a category outside the list shows no entry and stays.
    for (int i = 0; i < splits.size() && i < m_rows->count(); ++i) {
        QWidget* row = m_rows->itemAt(i)->widget();
        const Split& split = splits.at(i);
        auto* category = row->findChild<QComboBox*>(QStringLiteral("splitCategory"));
        category->setCurrentIndex(category->findData(split.category));
        auto* amount = row->findChild<MoneyField*>(QStringLiteral("splitAmount"));
        if (amount->value() != split.amount) {
            const QSignalBlocker shown(amount);
            amount->setValue(split.amount);
        }
    }
}

QWidget* SplitSection::makeRow(const QUuid& id, int number, const QStringList& categories)
{
    const QString part = QStringLiteral("Split %1").arg(number);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("splitRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // A long category name ends in "…" in the closed box rather than widening the editor.
    auto* category = new ElidingComboBox(row);
    category->setObjectName(QStringLiteral("splitCategory"));
    category->setAccessibleName(QStringLiteral("Category"));
    // No caption beside it: a screen reader, which reads a picker by its entry, hears what it
    // picks, and for which part, from its description.
    category->setAccessibleDescription(part + QStringLiteral(" category"));
    category->setToolTip(part + QStringLiteral(" category"));
    for (const QString& name : categories)
        category->addItem(Categories::labelled(name), name);
    connect(category, &QComboBox::activated, this,
            [this, category, id](int index) { emit categoryPicked(id, category->itemData(index).toString()); });
    layout->addWidget(category, 1);
    auto* amount = new MoneyField(row);
    amount->setObjectName(QStringLiteral("splitAmount"));
    amount->setAccessibleName(QStringLiteral("Amount"));
    // As wide as its size hint, which the spin box measures from the widest amount it accepts in
    // the field's font: a nine-digit part shows whole. The category gives way.
    connect(amount, &MoneyField::valueChanged, this, [this, id](double value) { emit amountEdited(id, value); });
    layout->addWidget(amount);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("removeSplitButton"));
    remove->setAutoRaise(true);
    remove->setIcon(icons::icon(QStringLiteral("minus.circle")));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove ") + part.toLower());
    connect(remove, &QToolButton::clicked, this, [this, id] { emit removeRequested(id); });
    layout->addWidget(remove);
    return row;
}

} // namespace kv
