/*
 * Fills the command table with handlers that answer from the shared browser state or with a fixed
 * refusal. A handler reads its arguments where it has any, calls the free function of its command,
 * and turns the result into JSON or passes the error on. The three functions that touch the state
 * test the caller's label first, then lock the one slot they need, and hand back a value rather
 * than the lock. The popover and screenshot functions end in an error on every path.
 */
#include "commands/core_commands.h"

#include <cmath>

#include "browser/tabs/labels.h"
#include "browser/tabs/tab_records.h"
#include "records/browser_tab_json.h"
#include "records/download_json.h"
#include "records/launch_request_json.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

using browser::is_trusted_browser_label;

Result<std::optional<records::LaunchRequest>> take_launch_request(const std::string& caller,
                                                                  const browser::BrowserState& state) {
  if (!is_trusted_browser_label(caller)) {
    return Error("Launch arguments are only available to the trusted browser UI");
  }
  auto held = state.launch_request->lock();
  if (!held) return Error(std::string(browser::kLaunchRequestUnavailable));
  // The exchange moves the request out and leaves the slot empty while the lock is held, so a
  // request is handed over once. A second call gets an empty optional, which is a success and not
  // an error.
  return std::exchange(**held, std::nullopt);
}

Result<records::TabsSnapshot> get_browser_state(const std::string& caller,
                                                const browser::BrowserState& state) {
  if (!is_trusted_browser_label(caller)) {
    return Error("Browser state is only available to the trusted UI");
  }
  auto held = state.tabs->lock();
  if (!held) return Error(std::string(browser::kBrowserStateUnavailable));
  // The caller's label does double duty: it passed the test above and now selects the window whose
  // tabs are listed.
  return browser::window_tabs_snapshot(**held, caller);
}

Result<std::vector<records::DownloadRecord>> get_downloads(const std::string& caller,
                                                           const browser::BrowserState& state) {
  if (!is_trusted_browser_label(caller)) {
    return Error("Downloads are only available to the trusted browser UI");
  }
  auto held = state.downloads->lock();
  if (!held) return Error(std::string(browser::kDownloadsUnavailable));
  // Copies the whole list before the lock ends, so the JSON is written later without holding up
  // other users of the list.
  return **held;
}

Error control_downloads_popover(const std::string& caller, const std::string& action,
                                const records::SecurityPopoverAnchor& anchor) {
  if (!is_trusted_browser_label(caller)) {
    return Error("Downloads are only available to the trusted browser UI");
  }
  const bool known_action =
      action == "toggle" || action == "update" || action == "close" || action == "show";
  const bool finite = std::isfinite(anchor.x) && std::isfinite(anchor.y) &&
                      std::isfinite(anchor.width) && std::isfinite(anchor.height);
  // A width of 0 is refused, while a negative x or y passes because the position need only be
  // finite.
  if (!known_action || !finite || !(anchor.width > 0) || !(anchor.height > 0)) {
    return Error("Invalid downloads popover request");
  }
  return Error("Native downloads popovers are available on macOS only");
}

Error page_security_popover(const std::string& caller) {
  if (!is_trusted_browser_label(caller)) {
    return Error("Security popovers are only available to the trusted browser UI");
  }
  return Error("Native security popovers are currently available on macOS only");
}

Error save_full_page_screenshot() {
  return Error("Full-page screenshots are currently available on macOS only");
}

void register_core_commands(dispatch::CommandTable& table) {
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using json::CommandArguments;

  table.add("take_launch_request", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    auto request = take_launch_request(context.caller_label, context.state);
    if (!request) return request.error();
    return records::serialize_launch_request(*request);
  });

  table.add("get_browser_state", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    auto snapshot = get_browser_state(context.caller_label, context.state);
    if (!snapshot) return snapshot.error();
    return records::serialize_tabs_snapshot(std::move(*snapshot));
  });

  table.add("get_downloads", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    auto downloads = get_downloads(context.caller_label, context.state);
    if (!downloads) return downloads.error();
    return records::serialize_download_records(*downloads);
  });

  table.add("control_downloads_popover",
            [](CommandContext& context, const CommandArguments& args) -> CommandReply {
              // The arguments are read before the caller is tested, so a request with no readable
              // action gets that error whatever its label.
              auto action = args.text("action");
              if (!action) return action.error();
              auto anchor = args.read<records::SecurityPopoverAnchor>(
                  "anchor", records::read_security_popover_anchor_value);
              if (!anchor) return anchor.error();
              return control_downloads_popover(context.caller_label, *action, *anchor);
            });

  // One handler serves both commands below. `anchor` and `info` must be readable, though neither
  // value is passed on; a bad anchor is reported before a bad info, and both before the caller's
  // label is tested.
  const auto security_popover = [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto anchor = args.read<records::SecurityPopoverAnchor>(
        "anchor", records::read_security_popover_anchor_value);
    if (!anchor) return anchor.error();
    auto info = args.read<records::PageSecurityInfo>("info", records::read_page_security_info_value);
    if (!info) return info.error();
    return page_security_popover(context.caller_label);
  };
  table.add("toggle_page_security_popover", security_popover);
  table.add("update_page_security_popover", security_popover);

  table.add("save_full_page_screenshot", [](CommandContext&, const CommandArguments& args) -> CommandReply {
    // The tab id has to be readable to reach the fixed answer, but its value is not used.
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    return save_full_page_screenshot();
  });
}

}  // namespace zelo::commands
