#pragma once

#include "core/model/AppData.h"
#include "core/model/Result.h"
#include "core/store/DocumentChange.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace kv {

// What a service may do with the document it works on: read it, change it with a change set that
// says what it touched, and report a failure to the user. The store implements it; services hold
// this, never the store, so none can reach the save queue or another service's state.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    virtual const AppData& data() const = 0;
    // Lists that are the same shared list before and after count as unchanged.
    virtual void setData(AppData data) = 0;
    // For a change that touches only `parts`: announced as a change of those parts.
    virtual void edit(DocumentChange::Parts parts, const std::function<void(AppData&)>& change) = 0;
    // `change` says what it touched, or returns none when it changed nothing, and then nothing is
    // announced or saved. False when the document refused changes.
    virtual bool editTracked(const std::function<std::optional<DocumentChange>(AppData&)>& change) = 0;
    virtual quint64 revision() const = 0;
    // Removes the transactions with these ids as one change; returns them in list order. One id is
    // looked for first at `near`, where the caller saw it (a row's stored position), -1 if nowhere.
    virtual TransactionList deleteTransactions(const QSet<QUuid>& ids, qsizetype near) = 0;
    TransactionList deleteTransactions(const QSet<QUuid>& ids) { return deleteTransactions(ids, -1); }
    // Puts `transactions` where the newest-first order wants them, as one change.
    virtual void addTransactions(TransactionList transactions) = 0;
    // Before an operation brings records in in bulk (an import): success when the document may
    // grow by about `addedBytes` and stay within the size both programs keep, and the growth is
    // then counted; otherwise the reason, naming the size, and the operation changes nothing.
    virtual Status makeRoomFor(qint64 addedBytes) = 0;
    // True from a background load's start until its document is in; changes are refused meanwhile.
    virtual bool isLoading() const = 0;
    // Whether the transactions are known to be newest first (worked out once per unknown state).
    virtual bool transactionsInOrder() const = 0;

    // The line the application shows for a failure; announced also when the same text comes again.
    virtual std::optional<QString> lastError() const = 0;
    virtual void setLastError(const std::optional<QString>& value) = 0;

protected:
    DocumentHost() = default;
    DocumentHost(const DocumentHost&) = default;
    DocumentHost& operator=(const DocumentHost&) = default;
};

} // namespace kv
