/*
 * Connects the history, bookmark and browsing-data commands to the functions that carry them out.
 * The handlers answer at once: they read the arguments, call the function with the caller's label
 * and the state, and turn its result into a reply. Lists go through the two helpers below and
 * results without a value through null_reply, so an error from the function becomes the command's
 * error in each case.
 */
#include "commands/storage_commands.h"

#include "commands/bookmark_commands.h"
#include "commands/history_commands.h"
#include "records/bookmark_json.h"
#include "records/history_json.h"

namespace zelo::commands {
namespace {

using dispatch::CommandContext;
using dispatch::CommandReply;
using dispatch::null_reply;
using json::CommandArguments;

// Takes the result by value so that its error can be moved out. An empty list is no special case:
// it is serialized like any other.
CommandReply history_reply(Result<std::vector<records::HistoryEntry>> entries) {
  if (!entries) return std::move(entries).error();
  return records::serialize_history_entries(*entries);
}

// Serves both loading and importing, so the UI gets the same JSON form of the tree from either
// command.
CommandReply bookmarks_reply(Result<std::vector<records::BookmarkNode>> nodes) {
  if (!nodes) return std::move(nodes).error();
  return records::serialize_bookmark_nodes(*nodes);
}

}  // namespace

void register_storage_commands(dispatch::CommandTable& table) {
  table.add("get_history", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    return history_reply(get_history(context.caller_label, context.state));
  });
  table.add("search_history", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto query = args.text("query");
    // Only an argument that cannot be read stops here; an empty query is passed on to
    // search_history.
    if (!query) return query.error();
    return history_reply(search_history(context.caller_label, context.state, *query));
  });
  table.add("clear_history", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    return null_reply(clear_history(context.app, context.caller_label, context.state));
  });
  table.add("clear_browsing_data", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    return null_reply(clear_browsing_data(context.app, context.caller_label, context.state));
  });
  table.add("load_bookmarks", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    // The UI sends along the bookmarks it holds under this argument, and load_bookmarks gets them
    // together with the state.
    auto legacy = args.read<std::vector<records::BookmarkNode>>("legacyBookmarks",
                                                                records::read_bookmark_nodes_value);
    if (!legacy) return legacy.error();
    return bookmarks_reply(load_bookmarks(context.app, context.caller_label, context.state, *legacy));
  });
  table.add("save_bookmarks", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto bookmarks =
        args.read<std::vector<records::BookmarkNode>>("bookmarks", records::read_bookmark_nodes_value);
    // The whole list must parse before save_bookmarks is called, so a malformed tree never
    // replaces stored bookmarks.
    if (!bookmarks) return bookmarks.error();
    return null_reply(save_bookmarks(context.app, context.caller_label, context.state, *bookmarks));
  });
  table.add("export_bookmarks_html", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto path = args.text("path");
    if (!path) return path.error();
    return null_reply(export_bookmarks_html(context.caller_label, context.state, *path));
  });
  table.add("import_bookmarks_html", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto path = args.text("path");
    if (!path) return path.error();
    // Answers with the nodes from the import, unlike the export above, which has only success or
    // failure to report.
    return bookmarks_reply(import_bookmarks_html(context.app, context.caller_label, context.state, *path));
  });
}

}  // namespace zelo::commands
