#pragma once

#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace kv {

class AppStore;
struct Contact;
class ContactEditorSheet;
class ContactsModel;
class EmptyHint;
class GoogleStateBar;
class PageHeader;
class Surface;

// The Contacts section: the Google state and status line, the import and sync buttons, a search
// over names and e-mail addresses with the count of all contacts, the list and the editor.
class ContactsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ContactsPage(AppStore& store, QWidget* parent = nullptr);

    // Opens the editor for a new contact, or for the contact of a list row.
    void openNewContact();
    void openEditor(int row);
    void deleteRow(int row);
    // The same for a contact by its id; an id no longer stored does nothing.
    void openEditorFor(const QUuid& id);
    void deleteContact(const QUuid& id);

private:
    // The stored contact with `id`; null when none is stored.
    const Contact* storedContact(const QUuid& id) const;
    void refresh();
    void showContextMenu(const QPoint& position);
    // The row of contact `id`, when the list shows it, becomes the current row: where the keys act
    // and what a screen reader reads as the keyboard comes back to the list; `scroll` brings it
    // into view. Returns whether the list shows it.
    bool makeCurrent(const QUuid& id, bool scroll = true);
    // A saved contact's row becomes the current one.
    void followSave(ContactEditorSheet* sheet);

    AppStore& m_store;
    PageHeader* m_header;
    GoogleStateBar* m_state;
    QLineEdit* m_search;
    QLabel* m_count;
    QStackedWidget* m_content;
    Surface* m_panel;
    QListView* m_list;
    ContactsModel* m_model;
    EmptyHint* m_empty;
    QPushButton* m_add;
};

// Registers the Contacts page with the main window's page registry.
void registerContactsPage();

} // namespace kv
