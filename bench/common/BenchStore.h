#pragma once

#include "core/store/AppStore.h"

#include <QTemporaryDir>

namespace kv::bench {

// A store in a throwaway folder that never saves on its own and takes no instance lock, so a
// benchmark times only what it asks for.
inline AppStore::Options quietStoreOptions(const QTemporaryDir& dir)
{
    AppStore::Options o;
    o.locations.dataDirectory = dir.filePath(QStringLiteral("data"));
    o.locations.userDefaultsFile = dir.filePath(QStringLiteral("d.conf"));
    o.singleInstance = false;
    o.saveDelayMs = 3600000;
    return o;
}

} // namespace kv::bench
