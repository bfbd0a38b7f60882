/*
 * Delivers one event to each open browser window. Both public functions share one walk over the
 * windows, which passes over labels that are not a browser window's, and one sender, which uses
 * latest-only delivery for state events. They differ in whether the payload is the same text for
 * all or built for each label.
 */
#include "browser_state/events/emit.h"

#include "browser_state/events/event_names.h"
#include "browser_state/tabs/list/labels.h"

namespace zelo::browser {
namespace {

void emit(shell::Application& app, std::string_view label, std::string_view event, std::string payload) {
  if (is_state_event(event)) {
    (void)app.emit_latest_to(label, event, std::move(payload));
  } else {
    (void)app.emit_to(label, event, std::move(payload));
  }
}

template <class Visit>
void for_each_browser_window(shell::Application& app, const Visit& visit) {
  for (const auto& window : app.windows()) {
    const std::string& label = window->label();
    if (is_trusted_browser_label(label)) visit(label);
  }
}

}  // namespace

void emit_to_browser_windows(shell::Application& app, std::string_view event,
                             const std::string& payload) {
  // The sender takes its payload by value, so each window gets its own copy.
  for_each_browser_window(app, [&](const std::string& label) { emit(app, label, event, payload); });
}

void emit_to_browser_windows(shell::Application& app, std::string_view event,
                             const std::function<std::string(std::string_view label)>& payload_for) {
  for_each_browser_window(app, [&](const std::string& label) {
    emit(app, label, event, payload_for(label));
  });
}

}  // namespace zelo::browser
