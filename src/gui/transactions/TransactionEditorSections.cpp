// The splits, people and tags sections of the transaction editor.
#include "gui/transactions/TransactionEditorSheet.h"

#include "core/model/Catalogues.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "gui/transactions/LedgerLogic.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/ElidingComboBox.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/MoneyField.h"
#include "gui/widgets/ScrollingPart.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

namespace {

// Upper bound for a part's amount. setSplitAmount clamps every edited value into 0 through this.
constexpr double kEditorMaxAmount = 1e12;

// A horizontal, indicator-free scroll row of chips.
QWidget* makeChipRow(const QString& name, QHBoxLayout*& layout, QWidget* parent)
{
    auto* strip = new QWidget(parent);
    layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::XS));
    // Only matters while the strip is empty. refreshChips clears every item, this stretch
    // included, and adds its own trailing stretch after the chips.
    layout->addStretch(1);
    QScrollArea* scroll = makeScrollingStrip(strip, name, parent);
    // As tall as a chip, whatever the theme's type and padding make of it.
    const Chip probe(QStringLiteral("#"), Theme::brand());
    // A throwaway chip is built only to measure its height. The strip is fixed to that height, so
    // an empty or full strip never changes the section's height.
    scroll->setFixedHeight(probe.sizeHint().height());
    return scroll;
}

// Takes items from the front until takeAt returns null, which empties the layout, spacers
// included.
void clearLayout(QLayout* layout)
{
    // Deferred: the click that asked for the change may come from a button being removed.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once so the row disappears now, although the widget itself is only deleted
            // when control returns to the event loop.
            widget->hide();
            widget->deleteLater();
        }
        // Deletes only the layout item wrapper. A widget it held is left to deleteLater above, and
        // a spacer has no widget, so this deletes it.
        delete item;
    }
}

QGroupBox* makeSection(const QString& title, const QString& name, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

QWidget* TransactionEditorSheet::buildSplitSection()
{
    m_splitSection = makeSection(QStringLiteral("Splits"), QStringLiteral("splitSection"), this);
    auto* column = new QVBoxLayout(m_splitSection);
    // A nested layout that holds only the part rows. clearLayout can then empty it without
    // removing the "Add split" button below.
    m_splitRows = new QVBoxLayout;
    m_splitRows->setSpacing(Theme::spacing(Theme::Spacing::XS));
    column->addLayout(m_splitRows);
    auto* add = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("Add split"), m_splitSection);
    add->setObjectName(QStringLiteral("addSplitButton"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &TransactionEditorSheet::addSplit);
    column->addWidget(add, 0, Qt::AlignLeft);
    return m_splitSection;
}

QWidget* TransactionEditorSheet::buildPeopleSection()
{
    auto* box = makeSection(QStringLiteral("Who I was with"), QStringLiteral("peopleSection"), this);
    auto* column = new QVBoxLayout(box);
    m_companionChipRow = makeChipRow(QStringLiteral("companionChips"), m_companionChips, box);
    column->addWidget(m_companionChipRow);
    m_companionField = new ContactField(m_store, QStringLiteral("Add a person (e.g. Tevanne)"), QString(), box);
    m_companionField->setObjectName(QStringLiteral("companionField"));
    // The add-person button's state is recomputed on every keystroke in the person field.
    connect(m_companionField, &ContactField::textChanged, this, [this] { refreshButtons(); });
    column->addWidget(m_companionField);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_addPerson = new QPushButton(QStringLiteral("Add person"), box);
    m_addPerson->setObjectName(QStringLiteral("addPersonButton"));
    m_addPerson->setAutoDefault(false);
    connect(m_addPerson, &QPushButton::clicked, this, &TransactionEditorSheet::addCompanion);
    row->addWidget(m_addPerson);
    column->addLayout(row);
    return box;
}

QWidget* TransactionEditorSheet::buildTagSection()
{
    auto* box = makeSection(QStringLiteral("Tags"), QStringLiteral("tagSection"), this);
    auto* column = new QVBoxLayout(box);
    m_tagChipRow = makeChipRow(QStringLiteral("tagChips"), m_tagChips, box);
    column->addWidget(m_tagChipRow);
    auto* row = new QHBoxLayout;
    m_tagField = TextFields::line(QString(), box);
    m_tagField->setObjectName(QStringLiteral("tagField"));
    m_tagField->setPlaceholderText(QStringLiteral("Add tag (e.g. work-trip, reimbursable)"));
    m_tagField->setAccessibleName(m_tagField->placeholderText());
    // As with the person field, each change of the tag text recomputes the button states.
    connect(m_tagField, &QLineEdit::textChanged, this, [this] { refreshButtons(); });
    row->addWidget(m_tagField, 1);
    m_addTag = new QPushButton(QStringLiteral("Add"), box);
    m_addTag->setObjectName(QStringLiteral("addTagButton"));
    m_addTag->setAutoDefault(false);
    connect(m_addTag, &QPushButton::clicked, this, &TransactionEditorSheet::addTag);
    row->addWidget(m_addTag);
    column->addLayout(row);
    return box;
}

void TransactionEditorSheet::setUseSplits(bool on)
{
    m_useSplits = on;
    refresh();
}

// Every part with this id takes the category. Ids come from QUuid::createUuid, so in practice that
// is one part.
void TransactionEditorSheet::setSplitCategory(const QUuid& id, const QString& category)
{
    for (Split& split : m_tx.splits) {
        if (split.id == id)
            split.category = category;
    }
    refresh();
}

void TransactionEditorSheet::setSplitAmount(const QUuid& id, double amount)
{
    // A non-finite value becomes 0, and anything else is clamped to the range 0 through
    // kEditorMaxAmount. For example, -5 becomes 0 and 2e12 becomes 1e12.
    const double value = std::isfinite(amount) ? std::clamp(amount, 0.0, kEditorMaxAmount) : 0.0;
    for (Split& split : m_tx.splits) {
        if (split.id == id)
            split.amount = value;
    }
    refresh();
}

void TransactionEditorSheet::addSplit()
{
    // What the parts leave of the amount. With an amount of 100 and parts of 60, the new part
    // starts at 40. When the parts already exceed the amount, it starts at 0 rather than going
    // negative.
    const double remainder = std::max(0.0, m_tx.amount - splitTotal());
    const QStringList expense = m_store.rules().expenseCategories();
    Split split;
    split.id = QUuid::createUuid();
    split.category = expense.isEmpty() ? QStringLiteral("Other") : expense.first();
    // A new part carries no subcategory, whatever the transaction's own subcategory is.
    split.subcategory.clear();
    split.amount = remainder;
    m_tx.splits.append(split);
    refresh();
}

void TransactionEditorSheet::removeSplit(const QUuid& id)
{
    m_tx.splits.removeIf([&](const Split& s) { return s.id == id; });
    refresh();
}

// Rebuilds the rows only when the list of part ids changes, in membership or in order. Otherwise
// it only pushes values into the existing widgets, so editing an amount keeps its field, and its
// focus and cursor, in place.
void TransactionEditorSheet::refreshSplitRows()
{
    QList<QUuid> ids;
    for (const Split& split : m_tx.splits)
        ids.append(split.id);
    // A list comparison, so a reorder of the same ids also counts as a change and triggers a
    // rebuild.
    if (ids != m_shownSplitIds) {
        clearLayout(m_splitRows);
        m_shownSplitIds = ids;
        const QStringList expense = m_store.rules().expenseCategories();
        for (const Split& split : m_tx.splits) {
            const QUuid id = split.id;
            auto* row = new QWidget(m_splitSection);
            row->setObjectName(QStringLiteral("splitRow"));
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            // A long category name ends in "…" in the closed box rather than widening the editor.
            auto* category = new ElidingComboBox(row);
            category->setObjectName(QStringLiteral("splitCategory"));
            category->setAccessibleName(QStringLiteral("Category"));
            // No caption beside it: a screen reader, which reads a picker by its entry, hears what
            // it picks from its description.
            category->setAccessibleDescription(QStringLiteral("Category"));
            category->setToolTip(QStringLiteral("Category"));
            for (const QString& name : expense)
                category->addItem(Categories::labelled(name), name);
            // Captures the part's id rather than the row index. The category sent is the item's
            // data, which is the raw name, not the labelled text shown.
            connect(category, &QComboBox::activated, this,
                    [this, category, id](int index) { setSplitCategory(id, category->itemData(index).toString()); });
            layout->addWidget(category, 1);
            auto* amount = new MoneyField(row);
            amount->setObjectName(QStringLiteral("splitAmount"));
            amount->setAccessibleName(QStringLiteral("Amount"));
            // As wide as its size hint, which the spin box measures from the widest amount it
            // accepts in the field's font: a nine-digit part shows whole. The category gives way.
            connect(amount, &MoneyField::valueChanged, this, [this, id](double v) {
                // A refresh calls setValue on this field, which emits valueChanged. This guard
                // keeps that programmatic change from being written back into the part as if
                // typed.
                if (!m_refreshing)
                    setSplitAmount(id, v);
            });
            layout->addWidget(amount);
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("removeSplitButton"));
            remove->setAutoRaise(true);
            remove->setIcon(icons::icon(QStringLiteral("minus.circle")));
            remove->setToolTip(QStringLiteral("Remove"));
            remove->setAccessibleName(QStringLiteral("Remove split"));
            connect(remove, &QToolButton::clicked, this, [this, id] { removeSplit(id); });
            layout->addWidget(remove);
            m_splitRows->addWidget(row);
        }
    }
    // Values follow the parts; a category outside the list shows no entry and stays.
    for (int i = 0; i < m_tx.splits.size() && i < m_splitRows->count(); ++i) {
        QWidget* row = m_splitRows->itemAt(i)->widget();
        const Split& split = m_tx.splits.at(i);
        auto* category = row->findChild<QComboBox*>(QStringLiteral("splitCategory"));
        // findData returns -1 for a category missing from the list. The box then shows no entry,
        // and the part's category is not touched.
        category->setCurrentIndex(category->findData(split.category));
        auto* amount = row->findChild<MoneyField*>(QStringLiteral("splitAmount"));
        // The value is set only when it differs. This avoids emitting valueChanged and resetting
        // the field while the user is typing the same number.
        if (amount->value() != split.amount)
            amount->setValue(split.amount);
    }
}

QString TransactionEditorSheet::companionInput() const
{
    return m_companionField->text();
}

QString TransactionEditorSheet::newTag() const
{
    return m_tagField->text();
}

void TransactionEditorSheet::addCompanion()
{
    // Leading and trailing spaces and tabs are dropped. The duplicate check that follows is an
    // exact, case-sensitive match.
    const QString name = trimSpacesAndTabs(companionInput());
    if (!name.isEmpty() && !m_tx.companions.contains(name)) {
        m_tx.companions.append(name);
        // A new person becomes a contact right away, matched without regard to case.
        if (!matchesContact(name))
            addManualContact(name);
    }
    // The field is cleared even when nothing was added, such as for an empty or repeated name.
    m_companionField->setText(QString());
    refresh();
}

void TransactionEditorSheet::removeCompanion(const QString& name)
{
    m_tx.companions.removeAll(name);
    refresh();
}

void TransactionEditorSheet::addTag()
{
    // The typed text is stored in the form ledger::normaliseTag gives it. An empty result or a tag
    // already listed adds nothing, but the field is still cleared below.
    const QString tag = ledger::normaliseTag(newTag());
    if (!tag.isEmpty() && !m_tx.tags.contains(tag))
        m_tx.tags.append(tag);
    m_tagField->setText(QString());
    refresh();
}

void TransactionEditorSheet::removeTag(const QString& tag)
{
    m_tx.tags.removeAll(tag);
    refresh();
}

void TransactionEditorSheet::refreshChips()
{
    // m_shownCompanions caches the list last drawn, so chips are rebuilt only when the list
    // actually changed.
    if (m_tx.companions != m_shownCompanions) {
        m_shownCompanions = m_tx.companions;
        clearLayout(m_companionChips);
        for (const QString& name : m_tx.companions) {
            auto* chip = new Chip(name, Theme::green(), QStringLiteral("person.fill"), this);
            // The name is captured by value, so the chip still removes the right person after the
            // list changes.
            connect(chip, &Chip::removeRequested, this, [this, name] { removeCompanion(name); });
            m_companionChips->addWidget(chip);
        }
        // A trailing stretch keeps the chips packed to the left of the strip.
        m_companionChips->addStretch(1);
    }
    // The strip takes no space when there is nobody to show.
    m_companionChipRow->setVisible(!m_tx.companions.isEmpty());

    if (m_tx.tags != m_shownTags) {
        m_shownTags = m_tx.tags;
        clearLayout(m_tagChips);
        for (const QString& tag : m_tx.tags) {
            // The "#" is display only. The connection below passes the stored tag, without "#", to
            // removeTag.
            auto* chip = new Chip(QStringLiteral("#") + tag, Theme::brand(), QString(), this);
            connect(chip, &Chip::removeRequested, this, [this, tag] { removeTag(tag); });
            m_tagChips->addWidget(chip);
        }
        m_tagChips->addStretch(1);
    }
    m_tagChipRow->setVisible(!m_tx.tags.isEmpty());
}

} // namespace kv
