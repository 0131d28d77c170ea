/*
 * Builds the people section's widgets and wires them up. Removal requests from the chips and
 * clicks of the Add button go straight out as signals, and the section keeps no list of its own.
 * showPeople redraws the chips from the names it is given. The Add button follows the field's
 * text, turned on only while that text is not blank.
 */
#include "gui/transactions/PeopleSection.h"

#include "core/model/TextTrim.h"
#include "gui/transactions/ChipRow.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

PeopleSection::PeopleSection(AppStore& store, QWidget* parent)
    : QGroupBox(QStringLiteral("Who I was with"), parent)
    , m_chips(
          new ChipRow(QStringLiteral("companionChips"), Theme::green(), QStringLiteral("person.fill"), QString(), this))
    , m_field(new ContactField(store, QStringLiteral("Add a person (e.g. Tevanne)"), QString(), this))
    , m_add(new QPushButton(QStringLiteral("Add person"), this))
{
    setObjectName(QStringLiteral("peopleSection"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_chips);
    m_field->setObjectName(QStringLiteral("companionField"));
    column->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_add->setObjectName(QStringLiteral("addPersonButton"));
    // The button never becomes the dialog's default when it has focus, so Return does not add a
    // person by that route.
    m_add->setAutoDefault(false);
    // The field starts empty, so the button starts off to match the rule below.
    m_add->setEnabled(false);
    row->addWidget(m_add);
    column->addLayout(row);

    connect(m_chips, &ChipRow::removeRequested, this, &PeopleSection::removeRequested);
    connect(m_field, &ContactField::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!trimSpacesAndTabs(text).isEmpty()); });
    connect(m_add, &QPushButton::clicked, this, &PeopleSection::addRequested);
}

void PeopleSection::showPeople(const QStringList& names)
{
    m_chips->showTexts(names);
}

QString PeopleSection::input() const
{
    return m_field->text();
}

void PeopleSection::clearInput()
{
    m_field->setText(QString());
}

} // namespace kv
