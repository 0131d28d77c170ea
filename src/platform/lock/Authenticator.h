#pragma once

#include "core/model/Result.h"

#include <QObject>
#include <QString>

#include <functional>

namespace kv {

// Proves that the person at the keyboard is the account's owner. A check runs off the GUI
// thread; its outcome is handed to `done` on the thread of `context`, and dropped when `context`
// is gone by then. Any outcome other than success means "not proven".
class Authenticator
{
public:
    using Callback = std::function<void(const Status&)>;

    virtual ~Authenticator() = default;

    // Whether a check can be made at all here (for example, the current user is known).
    virtual bool isAvailable() const = 0;

    // The password is held only until the check has finished.
    virtual void check(const QString& password, QObject* context, Callback done) = 0;
};

} // namespace kv
