#pragma once

// `session.json`: the open tabs and the recently closed tabs, rewritten whole
// after every change of the tab list and read once at start-up.

#include <filesystem>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/session.h"
#include "shell/shell.h"

namespace zelo::session {

inline constexpr std::string_view kSessionFileName = "session.json";

// A save writes the non-private tabs of every window and the recently closed
// tabs, their URLs without user names and passwords. It has two halves.
//
// The snapshot is taken at once, holding `tabs` and `recently_closed` only
// while it is copied; its failures are the save's answer: "Session path is
// unavailable", "Browser state is unavailable", "Session path has no parent
// directory". Without a stored session path there is nothing to save. The
// caller must hold none of `session_path`, `tabs` and `recently_closed`.
//
// The write creates the missing folders and replaces the file through a
// temporary sibling ("session.json.tmp") that is flushed to disk and renamed
// over it. Writes never overlap, and a snapshot older than the one in the
// file is not written over it: the file only ever moves forward.

// The save a command (or anything on the event-loop thread) makes: the
// snapshot now, the write in the write queue (`BrowserState::writes`),
// behind every write queued before it, so the caller never waits for the
// disk. A failed write can no longer be answered; it is written to standard
// error as one line, "could not save the session: " and the reason.
Result<void> save_session(shell::Application& app, const browser::BrowserState& state);

// The whole save on the calling thread, a failed write answered too: the
// set-up step's save, and the saves that run in the write queue itself.
Result<void> save_session_now(const browser::BrowserState& state);

// The saved session, or the empty session when the file is absent or
// unusable. A file that exists but cannot be used (unreadable, not the
// session format, another version) is first moved aside to a sibling ending
// ".unreadable", so the next save does not destroy what it held.
records::PersistedSession load_session(const std::filesystem::path& path);

}  // namespace zelo::session
