#include "gui/settings/CategoryColumn.h"

#include "core/finance/SettingsEdits.h"
#include "core/model/Catalogues.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ScrollingPart.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/ToolTips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

namespace {

QPushButton* glyphButton(const QString& symbol, const QColor& color, const QString& name, const QString& spoken,
                         QWidget* parent)
{
    auto* button = new QPushButton(icons::tinted(symbol, color), QString(), parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setAutoDefault(false);
    tooltips::set(button, spoken);
    button->setAccessibleName(spoken);
    return button;
}

} // namespace

CategoryColumn::CategoryColumn(AppStore& store, TxType type, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_type(type)
    , m_title(type == TxType::Income ? QStringLiteral("Income") : QStringLiteral("Expense"))
    , m_listBody(new QWidget)
    , m_list(new QVBoxLayout(m_listBody))
    , m_field(TextFields::line(QString(), this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
{
    const QString kind = m_title.toLower();
    setObjectName(kind + QStringLiteral("CategoryColumn"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::spacing(Theme::Spacing::S), 0, Theme::spacing(Theme::Spacing::S), 0);
    column->setSpacing(Theme::spacing(Theme::Spacing::S));
    column->addWidget(Labels::heading(m_title, this));

    m_list->setContentsMargins(0, 0, Theme::spacing(Theme::Spacing::S), 0);
    m_list->setSpacing(0);
    column->addWidget(makeScrollingPart(m_listBody, kind + QStringLiteral("CategoryList"), this), 1);

    auto* addRow = new QHBoxLayout;
    const QString placeholder = QStringLiteral("New ") + kind + QStringLiteral(" category");
    m_field->setObjectName(kind + QStringLiteral("CategoryField"));
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(placeholder);
    addRow->addWidget(m_field, 1);
    m_add->setObjectName(kind + QStringLiteral("CategoryAdd"));
    m_add->setAutoDefault(false);
    m_add->setAccessibleName(QStringLiteral("Add ") + kind + QStringLiteral(" category"));
    addRow->addWidget(m_add);
    column->addLayout(addRow);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!trimSpacesAndTabs(text).isEmpty()); });
    connect(m_add, &QPushButton::clicked, this, &CategoryColumn::add);
    connect(&store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        if (change.touches(DocumentChange::Settings))
            refresh();
    });
    m_add->setEnabled(false);
    refresh();
}

void CategoryColumn::add()
{
    const QString text = m_field->text();
    if (trimSpacesAndTabs(text).isEmpty())
        return;       // Return on a blank field does nothing
    m_field->clear(); // also when the name was already there
    m_store.edit(DocumentChange::Settings,
                 [&text, this](AppData& d) { SettingsEdits::addCustomCategory(d, text, m_type); });
}

void CategoryColumn::refresh()
{
    const AppSettings& s = m_store.data().settings;
    const QStringList& custom = m_type == TxType::Income ? s.customIncomeCategories : s.customExpenseCategories;
    if (m_built && s.hiddenDefaultCategories == m_shownHidden && custom == m_shownCustom)
        return;
    m_shownHidden = s.hiddenDefaultCategories;
    m_shownCustom = custom;
    m_built = true;
    rebuild();
}

void CategoryColumn::rebuild()
{
    // Deleted later, rows and headings alike: the button that caused this change is still in its
    // handler.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_list->addWidget(
        Labels::secondary(QStringLiteral("Defaults (toggle to hide)"), Theme::TextStyle::Caption, m_listBody));
    const QList<QString>& defaults =
        m_type == TxType::Income ? Categories::defaultIncome() : Categories::defaultExpense();
    for (const QString& name : defaults) {
        m_list->addWidget(defaultRow(name, m_shownHidden.contains(name)));
    }
    if (!m_shownCustom.isEmpty()) {
        m_list->addSpacing(Theme::spacing(Theme::Spacing::S));
        m_list->addWidget(Labels::secondary(QStringLiteral("Custom"), Theme::TextStyle::Caption, m_listBody));
        for (const QString& name : std::as_const(m_shownCustom)) {
            m_list->addWidget(customRow(name));
        }
    }
    m_list->addStretch(1);
}

QWidget* CategoryColumn::defaultRow(const QString& name, bool hidden)
{
    auto* row = new QWidget(m_listBody);
    row->setProperty("defaultName", name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* label = Labels::make(Categories::labelled(name), Theme::TextStyle::Body,
                                 hidden ? Theme::tertiaryLabel() : Theme::label(), row);
    label->setAccessibleDescription(hidden ? QStringLiteral("Hidden") : QStringLiteral("Shown"));
    Labels::elideToFit(label);
    line->addWidget(label, 1);
    QPushButton* eye = hidden ? glyphButton(QStringLiteral("eye.slash"), Theme::secondaryLabel(),
                                            QStringLiteral("categoryShow"), QStringLiteral("Show ") + name, row)
                              : glyphButton(QStringLiteral("eye"), Theme::brand(), QStringLiteral("categoryHide"),
                                            QStringLiteral("Hide ") + name, row);
    line->addWidget(eye);
    connect(eye, &QPushButton::clicked, this, [this, name] {
        m_store.edit(DocumentChange::Settings, [&name](AppData& d) { SettingsEdits::toggleHidden(d.settings, name); });
    });
    return row;
}

QWidget* CategoryColumn::customRow(const QString& name)
{
    auto* row = new QWidget(m_listBody);
    row->setProperty("customName", name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // A long name ends in "…" rather than pushing the remove button past the column's edge.
    line->addWidget(Labels::elideToFit(Labels::body(Categories::labelled(name), row)), 1);
    QPushButton* trash = glyphButton(QStringLiteral("trash"), Theme::negative(), QStringLiteral("categoryRemove"),
                                     QStringLiteral("Remove ") + name, row);
    line->addWidget(trash);
    connect(trash, &QPushButton::clicked, this, [this, name] {
        m_store.edit(DocumentChange::Settings,
                     [&name, this](AppData& d) { SettingsEdits::removeCustomCategory(d.settings, name, m_type); });
    });
    return row;
}

} // namespace kv
