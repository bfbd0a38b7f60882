#include "app/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "config/app_context.h"
#include "shell/gtk/gtk_shell.h"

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

void run(int argc, char** argv) {
  shell::gtk::GtkShell shell;
  const config::ApplicationContext context =
      build_context_on_thread(config::EmbeddedAssets(config::embedded_asset_table()));
  Result<int> ran = shell.run(context, argc, argv, [] { return Result<void>(); });
  if (!ran) stop("error while running browser: " + ran.message());
}

}  // namespace zelo::app
