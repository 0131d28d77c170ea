#pragma once

#include "model/Catalogues.h"

#include <QString>

#include <optional>

namespace kv {

class AppStore;

// Older spellings of the store's file lookups, kept so existing callers compile. New code calls
// AppStore::attachmentURL / logoURL / storeImageFile / logoKey directly.
namespace media {

bool isBareName(const QString& name);
// The existing file `name` inside `folder`, or none; `name` must be a bare file name.
std::optional<QString> fileIn(const QString& folder, const QString& name);

// The existing attachment file of a stored name, or none.
std::optional<QString> attachmentPath(const AppStore& store, const QString& filename);
QString logoKey(const LogoTarget& target);
std::optional<QString> logoPath(const AppStore& store, const LogoTarget& target);
std::optional<QString> storeImageFile(AppStore& store, const QString& sourcePath);

} // namespace media
} // namespace kv
