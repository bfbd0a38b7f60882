#pragma once

// `session.json`: the open tabs and the recently closed tabs, rewritten whole
// after every change of the tab list and read once at start-up.

#include <filesystem>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/session.h"

namespace zelo::session {

inline constexpr std::string_view kSessionFileName = "session.json";

// Writes the non-private tabs of every window and the recently closed tabs,
// their URLs without user names and passwords.
// Two saves never interleave: each runs whole, from its snapshot to the
// rename, before the next begins. `tabs` and `recently_closed` are held only
// while the snapshot is copied. The file is written to a temporary
// sibling ("session.json.tmp"), flushed to disk and renamed over the target.
// Without a stored session path nothing is written. The caller must hold
// none of `session_path`, `tabs` and `recently_closed`.
Result<void> save_session(const browser::BrowserState& state);

// The saved session, or the empty session when the file is absent or
// unusable. A file that exists but cannot be used (unreadable, not the
// session format, another version) is first moved aside to a sibling ending
// ".unreadable", so the next save does not destroy what it held.
records::PersistedSession load_session(const std::filesystem::path& path);

}  // namespace zelo::session
