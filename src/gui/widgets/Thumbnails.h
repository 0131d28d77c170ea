#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// Stored pictures (photos, logos) as the screens draw them. A picture is never decoded on the GUI
// thread: a paint asks for it, gets it at once when it is in the process-wide cache, and otherwise
// paints its placeholder while a worker decodes it (pictures::decode, within its bounds and at the
// size it is drawn); the widget that asked is repainted when it is in. A widget gone by then is
// left alone.
namespace kv::thumbnails {

struct Thumbnail
{
    enum class State
    {
        Pending,  // being decoded: paint the placeholder, a repaint follows
        Ready,    // `image` holds it
        Unusable, // no file, not a picture, or past the bounds: the placeholder stays
    };
    State state = State::Unusable;
    QImage image; // aspect ratio kept, at most the box asked for rounded up to its step

    bool ready() const { return state == State::Ready; }
};

// The picture at `path` to draw at most `box` large. Entries are keyed by the file's size and
// modification time too, so a replaced file is read again while unchanged ones are decoded once.
// Boxes are rounded up to a few steps, so a widget that resizes reuses what it drew. `requester`
// (a viewport for painted rows) is repainted when a pending picture is in.
Thumbnail request(const QString& path, const QSize& box, QWidget* requester);

// For tests: how many pictures are queued or being decoded, and a step each decode takes first, on
// the worker (none: no step).
int pendingCount();
void setBeforeDecodeForTesting(std::function<void()> step);
// Empties the cache (tests that count decodes).
void clearForTesting();

} // namespace kv::thumbnails
