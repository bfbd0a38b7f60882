#pragma once

// The session file's records: saved open tabs and recently closed tabs.

#include <cstdint>
#include <string>
#include <vector>

namespace zelo::records {

// A saved tab: an entry of the session file and of the recently closed list.
struct SessionTab {
  std::string id;
  std::string url;
  std::string title;
  double zoom = 1.0;

  friend bool operator==(const SessionTab&, const SessionTab&) = default;
};

// The whole of `session.json`.
struct PersistedSession {
  std::uint32_t version = 1;
  std::vector<SessionTab> tabs;
  std::string active_tab_id;                // "" when there is none
  std::vector<SessionTab> recently_closed;  // newest first

  friend bool operator==(const PersistedSession&, const PersistedSession&) = default;
};

}  // namespace zelo::records
