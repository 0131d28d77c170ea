#pragma once

class QWidget;

namespace kv {

class AppStore;

// At the start, once the window shows the document and the lock and onboarding are past: each file
// in which an earlier Quit kept changes the data file did not take is offered, oldest first, with
// when it was kept. "Bring In" merges its changes into the document as another device's changes
// are (KeptChangesService), so nothing made meanwhile is lost, and the file goes once they are
// saved; "Leave Them" leaves the file, to be offered again at the next start.
namespace keptchanges {

void offer(AppStore& store, QWidget* window);

} // namespace keptchanges

} // namespace kv
