#include "session/session_file.h"

#include <cerrno>
#include <iostream>
#include <mutex>

#include "browser_state/tabs/list/tab_records.h"
#include "files/file_io.h"
#include "records/session_json.h"
#include "url/address.h"

namespace zelo::session {
namespace {

// The tab to reopen as active: the first active non-private tab, else the
// first non-private tab, else none ("").
std::string choose_active_tab_id(const std::vector<records::BrowserTab>& tabs) {
  for (const auto& tab : tabs) {
    if (tab.active && !tab.is_private) return tab.id;
  }
  for (const auto& tab : tabs) {
    if (!tab.is_private) return tab.id;
  }
  return std::string();
}

records::PersistedSession set_aside(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    auto moved = files::move_aside_unreadable(path);
    if (moved) {
      std::cerr << "session file could not be used; kept as " << moved->string() << "\n";
    } else {
      std::cerr << "could not move aside the unusable session file: " << moved.message() << "\n";
    }
  }
  return records::PersistedSession{};
}

}  // namespace

Result<void> save_session(const browser::BrowserState& state) {
  // Saves run one at a time, each from its snapshot to its rename, so the
  // file always ends with the latest snapshot.
  static std::mutex one_save_at_a_time;
  std::lock_guard saving(one_save_at_a_time);

  std::optional<std::filesystem::path> path;
  {
    auto held = state.session_path->lock();
    if (!held) return Error(std::string(browser::kSessionPathUnavailable));
    path = **held;
  }
  if (!path) return {};

  records::PersistedSession session;
  session.version = 1;
  {
    // The pages' hooks wait for `tabs`: held for the snapshot only.
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(browser::kBrowserStateUnavailable));
    auto recently_closed = state.recently_closed->lock();
    if (!recently_closed) return Error(std::string(browser::kBrowserStateUnavailable));
    session.tabs = browser::collect_session_tabs(**tabs);
    session.active_tab_id = choose_active_tab_id(**tabs);
    session.recently_closed = **recently_closed;
  }
  // Entries read from an older file may still carry credentials.
  for (auto& entry : session.recently_closed) entry.url = url::without_credentials(entry.url);
  std::string text = records::write_persisted_session_json(session);

  std::filesystem::path parent = path->parent_path();
  if (parent.empty()) return Error("Session path has no parent directory");
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) return Error(files::os_error_text(error));
  std::filesystem::path temporary = *path;
  temporary.replace_extension("json.tmp");
  return files::replace_file(*path, temporary, text);
}

records::PersistedSession load_session(const std::filesystem::path& path) {
  auto text = files::read_whole_file(path);
  if (!text) {
    std::error_code error;
    // An absent file is the normal first start; anything else is set aside.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return {};
    return set_aside(path);
  }
  auto session = records::read_persisted_session(*text);
  if (!session || session->version != 1) return set_aside(path);
  return std::move(session).value();
}

}  // namespace zelo::session
