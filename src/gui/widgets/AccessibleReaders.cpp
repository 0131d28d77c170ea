/*
 * The kit's readers are kept in a list sorted by rank. readerAnswer asks each reader in turn and
 * returns the first reading that is not null. It also records, for that reading's dynamic type,
 * which rank made it, so answeringRank can tell later. registerKitReaders fills the list once per
 * process.
 */
#include "gui/widgets/AccessibleReaders.h"

#include "gui/widgets/AccessibleApplication.h"
#include "gui/widgets/AccessibleControls.h"
#include "gui/widgets/AccessibleDays.h"
#include "gui/widgets/AccessibleFieldParts.h"
#include "gui/widgets/AccessibleFrames.h"
#include "gui/widgets/AccessibleMenuItem.h"
#include "gui/widgets/AccessiblePainted.h"
#include "gui/widgets/AccessibleRows.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/MenuButton.h"

#include <QAccessible>
#include <QHash>
#include <QList>
#include <QObject>

#include <algorithm>
#include <typeindex>

namespace kv::a11y {
namespace {

struct Reader
{
    ReaderRank rank;
    ReaderAnswer answer;
};

QList<Reader>& readers()
{
    static QList<Reader> registered;
    return registered;
}

// The reader each kind of reading came from.
QHash<std::type_index, ReaderRank>& makers()
{
    static QHash<std::type_index, ReaderRank> made;
    return made;
}

} // namespace

void registerReader(ReaderRank rank, ReaderAnswer answer)
{
    QList<Reader>& all = readers();
    // upper_bound puts a new reader after any of equal rank, so equal ranks are asked in the order
    // they were registered: adding rank 3 to ranks 1, 3, 3 inserts it at index 3.
    const auto at = std::upper_bound(all.begin(), all.end(), rank,
                                     [](ReaderRank r, const Reader& reader) { return r < reader.rank; });
    all.insert(at, Reader{rank, answer});
}

QAccessibleInterface* readerAnswer(QObject* object)
{
    if (!object)
        return nullptr;
    for (const Reader& reader : std::as_const(readers())) {
        if (QAccessibleInterface* answer = reader.answer(object)) {
            // Keyed by the reading's dynamic class, so if two readers made the same class, the
            // rank recorded last is kept.
            makers().insert(std::type_index(typeid(*answer)), reader.rank);
            return answer;
        }
    }
    return nullptr;
}

std::optional<ReaderRank> answeringRank(const QAccessibleInterface* reading)
{
    if (!reading)
        return std::nullopt;
    // A reading no kit reader made, such as one of Qt's own, is not found and gives nullopt.
    const auto made = makers().constFind(std::type_index(typeid(*reading)));
    return made == makers().constEnd() ? std::nullopt : std::optional<ReaderRank>(*made);
}

void registerKitReaders()
{
    // A static local is initialised only once, so the readers are registered on the first call and
    // later calls add nothing.
    static const bool registered = [] {
        registerApplicationReader();
        registerMenuItemReader();
        registerNotificationReader();
        registerMenuButtonReader();
        registerControlReaders();
        registerDaysReader();
        registerRowReaders();
        registerFieldPartReaders();
        registerFrameReaders();
        registerPaintedReaders();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace kv::a11y
