/*
 * Builds the add or edit sheet as a form of three line edits over a copy of the contact. The
 * primary button is enabled only while the name is storable. save writes the fields back into the
 * copy: a new contact goes to the Google contacts service's upsert and the sheet accepts at once.
 * An edit goes through writeRecord with contacts::replace, and closeWhenWritten decides whether
 * the sheet closes.
 */
#include "gui/contacts/ContactEditorSheet.h"

#include "core/contacts/ContactLists.h"
#include "core/store/AppStore.h"
#include "core/store/GoogleContactsService.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/RecordSave.h"
#include "gui/widgets/TextFields.h"
#include "gui/widgets/Theme.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 280;

QLineEdit* field(const QString& title, const QString& text, const QString& objectName, QFormLayout* form)
{
    auto* edit = TextFields::line(text, nullptr);
    edit->setObjectName(objectName);
    edit->setAccessibleName(title);
    auto* label = Labels::body(title);
    // The buddy lets the label's shortcut move the focus to its field.
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

} // namespace

ContactEditorSheet::ContactEditorSheet(AppStore& store, const Contact& contact, bool isNew, QWidget* parent)
    : SheetDialog(isNew ? QStringLiteral("Add Contact") : QStringLiteral("Edit Contact"),
                  isNew ? QStringLiteral("Add") : QStringLiteral("Save"), parent)
    , m_store(store)
    , m_contact(contact)
    , m_isNew(isNew)
{
    setObjectName(QStringLiteral("contactEditorSheet"));
    setFixedSize(kWidth, kHeight);
    primaryButton()->setObjectName(QStringLiteral("contactEditorPrimary"));
    cancelButton()->setObjectName(QStringLiteral("contactEditorCancel"));

    auto* form = new QFormLayout;
    form->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_name = field(QStringLiteral("Name"), contact.name, QStringLiteral("contactName"), form);
    m_email = field(QStringLiteral("Email"), contact.email, QStringLiteral("contactEmail"), form);
    m_phone = field(QStringLiteral("Phone"), contact.phone, QStringLiteral("contactPhone"), form);
    bodyLayout()->addLayout(form);
    bodyLayout()->addStretch(1);

    const auto update = [this] { setPrimaryEnabled(isStorableName(m_name->text())); };
    connect(m_name, &QLineEdit::textChanged, this, update);
    // Run once so the button starts in the right state: an empty name on a new contact leaves it
    // disabled.
    update();
    connect(primaryButton(), &QPushButton::clicked, this, &ContactEditorSheet::save);
    m_name->setFocus();
}

bool ContactEditorSheet::isStorableName(const QString& name)
{
    // Only space and tab count as blank: "  \t" is not storable, while a newline or a non-breaking
    // space makes the name storable.
    for (const QChar c : name) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

void ContactEditorSheet::save()
{
    // Checked again here, because save is connected straight to the button's click.
    if (!isStorableName(m_name->text()))
        return;
    m_contact.name = m_name->text();
    m_contact.email = m_email->text();
    m_contact.phone = m_phone->text();
    if (m_isNew) {
        m_store.google().upsertContact(m_contact);
        accept();
        return;
    }
    // The replace lambda reads this fixed copy of the edited contact.
    const Contact edited = m_contact;
    closeWhenWritten(*this,
                     writeRecord(m_store, DocumentChange::Contacts,
                                 [&](AppData& d) { return contacts::replace(d.contacts, edited); }),
                     QStringLiteral("contact"));
}

} // namespace kv
