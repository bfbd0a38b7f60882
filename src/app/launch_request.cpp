/*
 * Turns command-line words into a launch request in two stages: a syntax pass that tells flags
 * from the URL text, then normalisation of that text into an address. A first and a second start
 * share both stages and differ only in where their words come from. Having nothing to open is a
 * success holding an empty optional, so callers test the Result first and the optional after it. A
 * second start also picks a browser window, presents it and sends it the request.
 */
#include "app/launch_request.h"

#include <cstdio>

#include "app/window_events.h"
#include "browser_state/events/event_names.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "records/launch_request_json.h"
#include "url/address.h"

namespace zelo::app {
namespace {

Result<std::optional<records::LaunchRequest>> normalise(
    Result<std::optional<RawLaunchArgs>> parsed) {
  if (!parsed) return std::move(parsed).error();
  // An empty command line leaves before normalisation, since there is no URL text to judge.
  if (!parsed.value()) return std::optional<records::LaunchRequest>();
  Result<url::Url> address = url::normalize_address(parsed.value()->url);
  if (!address) return std::move(address).error();
  return std::optional<records::LaunchRequest>(
      records::LaunchRequest{address.value().href(), parsed.value()->is_private});
}

// The focused browser window; else "main"; else, once "main" has closed, the
// first other browser window still open, so the request is not lost.
std::optional<std::string> launch_target_window(shell::Application& app) {
  if (std::optional<std::string> focused = browser::target_browser_window(app)) return focused;
  if (app.window(browser::kMainWindowLabel)) return std::string(browser::kMainWindowLabel);
  for (const std::shared_ptr<shell::Window>& window : app.windows()) {
    // The label test keeps other windows, such as a suggestions popup, from being picked.
    if (browser::is_trusted_browser_label(window->label())) return window->label();
  }
  return std::nullopt;
}

}  // namespace

Result<std::optional<RawLaunchArgs>> parse_launch_args(std::span<const std::string> args) {
  std::optional<std::string> url;
  bool is_private = false;
  for (const std::string& arg : args) {
    if (arg == "--private") {
      is_private = true;
    } else if (!arg.empty() && arg.front() == '-') {
      // Any word with a leading dash counts as an option, so a URL text cannot begin with one.
      return Error("Unknown option: " + arg);
    } else if (url) {
      return Error(std::string(kUsage));
    } else {
      // An empty argument also lands here and counts as the one URL text, because presence is
      // tested and not length.
      url = arg;
    }
  }
  if (url) return std::optional<RawLaunchArgs>(RawLaunchArgs{std::move(*url), is_private});
  // The flag needs a URL: "--private" alone is a usage error, while no arguments at all give the
  // empty optional below.
  if (is_private) return Error(std::string(kUsage));
  return std::optional<RawLaunchArgs>();
}

Result<std::optional<RawLaunchArgs>> parse_process_launch_args(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse_launch_args(args);
}

Result<std::optional<records::LaunchRequest>> parse_launch_request(int argc, char** argv) {
  return normalise(parse_process_launch_args(argc, argv));
}

Result<std::optional<records::LaunchRequest>> parse_forwarded_launch_request(
    std::span<const std::string> args) {
  return normalise(parse_launch_args(args));
}

void on_second_instance(shell::Application& app, std::vector<std::string> args, std::string) {
  // Parsing comes before any window is looked up, so a malformed command line moves no focus.
  Result<std::optional<records::LaunchRequest>> request = parse_forwarded_launch_request(args);
  if (!request) {
    std::fprintf(stderr, "Could not handle zelo arguments: %s\n", request.message().c_str());
    return;
  }
  const std::optional<std::string> target = launch_target_window(app);
  if (!target) return;
  if (std::shared_ptr<shell::Window> window = app.window(*target)) {
    // Showing and focusing are one request here: presenting the window.
    (void)window->focus();
  }
  // Without a URL the second start has only brought the window forward, and no event is sent.
  if (request.value()) {
    (void)app.emit_to(*target, browser::kLaunchRequestEvent,
                      records::serialize_launch_request(request.value()));
  }
}

}  // namespace zelo::app
