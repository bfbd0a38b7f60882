#include "session/coalesced_save.h"

#include <thread>

#include "browser_state/write_queue.h"
#include "session/session_file.h"

namespace zelo::session {

bool save_session_soon(shell::Application& app, const browser::BrowserState& state) {
  if (state.session_save_scheduled->exchange(true)) return false;
  app.tasks().spawn([&app, state] {
    std::this_thread::sleep_for(kCoalescedSaveDelay);
    state.writes->enqueue(app.tasks(), [state] { flush_scheduled_session_save(state); });
  });
  return true;
}

bool flush_scheduled_session_save(const browser::BrowserState& state) {
  // Cleared before the snapshot is taken: a change made while the file is
  // being written schedules the next save.
  if (!state.session_save_scheduled->exchange(false)) return false;
  (void)save_session_now(state);
  return true;
}

void flush_page_writes(const browser::BrowserState& state) {
  state.writes->flush();
  flush_scheduled_session_save(state);
}

}  // namespace zelo::session
