#pragma once

// Checking and repairing the tabs read from `session.json` before they come
// back: the address is normalised again, the id must be the program's own
// tab-id form, a blank title is replaced and a long one cut, and the zoom is
// brought into range.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/session.h"

namespace zelo::session {

inline constexpr std::size_t kMaxRestoredTitleCharacters = 512;
inline constexpr std::size_t kMaxRecentlyClosedRestored = 20;
// The largest tab number that raises the id counter: the counter must never
// come close to the end of its range.
inline constexpr std::uint64_t kMaxRestoredTabNumber = std::uint64_t{1} << 53;

// The repaired tab, or nothing when it must not come back (its address does
// not normalise, or its id is not "tab-" followed by at most 28 digits).
std::optional<records::SessionTab> restore_session_tab(records::SessionTab tab);

// The recently closed list as it comes back: refused entries left out, at
// most the first 20 accepted ones, in stored order.
std::vector<records::SessionTab> restore_recently_closed(std::vector<records::SessionTab> saved);

// One open tab to reopen in the first browser window.
struct RestoredTab {
  records::SessionTab tab;  // its URL is "" for a blank tab
  std::string address;      // what to load: "about:blank" or the normalised URL
  bool active = false;
};

struct RestoredTabs {
  std::vector<RestoredTab> tabs;  // exactly one active when not empty
  // The highest N of the ids "tab-N" among them, to raise the id counter to;
  // numbers above 2^53 leave the counter alone.
  std::optional<std::uint64_t> highest_tab_number;
};

// The open tabs of a loaded session as they come back: each checked by
// `restore_session_tab`, a repeated id left out, the address normalised once
// more (a failure writes "Skipping saved tab <id>: <sentence>" to standard
// error and leaves the tab out). The tab whose id is `activeTabId` is active,
// else the first one.
RestoredTabs restore_open_tabs(const records::PersistedSession& session);

}  // namespace zelo::session
