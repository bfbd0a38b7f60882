/*
 * Registers the four content-filtering commands in the dispatch table. Each handler reads whatever
 * arguments it needs, passes the caller's label to a filtering function and hands the resulting
 * settings view to view_reply, which turns it into JSON or an error reply. No handler tests the
 * caller itself; the label is passed on with the call.
 */
#include "commands/filtering_commands.h"

#include "commands/filtering/filtering_commands.h"
#include "commands/filtering/settings_store.h"
#include "records/filter_settings_json.h"

namespace zelo::commands {
namespace {

using dispatch::CommandContext;
using dispatch::CommandReply;
using json::CommandArguments;

CommandReply view_reply(Result<records::FilterSettingsView> view) {
  if (!view) return std::move(view).error();
  return records::write_filter_settings_view_json(std::move(view).value());
}

}  // namespace

void register_filtering_commands(dispatch::CommandTable& table) {
  table.add("get_filter_settings", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    // The settings pointer is dereferenced untested, so the state must hold settings before this
    // command can run.
    return view_reply(filtering::get_filter_settings(context.caller_label, *context.state.filter_settings));
  });
  table.add("set_filtering_enabled", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto enabled = args.flag("enabled");
    // A bad flag ends the command here, before the settings or their file path are touched.
    if (!enabled) return enabled.error();
    return view_reply(filtering::set_filtering_enabled(context.caller_label, *enabled,
                                                       *context.state.filter_settings,
                                                       *context.state.filter_settings_path));
  });
  table.add("set_filter_site_exception",
            [](CommandContext& context, const CommandArguments& args) -> CommandReply {
              // Both arguments are required although this platform uses neither.
              auto domain = args.text("domain");
              // With both arguments missing the answer is the error for domain, because it is read
              // first.
              if (!domain) return domain.error();
              auto enabled = args.flag("enabled");
              if (!enabled) return enabled.error();
              return view_reply(filtering::set_filter_site_exception(context.caller_label));
            });
  table.add("update_filter_list", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    return view_reply(filtering::update_filter_list(context.caller_label));
  });
}

}  // namespace zelo::commands
