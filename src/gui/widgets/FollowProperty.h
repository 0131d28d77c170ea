#pragma once

class QObject;

namespace kv {

// Connects the notify signal of `property` on `source` to the slot `slotSignature` (as in
// "refresh()") of `target`, whatever the exact type of the source: the speech service reaches the
// screens as a plain QObject. Nothing is connected when the source is null or lacks either end.
void followProperty(QObject* source, const char* property, QObject* target, const char* slotSignature);

} // namespace kv
