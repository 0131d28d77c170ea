#pragma once

#include "core/model/Result.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace kv {

// The completion of an asynchronous operation: runs `done` with the outcome unless the context the
// caller gave has been destroyed by then. Copyable, so request handlers can hold it.
template <typename T>
class Completion
{
public:
    Completion(QObject* context, std::function<void(Result<T>)> done)
        : m_context(context)
        , m_done(std::move(done))
    {
    }

    void operator()(Result<T> outcome) const
    {
        if (m_context && m_done)
            m_done(std::move(outcome));
    }

    // Delivers from the event loop of `runner`'s thread: an outcome known before any request is
    // still reported after the call has returned.
    void later(QObject* runner, Result<T> outcome) const
    {
        QMetaObject::invokeMethod(
            runner, [self = *this, outcome = std::move(outcome)] { self(outcome); }, Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    std::function<void(Result<T>)> m_done;
};

} // namespace kv
