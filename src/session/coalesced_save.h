#pragma once

// Session saves that a page causes (its URL, title and loading changes) come
// in bursts: a page that calls `history.pushState` in a loop changes its tab
// thousands of times a second. Such saves are coalesced: the first request
// schedules one write a short moment later, in the queue of the writes that
// pages cause (`BrowserState::writes`), and every request made before that
// write takes its snapshot joins it, so the file gets the latest state once.
// Failures are dropped, as for every save a page causes.
//
// Saves that a command causes are not coalesced: the command takes its
// snapshot itself (`save_session`) and queues its write in the same queue.

#include <chrono>

#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::session {

// How long a scheduled save waits for further requests to join it.
inline constexpr std::chrono::milliseconds kCoalescedSaveDelay{100};

// Asks for a save soon. True when this request scheduled a new write, false
// when it joined one already waiting. Any thread; takes no lock.
bool save_session_soon(shell::Application& app, const browser::BrowserState& state);

// Writes a save that is still waiting at once (the program is ending). The
// waiting task then finds nothing left to do. True when something was
// waiting.
bool flush_scheduled_session_save(const browser::BrowserState& state);

// Before the program ends: runs every queued write (the commands' saves and
// the history's included), then a save that is still waiting.
void flush_page_writes(const browser::BrowserState& state);

}  // namespace zelo::session
