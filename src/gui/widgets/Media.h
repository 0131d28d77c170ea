#pragma once

#include "model/Catalogues.h"

#include <QString>

#include <optional>

namespace kv {

class AppStore;

// Where stored pictures live. File names read from the document are used only when they are bare
// names inside their folder; anything else counts as no file.
namespace media {

bool isBareName(const QString& name);
// The existing file `name` inside `folder`, or none.
std::optional<QString> fileIn(const QString& folder, const QString& name);

std::optional<QString> attachmentPath(const AppStore& store, const QString& filename);
// The settings key of a logo target: trimmed, lower-cased merchant name or upper-case wallet UUID.
QString logoKey(const LogoTarget& target);
std::optional<QString> logoPath(const AppStore& store, const LogoTarget& target);

// Copies a picked image into the attachments folder as "img-" + new UUID + "." + its extension
// ("png" when it has none). On failure sets lastError to "Could not add image: …" and returns none.
std::optional<QString> storeImageFile(AppStore& store, const QString& sourcePath);

} // namespace media
} // namespace kv
