#pragma once

#include <QTimer>

#include <functional>

namespace kv {

// When the document's next save runs: once the delay after a change has passed; again, a while
// later, after a save found the data file locked by another writer past its wait, rather than only
// at the next change or at Quit; and not while the data file moves, a save asked for meanwhile
// waiting for the move to end.
class SaveSchedule
{
public:
    // `save` runs once the delay after a change has passed, `retry` once the longer pause after a
    // locked data file has.
    SaveSchedule(int delayMs, const std::function<void()>& save, const std::function<void()>& retry);

    // Re-arms the delay after a change.
    void afterChange() { m_delay.start(); }
    // A change waits for its delay to pass.
    bool isScheduled() const { return m_delay.isActive(); }
    // Tries the save again after the longer pause.
    void retryLater() { m_retry.start(); }
    // A save is due by either timer.
    bool isDue() const { return m_delay.isActive() || m_retry.isActive(); }
    // A save runs now or never: neither timer fires for it any more.
    void stop();

    void pause() { m_paused = true; }
    // Ends a pause; true when a save was asked for meanwhile, which the caller runs then.
    bool resume();
    // While paused, the save asked for now waits for resume(); false otherwise.
    bool heldByPause();
    // Whatever is asked for meanwhile, resume() asks for a save.
    void saveOnResume() { m_saveOnResume = true; }

private:
    QTimer m_delay;
    QTimer m_retry;
    bool m_paused = false;
    bool m_saveOnResume = false; // a save asked for while paused
};

} // namespace kv
