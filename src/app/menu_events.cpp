/*
 * Routes a chosen menu item, known only by its id, to its effect on one target window. The handler
 * picks the target first, then compares the id with fixed ids and after that with prefixes, whose
 * remainder is the argument: an action, a position, a bookmark id or a visit id. The first match
 * ends the search, and an id that matches nothing has no effect. Results reach the UI as events
 * whose payload is JSON text.
 */
#include "app/menu_events.h"

#include <limits>
#include <memory>
#include <string>

#include "browser_state/database/bookmark_store.h"
#include "browser_state/events/event_names.h"
#include "browser/history/history_service.h"
#include "browser/shortcuts/shortcut_table.h"
#include "browser/tabs/layout/zoom_action.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "json/writer.h"
#include "menu/bookmark_history_menus.h"
#include "menu/menu_bar.h"
#include "menu/tab_position_menu.h"

namespace zelo::app {
namespace {

using menu::kBookmarkOpenPrefix;
using menu::kHistoryOpenPrefix;
using menu::kTabPositionItemPrefix;
using menu::TabPositionMenuState;

constexpr std::string_view kShortcutPrefix = "shortcut-";

// Both views must point at text that outlives the table, such as string literals or constants.
struct PlainEvent {
  std::string_view item_id;
  std::string_view event;
};

// Items that only send their event, with null, to the focused window.
constexpr PlainEvent kPlainEvents[] = {
    {"open-settings", browser::kOpenSettingsEvent},
    {"show-history", browser::kShowHistoryEvent},
    {"history-show-all", browser::kShowHistoryEvent},
    {"show-downloads", browser::kShowDownloadsEvent},
    {"show-shortcuts", browser::kShowShortcutsEvent},
    {"clear-history", browser::kClearHistoryRequestEvent},
    {"import-bookmarks", browser::kImportBookmarksEvent},
    {"export-bookmarks", browser::kExportBookmarksEvent},
};

// Encodes text as a JSON string, because event payloads are sent as JSON and not as plain text.
std::string json_string(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

void choose_tab_position(shell::Application& app, const TabPositionMenuState& positions,
                         const std::string& target, std::string_view position) {
  // Each step runs only if the one before it succeeded, so the UI hears of a position only after
  // it was applied and the menu updated.
  if (!menu::apply_tab_position(app, positions, target, position)) return;
  if (!menu::update_tab_position_menu(app, position)) return;
  std::string payload;
  json::Writer out(payload);
  out.begin_object();
  out.key("position");
  out.string(position);
  out.key("windowLabel");
  out.string(target);
  out.end_object();
  (void)app.emit_to(target, browser::kTabPositionMenuEvent, std::move(payload));
}

void open_bookmark(shell::Application& app, const browser::BrowserState& state,
                   const std::string& target, std::string_view bookmark_id) {
  // The lock is held from the lookup until the event is sent.
  (void)database::with_database(*state.database, [&](database::Connection& connection) -> Result<void> {
    auto url = database::bookmark_url_by_id(connection, bookmark_id);
    // Two tests are needed: the first is for a lookup that failed, the second for a bookmark that
    // does not exist. Neither sends anything.
    if (url && *url) (void)app.emit_to(target, browser::kOpenUrlFromMenuEvent, json_string(**url));
    return {};
  });
}

void open_history_entry(shell::Application& app, const browser::BrowserState& state,
                        const std::string& target, std::string_view visit_id) {
  const std::optional<std::int64_t> id = parse_history_visit_id(visit_id);
  // A malformed id ends here, before the database lock is taken.
  if (!id) return;
  (void)database::with_database(*state.database, [&](database::Connection& connection) -> Result<void> {
    if (auto entry = browser::history_entry_for_menu(connection, *id)) {
      (void)app.emit_to(target, browser::kOpenUrlFromMenuEvent, json_string(entry->url));
    }
    return {};
  });
}

}  // namespace

// The result is a view into `item_id` and lives no longer than that text. "shortcut-shortcut-x"
// gives "x", and "shortcut-" alone gives an empty action.
std::string_view shortcut_action_of(std::string_view item_id) {
  while (item_id.starts_with(kShortcutPrefix)) item_id.remove_prefix(kShortcutPrefix.size());
  return item_id;
}

std::optional<std::int64_t> parse_history_visit_id(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Refuses both empty text and a lone sign. A second sign, as in "+-5", fails the digit test
  // below.
  if (text.empty()) return std::nullopt;
  // Accumulated as a negative number, whose range holds the minimum too.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tests before multiplying, since signed overflow is undefined. Division rounds toward zero,
    // which gives the exact lower limit: with value -922337203685477580, digit 8 has the limit
    // -922337203685477580 and reaches the minimum, while digit 9 has the limit -922337203685477579
    // and is refused.
    if (value < (kMin + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // 9223372036854775808 fits only with a minus sign; negating the minimum would overflow.
  if (value == kMin) return std::nullopt;
  return -value;
}

void on_menu_event(shell::Application& app, const browser::BrowserState& state,
                   const TabPositionMenuState& positions, std::string_view item_id) {
  // Chosen once, so focusing and sending below act on the same window even if the focus moves
  // meanwhile.
  const std::optional<std::string> target = browser::target_browser_window(app);
  if (!target) return;

  for (const PlainEvent& plain : kPlainEvents) {
    if (item_id == plain.item_id) {
      (void)app.emit_to(*target, plain.event, "null");
      return;
    }
  }
  if (item_id == "zoom-in" || item_id == "zoom-out" || item_id == "zoom-reset") {
    (void)browser::apply_zoom_action(app, state, item_id, *target);
    return;
  }
  if (item_id.starts_with(kShortcutPrefix)) {
    const std::string_view action = shortcut_action_of(item_id);
    // The UI answers these by focusing one of its own fields, which only
    // takes the keys when its webview has them: after a menu was used they
    // may be with the menu bar or a tab's page.
    if (browser::shortcut_focuses_ui(action)) {
      // The UI's webview is looked up under the window's own label. The shortcut event is sent
      // even when there is no such webview or focusing fails.
      if (std::shared_ptr<shell::Webview> ui = app.webview(*target)) (void)ui->focus();
    }
    (void)app.emit_to(*target, browser::kShortcutEvent, json_string(action));
    return;
  }
  if (item_id.starts_with(kTabPositionItemPrefix)) {
    choose_tab_position(app, positions, *target, item_id.substr(kTabPositionItemPrefix.size()));
    return;
  }
  if (item_id.starts_with(kBookmarkOpenPrefix)) {
    open_bookmark(app, state, *target, item_id.substr(kBookmarkOpenPrefix.size()));
    return;
  }
  if (item_id.starts_with(kHistoryOpenPrefix)) {
    open_history_entry(app, state, *target, item_id.substr(kHistoryOpenPrefix.size()));
  }
}

}  // namespace zelo::app
