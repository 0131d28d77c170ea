/*
 * Serves the contacts that pass a search as a flat list. Within one model reset, setContacts keeps
 * the whole list and the indices that contacts::filter returns, and each row maps through m_rows
 * into m_contacts. data answers each role from the contacts helpers.
 */
#include "gui/contacts/ContactsModel.h"

#include "core/contacts/ContactLists.h"
#include "gui/widgets/ToolTips.h"

namespace kv {

ContactsModel::ContactsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ContactsModel::setContacts(const QList<Contact>& contacts, const QString& search)
{
    beginResetModel();
    m_contacts = contacts;
    // The filter runs against the stored member, so the indices point into m_contacts: rows {0, 3}
    // make view row 1 contact 3.
    m_rows = contacts::filter(m_contacts, search);
    endResetModel();
}

std::optional<QUuid> ContactsModel::idAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return contactAt(row).id;
}

int ContactsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent gets no rows, which keeps the list flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ContactsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Contact& c = contactAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return c.name;
    case SubtitleRole:
        return contacts::subtitle(c);
    case BadgeRole:
        return contacts::sourceBadge(c);
    case ImportedRole:
        return contacts::isImported(c);
    case Qt::AccessibleTextRole: {
        // The name comes first, then the subtitle and the badge where they are not empty, joined
        // by ", ".
        QStringList parts{c.name};
        const QString subtitle = contacts::subtitle(c);
        if (!subtitle.isEmpty())
            parts << subtitle;
        const QString badge = contacts::sourceBadge(c);
        if (!badge.isEmpty())
            parts << badge;
        return parts.join(QStringLiteral(", "));
    }
    case Qt::AccessibleDescriptionRole:
        return contacts::isImported(c) ? QStringLiteral("Imported contact") : QStringLiteral("Added here");
    case Qt::ToolTipRole:
        return tooltips::plain(contacts::subtitle(c));
    default:
        return {};
    }
}

} // namespace kv
