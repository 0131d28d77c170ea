#pragma once

#include "EventLoop.h"
#include "gui/widgets/Thumbnails.h"

namespace kv::test {

// Runs the event loop until every picture a paint asked for is decoded and its widget told;
// says whether that happened within `timeoutMs`.
inline bool picturesDecoded(int timeoutMs = 20000)
{
    return waitUntil([] { return thumbnails::pendingCount() == 0; }, timeoutMs);
}

// The picture at `path` for `box` once it is decoded (or found unusable).
inline thumbnails::Thumbnail decodedThumbnail(const QString& path, const QSize& box)
{
    thumbnails::Thumbnail picture = thumbnails::request(path, box, nullptr);
    if (picture.state == thumbnails::Thumbnail::State::Pending && picturesDecoded())
        picture = thumbnails::request(path, box, nullptr);
    return picture;
}

} // namespace kv::test
