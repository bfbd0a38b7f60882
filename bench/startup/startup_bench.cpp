// Start-up with a saved session of 1, 5 and 50 tabs on local pages: the real
// `zelo` program, from its start to its UI being ready (the UI page's first
// get_browser_state answered, read from the program's zelo-shell debug log),
// against a bare GTK 4 + WebKitGTK program (bare_webviews.cpp) opening the
// same number of webviews on the same pages, to all of them loaded. The two
// take turns in the same run, each going first every other time, after one
// start of each that is not measured (it makes the data folder and fills
// the caches). Needs a display and a session bus:
//   xvfb-run -a dbus-run-session build/bench/startup/zelo_startup_bench
//
// Counters:
//   zelo_to_bare   start-up time of zelo / that of the bare program
//   zelo_ms        start-up time of zelo to its UI ready
//   bare_ms        start-up time of the bare program to its pages loaded

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "config/app_context.h"
#include "config/embedded_assets.h"
#include "local_http_server.h"
#include "records/session_json.h"

extern char** environ;

namespace zelo::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kUiReady = "command get_browser_state of main answered: ok";
constexpr std::string_view kBareLoaded = "loaded ";
constexpr std::chrono::seconds kStartLimit{180};

std::optional<std::string> session_page(const std::string& path) {
  if (path == "/favicon.ico") {
    return testing_support::LocalHttpServer::response("404 Not Found", "", "");
  }
  std::string body = "<!doctype html><meta charset=utf-8><title>Saved " + path + "</title><body><h1>" +
                     path + "</h1>";
  for (int i = 0; i < 20; ++i) {
    body += "<p>Paragraph " + std::to_string(i) + " of a page the session brings back.</p>";
  }
  return testing_support::LocalHttpServer::response(
      "200 OK", "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n", body + "</body>");
}

// What every start shares: the page server and a temporary home with the
// data, cache and configuration folders of both programs.
class StartupBench {
 public:
  StartupBench() : server_(session_page) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelo-startup-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    const config::ApplicationContext context =
        config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
    data_folder_ = root_ / "data" / context.identifier;
    window_width_ = static_cast<int>(context.windows.front().width);
    window_height_ = static_cast<int>(context.windows.front().height);
    std::filesystem::create_directories(data_folder_);
    for (const char* folder : {"cache", "config", "home"}) std::filesystem::create_directories(root_ / folder);
    if (!adopt_orphaned_descendants()) root_.clear();
  }
  ~StartupBench() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

  bool ready() const { return !root_.empty(); }

  Result<Clock::duration> start_zelo(int tabs) {
    records::PersistedSession session;
    for (const std::string& url : urls(tabs)) {
      const std::string id = "tab-" + std::to_string(session.tabs.size() + 1);
      session.tabs.push_back({id, url, "Saved " + id, 1.0});
    }
    session.active_tab_id = session.tabs.front().id;
    std::ofstream(data_folder_ / "session.json") << records::write_persisted_session_json(session);
    std::vector<std::string> environment = base_environment();
    environment.push_back("G_MESSAGES_DEBUG=zelo-shell");
    return time_to({ZELO_PROGRAM}, environment, kUiReady);
  }

  Result<Clock::duration> start_bare(int tabs) {
    std::vector<std::string> argv{BARE_WEBVIEWS_PROGRAM, std::to_string(window_width_),
                                  std::to_string(window_height_)};
    for (const std::string& url : urls(tabs)) argv.push_back(url);
    return time_to(argv, base_environment(), std::string(kBareLoaded) + std::to_string(tabs));
  }

  // The first start of each program is not measured.
  Result<void> warm_up() {
    if (warmed_) return {};
    warmed_ = true;
    if (auto zelo = start_zelo(1); !zelo) return zelo.error();
    if (auto bare = start_bare(1); !bare) return bare.error();
    return {};
  }

 private:
  std::vector<std::string> urls(int tabs) const {
    std::vector<std::string> list;
    for (int i = 1; i <= tabs; ++i) list.push_back(server_.origin() + "/saved/" + std::to_string(i));
    return list;
  }

  // This process's environment with the folders pointed at the temporary home.
  std::vector<std::string> base_environment() const {
    std::vector<std::string> environment;
    for (char** each = environ; *each != nullptr; ++each) {
      const std::string_view entry(*each);
      if (entry.starts_with("XDG_DATA_HOME=") || entry.starts_with("XDG_CACHE_HOME=") ||
          entry.starts_with("XDG_CONFIG_HOME=") || entry.starts_with("HOME=") ||
          entry.starts_with("G_MESSAGES_DEBUG=")) {
        continue;
      }
      environment.emplace_back(entry);
    }
    environment.push_back("XDG_DATA_HOME=" + (root_ / "data").string());
    environment.push_back("XDG_CACHE_HOME=" + (root_ / "cache").string());
    environment.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
    environment.push_back("HOME=" + (root_ / "home").string());
    return environment;
  }

  // From the start of the program to `text` in its standard output (where
  // GLib writes debug messages); the program is ended afterwards, outside
  // the time.
  static Result<Clock::duration> time_to(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& environment,
                                         std::string_view text) {
    const auto start = Clock::now();
    auto child = ChildProcess::start(argv, environment);
    if (!child) return child.error();
    const bool seen = child->wait_for(text, kStartLimit);
    const auto time = Clock::now() - start;
    child->stop();
    if (!seen) return Error(argv.front() + " never printed \"" + std::string(text) + "\"");
    return time;
  }

  testing_support::LocalHttpServer server_;
  std::filesystem::path root_;
  std::filesystem::path data_folder_;
  int window_width_ = 0;
  int window_height_ = 0;
  bool warmed_ = false;
};

void StartupAgainstBareWebviews(benchmark::State& run) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    run.SkipWithError("no display (run under xvfb-run -a dbus-run-session)");
    return;
  }
  static StartupBench bench;
  static int turns = 0;
  if (!bench.ready()) {
    run.SkipWithError("no temporary folder");
    return;
  }
  if (auto warmed = bench.warm_up(); !warmed) {
    run.SkipWithError(warmed.message().c_str());
    return;
  }
  const int tabs = static_cast<int>(run.range(0));
  Clock::duration zelo_time{};
  Clock::duration bare_time{};
  for (auto _ : run) {
    Result<Clock::duration> zelo = Error("not run");
    Result<Clock::duration> bare = Error("not run");
    if (turns++ % 2 == 0) {
      zelo = bench.start_zelo(tabs);
      bare = bench.start_bare(tabs);
    } else {
      bare = bench.start_bare(tabs);
      zelo = bench.start_zelo(tabs);
    }
    if (!zelo || !bare) {
      run.SkipWithError((!zelo ? zelo.message() : bare.message()).c_str());
      return;
    }
    run.SetIterationTime(std::chrono::duration<double>(*zelo).count());
    zelo_time += *zelo;
    bare_time += *bare;
  }
  const double iterations = static_cast<double>(run.iterations());
  run.counters["zelo_to_bare"] = std::chrono::duration<double>(zelo_time) / bare_time;
  run.counters["zelo_ms"] = std::chrono::duration<double, std::milli>(zelo_time).count() / iterations;
  run.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare_time).count() / iterations;
}
BENCHMARK(StartupAgainstBareWebviews)
    ->Arg(1)
    ->Arg(5)
    ->Arg(50)
    ->ArgName("tabs")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
}  // namespace zelo::bench
