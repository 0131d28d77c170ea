#pragma once

#include "core/model/Contacts.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The contacts a search lets through, in stored order (the store keeps them sorted by name). Holds
// row indices into the document's list, rebuilt once per change or keystroke, never per paint.
class ContactsModel : public QAbstractListModel
{
public:
    enum Role
    {
        SubtitleRole = Qt::UserRole + 1, // e-mail · phone
        BadgeRole,                       // "Google", "File" or empty
        ImportedRole,                    // bool: the icon marks a contact from elsewhere
    };

    explicit ContactsModel(QObject* parent = nullptr);

    void setContacts(const QList<Contact>& contacts, const QString& search);
    const Contact& contactAt(int row) const { return m_contacts.at(m_rows.at(row)); }
    // The id of the contact at `row`; none for a row the list does not have.
    std::optional<QUuid> idAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Contact> m_contacts; // implicitly shared with the document: no copy
    QList<int> m_rows;
};

} // namespace kv
