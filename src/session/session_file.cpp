#include "session/session_file.h"

#include <atomic>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <optional>

#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/write_queue.h"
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

struct Snapshot {
  std::filesystem::path path;
  std::string text;
  std::uint64_t number = 0;  // its place in `BrowserState::session_snapshots`
};

// The snapshot to write, or nothing when no session path is stored.
Result<std::optional<Snapshot>> take_snapshot(const browser::BrowserState& state) {
  std::optional<std::filesystem::path> path;
  {
    auto held = state.session_path->lock();
    if (!held) return Error(std::string(browser::kSessionPathUnavailable));
    path = **held;
  }
  if (!path) return std::optional<Snapshot>();

  records::PersistedSession session;
  session.version = 1;
  std::uint64_t number = 0;
  {
    // The pages' hooks wait for `tabs`: held for the copy only.
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(browser::kBrowserStateUnavailable));
    auto recently_closed = state.recently_closed->lock();
    if (!recently_closed) return Error(std::string(browser::kBrowserStateUnavailable));
    session.tabs = browser::collect_session_tabs(**tabs);
    session.active_tab_id = choose_active_tab_id(**tabs);
    session.recently_closed = **recently_closed;
    number = state.session_snapshots->taken.fetch_add(1) + 1;
  }
  // Entries read from an older file may still carry credentials.
  for (auto& entry : session.recently_closed) entry.url = url::without_credentials(entry.url);
  if (path->parent_path().empty()) return Error("Session path has no parent directory");
  return std::optional(Snapshot{std::move(*path), records::write_persisted_session_json(session), number});
}

Result<void> write_snapshot(const browser::BrowserState& state, const Snapshot& snapshot) {
  // The queue runs one write at a time; set-up and the queue's flush at exit
  // write on the main thread.
  static std::mutex one_write_at_a_time;
  std::lock_guard writing(one_write_at_a_time);
  // A page-caused save takes its snapshot when the queue reaches it, so it
  // can be newer than a command's snapshot queued behind it.
  std::atomic<std::uint64_t>& written = state.session_snapshots->written;
  if (snapshot.number <= written.load()) return {};

  std::error_code error;
  std::filesystem::create_directories(snapshot.path.parent_path(), error);
  if (error) return Error(files::os_error_text(error));
  std::filesystem::path temporary = snapshot.path;
  temporary.replace_extension("json.tmp");
  auto replaced = files::replace_file(snapshot.path, temporary, snapshot.text);
  if (replaced) written.store(snapshot.number);
  return replaced;
}

}  // namespace

Result<void> save_session(shell::Application& app, const browser::BrowserState& state) {
  auto snapshot = take_snapshot(state);
  if (!snapshot) return std::move(snapshot).error();
  if (!*snapshot) return {};
  state.writes->enqueue(app.tasks(), [state, snapshot = std::move(**snapshot)] {
    if (auto written = write_snapshot(state, snapshot); !written) {
      std::cerr << "could not save the session: " << written.message() << "\n";
    }
  });
  return {};
}

Result<void> save_session_now(const browser::BrowserState& state) {
  auto snapshot = take_snapshot(state);
  if (!snapshot) return std::move(snapshot).error();
  if (!*snapshot) return {};
  return write_snapshot(state, **snapshot);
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
