#include "gui/settings/CategoryManagerSheet.h"

#include "core/finance/SettingsEdits.h"
#include "core/model/Catalogues.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "gui/settings/CategoryColumn.h"
#include "gui/widgets/Chip.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/DoneSheet.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ScrollingPart.h"
#include "gui/widgets/TextFields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 540;
constexpr int kPickerWidth = 220;

} // namespace

CategoryManagerSheet::CategoryManagerSheet(AppStore& store, QWidget* parent)
    : SheetDialog(QStringLiteral("Manage Categories"), QStringLiteral("Done"), parent)
    , m_store(store)
    , m_expense(new CategoryColumn(store, TxType::Expense, body()))
    , m_income(new CategoryColumn(store, TxType::Income, body()))
    , m_picker(new QComboBox(body()))
    , m_newSub(TextFields::line(QString(), body()))
    , m_addSub(new QPushButton(QStringLiteral("Add"), body()))
    , m_strip(new QWidget)
    , m_stripLayout(new QHBoxLayout(m_strip))
    , m_none(Labels::caption(QString(), m_strip))
{
    setObjectName(QStringLiteral("categoryManagerSheet"));
    setFixedSize(kWidth, kHeight);
    makeDoneSheet(*this, QStringLiteral("categoriesDone"));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(m_expense, 1);
    columns->addWidget(new Divider(Qt::Vertical, body()));
    columns->addWidget(m_income, 1);
    bodyLayout()->addLayout(columns, 1);
    bodyLayout()->addWidget(new Divider(Qt::Horizontal, body()));
    claimReturn(m_expense->addField(), [this] { m_expense->add(); });
    claimReturn(m_income->addField(), [this] { m_income->add(); });

    QLabel* subTitle = Labels::make(QStringLiteral("Subcategories"), Theme::TextStyle::Subheadline, QColor(), body());
    QFont bold = subTitle->font();
    bold.setBold(true);
    subTitle->setFont(bold);
    bodyLayout()->addWidget(subTitle);

    auto* subRow = new QHBoxLayout;
    m_picker->setObjectName(QStringLiteral("subcategoryCategoryPicker"));
    m_picker->setAccessibleName(QStringLiteral("Category"));
    m_picker->setAccessibleDescription(QStringLiteral("Category"));
    m_picker->setToolTip(QStringLiteral("Category"));
    m_picker->setFixedWidth(kPickerWidth);
    subRow->addWidget(m_picker);
    m_newSub->setObjectName(QStringLiteral("subcategoryField"));
    m_newSub->setPlaceholderText(QStringLiteral("New subcategory"));
    m_newSub->setAccessibleName(QStringLiteral("New subcategory"));
    subRow->addWidget(m_newSub, 1);
    m_addSub->setObjectName(QStringLiteral("subcategoryAdd"));
    m_addSub->setAccessibleName(QStringLiteral("Add subcategory"));
    m_addSub->setAutoDefault(false);
    m_addSub->setEnabled(false);
    subRow->addWidget(m_addSub);
    bodyLayout()->addLayout(subRow);

    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->setSpacing(Theme::spacing(Theme::Spacing::XS));
    m_none->setObjectName(QStringLiteral("noSubcategories"));
    QScrollArea* strip = makeScrollingStrip(m_strip, QStringLiteral("subcategoryStrip"), body());
    strip->setFixedHeight(m_addSub->sizeHint().height() + Theme::spacing(Theme::Spacing::XS));
    bodyLayout()->addWidget(strip);

    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { setSubcategoryCategory(m_picker->itemData(index).toString()); });
    connect(m_newSub, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_addSub->setEnabled(!trimSpacesAndTabs(text).isEmpty()); });
    connect(m_addSub, &QPushButton::clicked, this, &CategoryManagerSheet::addSub);
    claimReturn(m_newSub, [this] { addSub(); });
    connect(&store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        if (change.touches(DocumentChange::Settings))
            refresh();
    });
    refresh();
}

void CategoryManagerSheet::setSubcategoryCategory(const QString& name)
{
    m_subCategory = name;
    m_chipsBuilt = false;
    refresh();
}

void CategoryManagerSheet::addSub()
{
    const QString text = m_newSub->text();
    m_newSub->clear(); // whether or not it was added
    m_store.rules().addSubcategory(text, m_subCategory);
}

void CategoryManagerSheet::refresh()
{
    const QStringList entries = SettingsEdits::subcategoryCategories(m_store.data());
    if (entries != m_shownPicker) {
        m_shownPicker = entries;
        const QSignalBlocker block(m_picker);
        m_picker->clear();
        for (const QString& name : entries)
            m_picker->addItem(Categories::labelled(name), name);
    }
    {
        // A chosen name the picker no longer offers (hidden, removed) shows no entry but stays in use.
        const QSignalBlocker block(m_picker);
        m_picker->setCurrentIndex(m_picker->findData(m_subCategory));
    }
    const QStringList subs = m_store.data().settings.subcategories.value(m_subCategory);
    if (!m_chipsBuilt || subs != m_shownSubs) {
        m_shownSubs = subs;
        m_chipsBuilt = true;
        rebuildChips();
    }
}

void CategoryManagerSheet::rebuildChips()
{
    for (Chip* chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    while (QLayoutItem* item = m_stripLayout->takeAt(0))
        delete item;
    for (const QString& name : std::as_const(m_shownSubs)) {
        auto* chip = new Chip(name, Theme::secondaryLabel(), QString(), m_strip);
        chip->setObjectName(QStringLiteral("subcategoryChip"));
        m_stripLayout->addWidget(chip);
        m_chips.append(chip);
        const QString category = m_subCategory;
        connect(chip, &Chip::removeRequested, this, [this, category, name] {
            m_store.edit(DocumentChange::Settings,
                         [&](AppData& d) { SettingsEdits::removeSubcategory(d.settings, category, name); });
        });
    }
    m_none->setText(QStringLiteral("No subcategories for ") + m_subCategory + QStringLiteral(" yet."));
    m_none->setVisible(m_shownSubs.isEmpty());
    m_stripLayout->addWidget(m_none);
    m_stripLayout->addStretch(1);
}

} // namespace kv
