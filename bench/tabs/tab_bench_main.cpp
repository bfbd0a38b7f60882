// Runs the tab benchmarks inside one browser on the real GTK shell, set up as
// the program sets itself up, with its UI page answering in the window
// "main". Needs a display and a session bus:
//   xvfb-run -a dbus-run-session build/bench/tabs/zelo_tabs_bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "config/app_context.h"
#include "config/embedded_assets.h"
#include "dispatch/dispatcher.h"
#include "menu/tab_position_menu_state.h"
#include "app/setup.h"
#include "tab_bench_browser.h"
#include "commands/all_commands.h"

namespace zelo::bench {
namespace {

TabBenchBrowser* running = nullptr;

// Every page the benchmarks open: a small document of its own per path,
// running the script of `page_script` for its path.
std::optional<std::string> page(const std::string& path) {
  if (path == "/favicon.ico") {
    return testing_support::LocalHttpServer::response("404 Not Found", "", "");
  }
  std::string body = "<!doctype html><meta charset=utf-8><title>Page " + path + "</title><body><h1>" +
                     path + "</h1>";
  if (const std::string script = bench::page_script(path); !script.empty()) {
    body += "<script>" + script + "</script>";
  }
  for (int i = 0; i < 20; ++i) {
    body += "<p>Paragraph " + std::to_string(i) +
            " of a small local page, long enough to be laid out over a few lines of text.</p>";
  }
  return testing_support::LocalHttpServer::response(
      "200 OK", "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n", body + "</body>");
}

// Waits until the UI page has reported its tab area, so that tabs are placed
// where a person would see them.
bool wait_for_ui(const browser::BrowserState& state) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    {
      auto bounds = state.view_bounds->lock();
      if (bounds && (*bounds)->contains(kWindow)) return true;
    }
    run_main_loop_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

TabBenchBrowser& tab_bench_browser() { return *running; }

}  // namespace zelo::bench

int main(int argc, char** argv) {
  using namespace zelo;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    std::fprintf(stderr, "no display: run under xvfb-run -a dbus-run-session\n");
    return 1;
  }
  char data_dir[] = "/tmp/zelo-tabs-bench-XXXXXX";
  if (mkdtemp(data_dir) == nullptr) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  setenv("XDG_DATA_HOME", data_dir, 1);
  setenv("XDG_CACHE_HOME", data_dir, 1);

  testing_support::LocalHttpServer server(bench::page);
  shell::gtk::GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  // A name of its own on the bus, so a running browser is not asked instead.
  context.identifier = "io.zelobrowser.TabsBench";
  auto dispatcher = std::make_shared<dispatch::Dispatcher>(
      shell, state, menu::TabPositionMenuState{},
      std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
  shell.set_ipc_handler(dispatch::make_ipc_handler(shell, context.capabilities, dispatcher));

  std::string failure;
  char* program[] = {argv[0], nullptr};
  Result<int> ran = shell.run(context, 1, program, [&]() -> Result<void> {
    auto set_up = app::setup_application(shell, state, std::optional<records::LaunchRequest>());
    if (!set_up) return set_up;
    // The benchmarks run once set-up has returned, in the running loop.
    shell.post_to_main([&] {
      if (bench::wait_for_ui(state)) {
        // The bare window has the browser window's size.
        const config::WindowConfig& main_window = context.windows.front();
        bench::BareWindow bare(static_cast<int>(main_window.width), static_cast<int>(main_window.height));
        bench::TabBenchBrowser browser{shell, state, server, bare};
        bench::running = &browser;
        benchmark::RunSpecifiedBenchmarks();
        bench::running = nullptr;
      } else {
        failure = "the UI page never reported its tab area";
      }
      shell.tasks().wait_idle();
      (void)shell.window(bench::kWindow)->close();
    });
    return {};
  });
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(data_dir, ignored);
  if (!ran) failure = ran.message();
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  return 0;
}
