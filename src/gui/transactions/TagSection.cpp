/*
 * Builds the "Tags" group box: a chip row above a line field and an "Add" button. It holds no tag
 * list of its own and only relays what the user does. The owner passes the current list to
 * showTags after each change, reads input() when addRequested fires and then calls clearInput. A
 * chip's removal request is forwarded unchanged as removeRequested.
 */
#include "gui/transactions/TagSection.h"

#include "core/model/TextTrim.h"
#include "gui/transactions/ChipRow.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TagSection::TagSection(QWidget* parent)
    : QGroupBox(QStringLiteral("Tags"), parent)
    , m_chips(new ChipRow(QStringLiteral("tagChips"), Theme::brand(), QString(), QStringLiteral("#"), this))
    , m_field(TextFields::line(QString(), this))
    , m_add(new QPushButton(QStringLiteral("Add"), this))
{
    setObjectName(QStringLiteral("tagSection"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_chips);
    auto* row = new QHBoxLayout;
    m_field->setObjectName(QStringLiteral("tagField"));
    m_field->setPlaceholderText(QStringLiteral("Add tag (e.g. work-trip, reimbursable)"));
    m_field->setAccessibleName(m_field->placeholderText());
    row->addWidget(m_field, 1);
    m_add->setObjectName(QStringLiteral("addTagButton"));
    m_add->setAutoDefault(false);
    // Starts disabled because the field starts empty. The textChanged handler below enables it
    // once the text holds anything besides spaces and tabs, so "   " keeps it off.
    m_add->setEnabled(false);
    row->addWidget(m_add);
    column->addLayout(row);

    connect(m_chips, &ChipRow::removeRequested, this, &TagSection::removeRequested);
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!trimSpacesAndTabs(text).isEmpty()); });
    connect(m_add, &QPushButton::clicked, this, &TagSection::addRequested);
}

void TagSection::showTags(const QStringList& tags)
{
    m_chips->showTexts(tags);
}

QString TagSection::input() const
{
    return m_field->text();
}

void TagSection::clearInput()
{
    m_field->setText(QString());
}

} // namespace kv
