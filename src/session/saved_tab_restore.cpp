#include "session/saved_tab_restore.h"

#include <cmath>
#include <iostream>
#include <set>

#include "text/utf8.h"
#include "text/white_space.h"
#include "url/address.h"

namespace zelo::session {
namespace {

constexpr std::string_view kTabIdPrefix = "tab-";
constexpr std::size_t kMaxTabIdLength = 32;
constexpr std::string_view kBlankAddress = "about:blank";
constexpr std::string_view kNewTabTitle = "New Tab";

// Whether the id has the program's own form: "tab-" and at most 28 ASCII
// digits ("tab-" alone included).
bool is_tab_id(std::string_view id) {
  if (id.size() < kTabIdPrefix.size() || id.size() > kMaxTabIdLength) return false;
  if (id.substr(0, kTabIdPrefix.size()) != kTabIdPrefix) return false;
  for (char c : id.substr(kTabIdPrefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number N of a tab id "tab-N" when it may raise the id counter: at most
// 2^53, so the counter never comes near the end of its range. A larger
// number leaves the counter alone; its tab comes back all the same.
std::optional<std::uint64_t> counter_number(std::string_view id) {
  std::string_view digits = id.substr(kTabIdPrefix.size());
  if (digits.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (char c : digits) {
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    if (number > kMaxRestoredTabNumber) return std::nullopt;
  }
  return number;
}

double repaired_zoom(double zoom) {
  if (!std::isfinite(zoom)) return 1.0;
  if (zoom < 0.5) return 0.5;
  if (zoom > 3.0) return 3.0;
  return zoom;
}

std::string repaired_title(const std::string& title) {
  std::string valid = text::to_well_formed_utf8(title);
  if (text::trim_white_space(valid).empty()) return std::string(kNewTabTitle);
  return valid.substr(0, text::utf8_prefix_length(valid, kMaxRestoredTitleCharacters));
}

}  // namespace

std::optional<records::SessionTab> restore_session_tab(records::SessionTab tab) {
  std::string url;
  if (!tab.url.empty()) {
    auto normalized = url::normalize_address(tab.url);
    if (!normalized) return std::nullopt;
    url = normalized->serialize();
  }
  if (!is_tab_id(tab.id)) return std::nullopt;
  records::SessionTab restored;
  restored.id = std::move(tab.id);
  restored.url = std::move(url);
  restored.title = repaired_title(tab.title);
  restored.zoom = repaired_zoom(tab.zoom);
  return restored;
}

std::vector<records::SessionTab> restore_recently_closed(std::vector<records::SessionTab> saved) {
  std::vector<records::SessionTab> accepted;
  for (records::SessionTab& tab : saved) {
    if (accepted.size() >= kMaxRecentlyClosedRestored) break;
    if (auto restored = restore_session_tab(std::move(tab))) accepted.push_back(std::move(*restored));
  }
  return accepted;
}

RestoredTabs restore_open_tabs(const records::PersistedSession& session) {
  RestoredTabs restored;
  std::set<std::string> seen;
  for (const records::SessionTab& saved : session.tabs) {
    auto tab = restore_session_tab(saved);
    if (!tab) continue;
    if (!seen.insert(tab->id).second) continue;
    std::string address(kBlankAddress);
    if (!tab->url.empty()) {
      auto normalized = url::normalize_address(tab->url);
      if (!normalized) {
        std::cerr << "Skipping saved tab " << tab->id << ": " << normalized.message() << "\n";
        continue;
      }
      address = normalized->serialize();
    }
    if (auto number = counter_number(tab->id)) {
      if (!restored.highest_tab_number || *number > *restored.highest_tab_number) {
        restored.highest_tab_number = *number;
      }
    }
    bool active = tab->id == session.active_tab_id;
    restored.tabs.push_back(RestoredTab{std::move(*tab), std::move(address), active});
  }
  // At most one active tab (ids are unique by now), and one when any came back.
  bool any_active = false;
  for (const RestoredTab& tab : restored.tabs) any_active = any_active || tab.active;
  if (!any_active && !restored.tabs.empty()) restored.tabs.front().active = true;
  return restored;
}

}  // namespace zelo::session
