#pragma once

#include "core/model/Contacts.h"
#include "gui/widgets/SheetDialog.h"

class QLineEdit;

namespace kv {

class AppStore;

// Adds or edits one contact: name, e-mail and phone on a copy, stored once through the store's
// upsert when "Add"/"Save" runs. Nothing is trimmed; the id, source and resource name are kept.
class ContactEditorSheet : public SheetDialog
{
    Q_OBJECT

public:
    ContactEditorSheet(AppStore& store, const Contact& contact, bool isNew, QWidget* parent = nullptr);

    const Contact& contact() const { return m_contact; }

    // A blank name (spaces and tabs only) cannot be stored.
    static bool isStorableName(const QString& name);

private:
    void save();

    AppStore& m_store;
    Contact m_contact;
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_phone;
};

} // namespace kv
