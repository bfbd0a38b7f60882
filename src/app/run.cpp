#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/launch_request.h"
#include "app/menu_events.h"
#include "app/setup.h"
#include "app/window_events.h"
#include "browser_state/browser_state.h"
#include "browser_state/tabs/list/labels.h"
#include "commands/all_commands.h"
#include "config/app_context.h"
#include "dispatch/dispatcher.h"
#include "menu/tab_position_menu_state.h"
#include "session/coalesced_save.h"
#include "shell_gtk/gtk_shell.h"

namespace zelo::app {
namespace {

[[noreturn]] void stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(101);
}

// Builds the application context on a thread with an 8 MiB stack.
config::ApplicationContext build_context_on_thread(const config::EmbeddedAssets& assets) {
  struct Job {
    const config::EmbeddedAssets* assets;
    std::optional<config::ApplicationContext> context;
    std::string failure;
  } job{&assets, std::nullopt, {}};

  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024) != 0 ||
      pthread_create(
          &thread, &attributes,
          +[](void* data) -> void* {
            auto* job = static_cast<Job*>(data);
            try {
              job->context = config::app_context_thread_main(*job->assets);
            } catch (const std::exception& error) {
              job->failure = error.what();
            } catch (...) {
              job->failure = "unknown failure";
            }
            return nullptr;
          },
          &job) != 0) {
    stop("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  if (!job.context) stop("failed to create the generated application context: " + job.failure);
  return std::move(*job.context);
}

}  // namespace

void run(int argc, char** argv, const config::EmbeddedAssetTable& ui_assets) {
  // 1. The command line, held whole for the set-up hook.
  LaunchOutcome launch = parse_launch_request(argc, argv);

  // 2-4. The application on the shell, with its native dialogs and the
  // single-instance service.
  shell::gtk::GtkShell shell;
  shell.set_second_instance_handler([&shell](std::vector<std::string> args, std::string cwd) {
    on_second_instance(shell, std::move(args), std::move(cwd));
  });

  // 5-6. The managed state.
  menu::TabPositionMenuState tab_positions;
  browser::BrowserState state = browser::BrowserState::create();

  // 7. The set-up hook owns the launch outcome.
  auto setup_hook = [&shell, state, launch = std::move(launch)]() mutable {
    return setup_application(shell, state, std::move(launch));
  };

  // 8. The command handler; it checks calls against the capability table of
  // the context, which is built below before anything can call.
  auto handler = std::make_shared<shell::IpcHandler>();
  shell.set_ipc_handler([handler](shell::CommandCall call) { (*handler)(std::move(call)); });

  // 9. Window events of every window; further browser windows are forgotten
  // when they are destroyed ("main" keeps its tabs for the next start).
  shell.add_window_listener([&shell, tab_positions, state](const shell::WindowEvent& event) {
    on_window_event(shell, tab_positions, event);
    if (event.label.starts_with(browser::kBrowserWindowLabelPrefix) &&
        browser::is_trusted_browser_label(event.label)) {
      on_browser_window_destroyed(shell, state, event.label, event);
    }
  });

  // 10. Menu choices of every window.
  shell.add_menu_listener([&shell, state, tab_positions](const std::string& item_id) {
    on_menu_event(shell, state, tab_positions, item_id);
  });

  // 11. The generated application context.
  const config::ApplicationContext context =
      build_context_on_thread(config::EmbeddedAssets(ui_assets));
  auto dispatcher = std::make_shared<dispatch::Dispatcher>(
      shell, state, tab_positions,
      std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
  *handler = dispatch::make_ipc_handler(shell, context.capabilities, dispatcher);

  // 12. The event loop.
  Result<int> ran = shell.run(context, argc, argv, std::move(setup_hook));
  // What pages asked to have written just before the last window closed.
  session::flush_page_writes(state);
  if (!ran) {
    if (shell.setup_failed()) {
      stop("Failed to setup app: " + ran.message());
    }
    stop("error while running browser: " + ran.message());
  }
  // GApplication reports a failed registration on the session bus itself and
  // answers a non-zero status.
  if (ran.value() != 0) {
    stop("error while running browser: the application could not be registered");
  }
}

}  // namespace zelo::app
