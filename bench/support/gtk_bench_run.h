#pragma once

// What a benchmark inside the real GTK shell needs around its work: a
// display, a temporary data and cache folder of its own, the application's
// context under an identifier of its own on the session bus (so a running
// browser is not asked instead), and one run of the shell with the work as
// its set-up step. The shell runs once per process.

#include <benchmark/benchmark.h>
#include <glib.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/result.h"
#include "config/app_context.h"
#include "config/embedded_assets.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::bench {

class GtkBenchRun {
 public:
  // Skips `run` with the reason when there is no display or no temporary
  // folder; `ready()` tells.
  GtkBenchRun(benchmark::State& run, std::string identifier)
      : run_(run), context_(config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()))) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      run_.SkipWithError("no display (run under xvfb-run -a dbus-run-session)");
      return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "zelo-gtk-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
      run_.SkipWithError("no temporary folder");
      return;
    }
    data_folder_ = folder;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    context_.identifier = std::move(identifier);
  }
  ~GtkBenchRun() {
    std::error_code ignored;
    if (!data_folder_.empty()) std::filesystem::remove_all(data_folder_, ignored);
  }
  GtkBenchRun(const GtkBenchRun&) = delete;
  GtkBenchRun& operator=(const GtkBenchRun&) = delete;

  bool ready() const { return !data_folder_.empty(); }
  const config::ApplicationContext& context() const { return context_; }

  // Runs `shell` with `work` as its set-up step; `work` ends the run by
  // closing the window "main". A failure of `work` or of the shell skips the
  // benchmark with its message.
  void run(shell::gtk::GtkShell& shell, const std::function<Result<void>()>& work) {
    char program[] = "zelo_gtk_bench";
    char* argv[] = {program, nullptr};
    Result<int> ran = shell.run(context_, 1, argv, work);
    if (!ran) run_.SkipWithError(ran.message().c_str());
  }

 private:
  benchmark::State& run_;
  config::ApplicationContext context_;
  std::filesystem::path data_folder_;
};

// Iterates the main loop until `webview` has committed a page and stopped
// loading.
inline void wait_until_loaded(const shell::gtk::GtkWebviewImpl& webview) {
  while (webkit_web_view_is_loading(webview.view()) || webview.url().empty()) {
    g_main_context_iteration(nullptr, TRUE);
  }
}

}  // namespace zelo::bench
