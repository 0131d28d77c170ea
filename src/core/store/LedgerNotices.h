#pragma once

#include "core/model/Transaction.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

class DocumentHost;

// The ledger's banner: the last deletion, with the transactions Undo brings back, or a notice that
// is not about a deletion. Deleting through here is the store's deletion plus what Undo needs.
class LedgerNotices : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> undoBanner READ undoBanner WRITE setUndoBanner NOTIFY undoBannerChanged)

public:
    explicit LedgerNotices(DocumentHost& document);

    // One id is looked for first at `near`, where the caller saw it (a row's stored position).
    void deleteWithUndo(const QSet<QUuid>& ids, qsizetype near = -1);
    void undoDelete();
    // Whether undoDelete() would bring transactions back.
    bool canUndoDelete() const { return !m_lastDeleted.isEmpty(); }
    // Puts a text that is not about a deletion into the banner. The deletion that Undo would
    // restore is forgotten first: the banner's Undo must never bring back records its text does
    // not name.
    void showNotice(const QString& text);

    std::optional<QString> undoBanner() const { return m_undoBanner; }
    // Announces real changes only.
    void setUndoBanner(const std::optional<QString>& value);

signals:
    void undoBannerChanged();

private:
    DocumentHost& m_document;
    TransactionList m_lastDeleted;
    std::optional<QString> m_undoBanner;
};

} // namespace kv
