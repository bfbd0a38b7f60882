// Start-up with a saved session of 1, 5 and 50 tabs on local pages: the real
// `zelo` program against a bare GTK 4 + WebKitGTK program (bare_webviews.cpp)
// opening the same number of webviews on the same pages, once with every page
// started at once and once with the shown page first and the others once it
// has loaded (the browser's own order). Each start is timed
// from the start of the program to two points, read from the programs'
// standard output (zelo's zelo-shell debug log):
// - ready, what a person waits for: zelo's UI page has its first answer to
//   get_browser_state and the page of the active (first) tab has loaded; the
//   bare program's shown (first) page has loaded;
// - all loaded: zelo's UI is ready and every tab's page has loaded; every
//   page of the bare program has loaded.
// Both points cover the same pages on both sides; zelo's UI comes on top.
// The three programs take turns in the same run, each going first in turn,
// after one start of each that is not measured (it makes the data folder and
// fills the caches). Needs a display and a session bus:
//   xvfb-run -a dbus-run-session build/bench/startup/zelo_startup_bench
//
// Counters (the benchmark's own time is zelo's time to ready):
//   x_bare_ready              zelo's time to ready / the shown-first bare program's
//   x_bare_all_loaded         zelo's time to all loaded / the all-at-once bare program's
//   x_shown_first_all_loaded  zelo's time to all loaded / the shown-first bare program's
//   x_at_once_ready           zelo's time to ready / the all-at-once bare program's
//   zelo_ready_ms, zelo_all_loaded_ms, and the same of both bare programs:
//   at_once_ready_ms, at_once_all_loaded_ms, shown_first_ready_ms, shown_first_all_loaded_ms

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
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
constexpr std::string_view kTabLoaded = "load of page-";  // "load of page-<tab id> finished"
constexpr std::string_view kActiveTabLoaded = "load of page-tab-1 finished";
constexpr std::string_view kBareShownLoaded = "shown loaded";
constexpr std::string_view kBareLoaded = "loaded ";
constexpr std::chrono::seconds kStartLimit{180};

// The two points of one start, from the start of the program.
struct StartTimes {
  Clock::duration ready{};
  Clock::duration all_loaded{};
};

// Reads one program's output lines and notes when each point was reached.
class Points {
 public:
  virtual ~Points() = default;
  // True once both points are reached.
  bool see(std::string_view line, Clock::duration since_start) {
    note(line);
    if (!times_.ready.count() && ready()) times_.ready = since_start;
    if (!times_.all_loaded.count() && all_loaded()) times_.all_loaded = since_start;
    return times_.ready.count() && times_.all_loaded.count();
  }
  const StartTimes& times() const { return times_; }

 private:
  virtual void note(std::string_view line) = 0;
  virtual bool ready() const = 0;
  virtual bool all_loaded() const = 0;

  StartTimes times_;
};

class ZeloPoints final : public Points {
 public:
  explicit ZeloPoints(int tabs) : tabs_(tabs) {}

 private:
  void note(std::string_view line) override {
    if (line.find(kUiReady) != std::string_view::npos) ui_ready_ = true;
    if (line.find(kActiveTabLoaded) != std::string_view::npos) active_loaded_ = true;
    if (const auto at = line.find(kTabLoaded); at != std::string_view::npos && line.ends_with(" finished")) {
      loaded_.emplace(line.substr(at));
    }
  }
  bool ready() const override { return ui_ready_ && active_loaded_; }
  bool all_loaded() const override { return ui_ready_ && static_cast<int>(loaded_.size()) == tabs_; }

  int tabs_;
  bool ui_ready_ = false;
  bool active_loaded_ = false;
  std::set<std::string, std::less<>> loaded_;
};

class BarePoints final : public Points {
 public:
  explicit BarePoints(int tabs) : all_(std::string(kBareLoaded) + std::to_string(tabs)) {}

 private:
  void note(std::string_view line) override {
    if (line == kBareShownLoaded) shown_loaded_ = true;
    if (line == all_) all_loaded_ = true;
  }
  bool ready() const override { return shown_loaded_; }
  bool all_loaded() const override { return all_loaded_; }

  std::string all_;
  bool shown_loaded_ = false;
  bool all_loaded_ = false;
};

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

// How the bare program starts its pages: all at once, or the shown page
// first and the others together once it has loaded.
enum class BareOrder { kAtOnce, kShownFirst };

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

  Result<StartTimes> start_zelo(int tabs) {
    records::PersistedSession session;
    for (const std::string& url : urls(tabs)) {
      const std::string id = "tab-" + std::to_string(session.tabs.size() + 1);
      session.tabs.push_back({id, url, "Saved " + id, 1.0});
    }
    session.active_tab_id = session.tabs.front().id;
    std::ofstream(data_folder_ / "session.json") << records::write_persisted_session_json(session);
    std::vector<std::string> environment = base_environment();
    environment.push_back("G_MESSAGES_DEBUG=zelo-shell");
    ZeloPoints points(tabs);
    return time_to({ZELO_PROGRAM}, environment, points);
  }

  Result<StartTimes> start_bare(int tabs, BareOrder order) {
    std::vector<std::string> argv{BARE_WEBVIEWS_PROGRAM};
    if (order == BareOrder::kShownFirst) argv.emplace_back("--shown-first");
    argv.push_back(std::to_string(window_width_));
    argv.push_back(std::to_string(window_height_));
    for (const std::string& url : urls(tabs)) argv.push_back(url);
    BarePoints points(tabs);
    return time_to(argv, base_environment(), points);
  }

  // The first start of each program is not measured.
  Result<void> warm_up() {
    if (warmed_) return {};
    warmed_ = true;
    if (auto zelo = start_zelo(1); !zelo) return zelo.error();
    for (BareOrder order : {BareOrder::kAtOnce, BareOrder::kShownFirst}) {
      if (auto bare = start_bare(1, order); !bare) return bare.error();
    }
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

  // From the start of the program to each point, as its standard output
  // (where GLib writes debug messages) tells; the program is ended
  // afterwards, outside the time.
  static Result<StartTimes> time_to(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment, Points& points) {
    const auto start = Clock::now();
    auto child = ChildProcess::start(argv, environment);
    if (!child) return child.error();
    const bool seen = child->read_lines(
        [&](std::string_view line) { return points.see(line, Clock::now() - start); }, kStartLimit);
    child->stop();
    if (!seen) return Error(argv.front() + " never reached both points of its start");
    return points.times();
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
  // Zelo's starts, then the all-at-once and the shown-first bare program's.
  std::array<StartTimes, 3> totals{};
  const std::array<std::function<Result<StartTimes>()>, 3> starts{
      [&] { return bench.start_zelo(tabs); },
      [&] { return bench.start_bare(tabs, BareOrder::kAtOnce); },
      [&] { return bench.start_bare(tabs, BareOrder::kShownFirst); },
  };
  for (auto _ : run) {
    std::array<StartTimes, 3> times{};
    const int first = turns++ % 3;
    for (int k = 0; k < 3; ++k) {
      const int which = (first + k) % 3;
      auto started = starts[which]();
      if (!started) {
        run.SkipWithError(started.message().c_str());
        return;
      }
      times[which] = *started;
    }
    run.SetIterationTime(std::chrono::duration<double>(times[0].ready).count());
    for (int which = 0; which < 3; ++which) {
      totals[which].ready += times[which].ready;
      totals[which].all_loaded += times[which].all_loaded;
    }
  }
  const double iterations = static_cast<double>(run.iterations());
  auto mean_ms = [iterations](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / iterations;
  };
  auto ratio = [](Clock::duration zelo, Clock::duration bare) { return std::chrono::duration<double>(zelo) / bare; };
  const StartTimes& zelo = totals[0];
  const StartTimes& at_once = totals[1];
  const StartTimes& shown_first = totals[2];
  run.counters["x_bare_ready"] = ratio(zelo.ready, shown_first.ready);
  run.counters["x_bare_all_loaded"] = ratio(zelo.all_loaded, at_once.all_loaded);
  run.counters["x_shown_first_all_loaded"] = ratio(zelo.all_loaded, shown_first.all_loaded);
  run.counters["x_at_once_ready"] = ratio(zelo.ready, at_once.ready);
  run.counters["zelo_ready_ms"] = mean_ms(zelo.ready);
  run.counters["zelo_all_loaded_ms"] = mean_ms(zelo.all_loaded);
  run.counters["at_once_ready_ms"] = mean_ms(at_once.ready);
  run.counters["at_once_all_loaded_ms"] = mean_ms(at_once.all_loaded);
  run.counters["shown_first_ready_ms"] = mean_ms(shown_first.ready);
  run.counters["shown_first_all_loaded_ms"] = mean_ms(shown_first.all_loaded);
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
