#pragma once

#include <QObject>

#include <utility>

namespace kv {

// A published property's setter: stores `value` and emits `changed` of `owner` only when the value
// differs, so a listener never redraws for a value it already shows. True when it changed.
template <typename Member, typename Value, typename Owner, typename Signal>
bool setIfChanged(Member& member, Value&& value, Owner* owner, Signal changed)
{
    if (member == value)
        return false;
    member = std::forward<Value>(value);
    Q_EMIT(owner->*changed)();
    return true;
}

} // namespace kv
