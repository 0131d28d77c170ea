#pragma once

#include "core/model/Contacts.h"
#include "gui/widgets/SheetDialog.h"

class QLineEdit;

namespace kv {

class AppStore;

// Adds or edits one contact: name, e-mail and phone on a copy, stored once when "Add"/"Save" runs:
// a new contact is added, an edited one replaces the stored contact with its id. Nothing is trimmed;
// the id, source and resource name are kept. An edited contact gone by then (deleted elsewhere and
// merged in) is not brought back: nothing is written and the sheet stays open saying so.
class ContactEditorSheet : public SheetDialog
{
    Q_OBJECT

public:
    ContactEditorSheet(AppStore& store, const Contact& contact, bool isNew, QWidget* parent = nullptr);

    // The contact being added or edited.
    const QUuid& contactId() const { return m_contact.id; }

    // A blank name (spaces and tabs only) cannot be stored.
    static bool isStorableName(const QString& name);

private:
    void save();

    AppStore& m_store;
    Contact m_contact;
    bool m_isNew;
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_phone;
};

} // namespace kv
