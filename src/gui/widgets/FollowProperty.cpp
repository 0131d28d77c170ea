/*
 * Looks up the property and the slot by name through the meta-objects and connects them only when
 * the property has a notify signal and the slot exists; any failed lookup returns quietly.
 */
#include "gui/widgets/FollowProperty.h"

#include <QMetaProperty>
#include <QObject>

namespace kv {

void followProperty(QObject* source, const char* property, QObject* target, const char* slotSignature)
{
    if (!source || !target)
        return;
    const QMetaObject* meta = source->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return;
    const QMetaObject* targetMeta = target->metaObject();
    const int slot = targetMeta->indexOfSlot(slotSignature);
    if (slot < 0)
        return;
    QObject::connect(source, meta->property(index).notifySignal(), target, targetMeta->method(slot));
}

} // namespace kv
