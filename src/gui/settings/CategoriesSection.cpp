#include "gui/settings/CategoriesSection.h"

#include "gui/widgets/Icons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kv {

namespace {

QPushButton* linkButton(const QString& symbol, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(icons::icon(symbol), text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

CategoriesSection::CategoriesSection(AppStore& store, QWidget* parent)
    : SettingsSection(store, QStringLiteral("Categories & rules"), parent)
    , m_categories(linkButton(QStringLiteral("tag"), QStringLiteral("Manage categories && subcategories"),
                              QStringLiteral("manageCategoriesButton"), this))
    , m_rules(linkButton(QStringLiteral("wand.and.stars"), QStringLiteral("Auto-categorization rules"),
                         QStringLiteral("rulesButton"), this))
    , m_logos(linkButton(QStringLiteral("photo"), QStringLiteral("Merchant logos"),
                         QStringLiteral("merchantLogosButton"), this))
{
    setObjectName(QStringLiteral("categoriesSection"));
    for (QPushButton* button : {m_categories, m_rules, m_logos}) {
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch(1);
        addRow(row);
    }
    addCaption(QStringLiteral("Add your own categories/subcategories, set rules that auto-assign a category by "
                              "merchant or note, or attach brand logos to merchants."));
    connect(m_categories, &QPushButton::clicked, this, &CategoriesSection::categoriesRequested);
    connect(m_rules, &QPushButton::clicked, this, &CategoriesSection::rulesRequested);
    connect(m_logos, &QPushButton::clicked, this, &CategoriesSection::logosRequested);
}

} // namespace kv
