/*
 * Binds the navigation command names to the functions that carry them out. The four commands that
 * take only a tab id share one template, while navigate and take_launch_request have handlers of
 * their own.
 */
#include "commands/navigation/navigation_commands.h"
#include "commands/navigation/take_launch_request.h"
#include "records/launch_request_json.h"

namespace zelo::commands {
namespace {

using dispatch::Arguments;
using dispatch::CommandContext;
using dispatch::CommandReply;
using dispatch::null_reply;
using dispatch::Text;

// A command whose only argument is the tab it acts on.
template <auto Body>
void add_tab_command(dispatch::CommandTable& table, std::string_view name) {
  table.add(name, Arguments{Text{"tabId"}}, [](CommandContext& c, const std::string& tab_id) -> CommandReply {
    // The caller's label goes along with the tab id because the functions test both the caller and
    // whether the tab is in its window.
    return null_reply(Body(c.app, c.state, c.caller_label, tab_id));
  });
}

}  // namespace

void register_navigation_commands(dispatch::CommandTable& table) {
  table.add("take_launch_request", Arguments{}, [](CommandContext& context) -> CommandReply {
    auto request = take_launch_request(context.caller_label, context.state);
    // Only a refused caller or an unavailable lock ends here; having no request left is a normal,
    // serialized answer.
    if (!request) return request.error();
    return records::serialize_launch_request(*request);
  });
  add_tab_command<go_back>(table, "go_back");
  add_tab_command<go_forward>(table, "go_forward");
  add_tab_command<reload>(table, "reload");
  add_tab_command<stop_loading>(table, "stop_loading");
  // The arguments are handed to the handler in the order declared, so tabId and url must keep
  // matching its two string parameters.
  table.add("navigate", Arguments{Text{"tabId"}, Text{"url"}},
            [](CommandContext& c, const std::string& tab_id, const std::string& url) -> CommandReply {
              return null_reply(navigate(c.app, c.state, c.caller_label, tab_id, url));
            });
}

}  // namespace zelo::commands
