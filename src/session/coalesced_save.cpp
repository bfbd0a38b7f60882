#include "session/coalesced_save.h"

#include <thread>

#include "session/session_file.h"

namespace zelo::session {

bool save_session_soon(shell::Application& app, const browser::BrowserState& state) {
  if (state.session_save_scheduled->exchange(true)) return false;
  app.tasks().spawn([state] {
    std::this_thread::sleep_for(kCoalescedSaveDelay);
    flush_scheduled_session_save(state);
  });
  return true;
}

bool flush_scheduled_session_save(const browser::BrowserState& state) {
  // Cleared before the snapshot is taken: a change made while the file is
  // being written schedules the next save.
  if (!state.session_save_scheduled->exchange(false)) return false;
  (void)save_session(state);
  return true;
}

}  // namespace zelo::session
