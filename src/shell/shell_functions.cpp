/*
 * Serves the four shell functions a page can call: window title, open dialog, save dialog and
 * pop-up menu. A call is matched by name, its JSON payload is parsed, the calling window is found,
 * and only then are the function's own arguments read and checked. Failures found on the way
 * reject the reply at once. The title is answered before the function returns, while dialogs and
 * menus answer later from a callback that keeps its own copy of the reply.
 */
#include "shell/shell_functions.h"

#include <cmath>
#include <utility>

#include "json/arguments.h"
#include "json/value.h"
#include "json/writer.h"

namespace zelo::shell {

namespace {

std::string json_text(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

// The calling webview's window.
std::shared_ptr<Window> calling_window(Application& app, const CommandCall& call) {
  // The window comes from the webview's label, which the shell supplies, so page arguments cannot
  // name another window. The result is null when the webview is no longer found.
  auto webview = app.webview(call.webview_label);
  return webview ? app.window(webview->window_label()) : nullptr;
}

Result<FileDialogOptions> read_dialog_options(const json::CommandArguments& args, bool open) {
  FileDialogOptions options;
  auto title = args.optional_text("title");
  if (!title) return title.error();
  options.title = title->value_or("");
  auto default_path = args.optional_text("defaultPath");
  if (!default_path) return default_path.error();
  options.default_path = default_path->value_or("");
  auto filters = args.optional("filters");
  if (!filters) return filters.error();
  // An absent list leaves the filters empty. One malformed filter or extension fails the whole
  // call instead of being skipped.
  if (*filters != nullptr) {
    if (!(*filters)->is_array()) return args.invalid("filters", "expected a list of file filters");
    for (const auto& filter : (*filters)->as_array()) {
      const json::Value* name = filter.find("name");
      const json::Value* extensions = filter.find("extensions");
      if (name == nullptr || !name->is_string() || extensions == nullptr || !extensions->is_array()) {
        return args.invalid("filters", "expected a list of file filters");
      }
      FileFilter read{name->as_string(), {}};
      for (const auto& extension : extensions->as_array()) {
        if (!extension.is_string()) return args.invalid("filters", "expected a list of file filters");
        read.extensions.push_back(extension.as_string());
      }
      options.filters.push_back(std::move(read));
    }
  }
  // These two flags are read for the open dialog only. For a save they stay false, and a value of
  // the wrong type there goes unnoticed.
  if (open) {
    auto multiple = args.optional_flag("multiple");
    if (!multiple) return multiple.error();
    options.multiple = multiple->value_or(false);
    auto directory = args.optional_flag("directory");
    if (!directory) return directory.error();
    options.directory = directory->value_or(false);
  }
  return options;
}

Result<std::vector<PopupMenuItem>> read_popup_items(const json::CommandArguments& args) {
  auto items = args.required("items");
  if (!items) return items.error();
  if (!(*items)->is_array()) return args.invalid("items", "expected a list of menu items");
  std::vector<PopupMenuItem> read;
  for (const auto& item : (*items)->as_array()) {
    const json::Value* id = item.find("id");
    const json::Value* label = item.find("label");
    const json::Value* enabled = item.find("enabled");
    // The id must be a string, possibly empty for a separator. A missing label becomes empty text,
    // but a null one is refused; a missing or null "enabled" means true.
    if (id == nullptr || !id->is_string() || (label != nullptr && !label->is_string()) ||
        (enabled != nullptr && !enabled->is_null() && !enabled->is_bool())) {
      return args.invalid("items", "expected a list of menu items");
    }
    read.push_back({id->as_string(), label ? label->as_string() : std::string(),
                    enabled == nullptr || enabled->is_null() || enabled->as_bool()});
  }
  return read;
}

void answer(const CommandCall& call, Result<std::string> reply) {
  if (reply) {
    call.reply.resolve(std::move(reply).value());
  } else {
    call.reply.reject(std::move(reply).error().message);
  }
}

}  // namespace

// True means the call was taken over, even if it was rejected. False means the name is not a shell
// function and the reply is untouched, so the caller must still answer it.
bool serve_shell_function(Application& app, CommandCall& call) {
  const bool set_title = call.name == kShellSetTitle;
  const bool open_dialog = call.name == kShellOpenDialog;
  const bool save_dialog = call.name == kShellSaveDialog;
  const bool popup = call.name == kShellPopupMenu;
  if (!set_title && !open_dialog && !save_dialog && !popup) return false;

  std::optional<json::Value> payload;
  if (call.payload_kind == PayloadKind::kJson) {
    auto parsed = json::parse_value(call.payload);
    if (!parsed) {
      call.reply.reject(parsed.message());
      return true;
    }
    payload = std::move(parsed).value();
  }
  const auto args = payload ? json::CommandArguments(call.name, *payload)
                            : json::CommandArguments::bytes_payload(call.name);
  auto window = calling_window(app, call);
  if (!window) {
    call.reply.reject("Browser window is unavailable");
    return true;
  }

  if (set_title) {
    auto title = args.text("title");
    if (!title) {
      answer(call, title.error());
    } else {
      auto done = window->set_title(*title);
      // Setting a title yields no value, so success is sent as the JSON text null.
      answer(call, done ? Result<std::string>(std::string("null")) : Result<std::string>(done.error()));
    }
    return true;
  }

  if (open_dialog || save_dialog) {
    auto options = read_dialog_options(args, open_dialog);
    if (!options) {
      answer(call, options.error());
      return true;
    }
    const bool multiple = open_dialog && options->multiple;
    // This copy keeps the reply channel open after the call itself is gone. If the callback is
    // destroyed without running and no other copy remains, the page gets a rejection.
    auto reply = call.reply;
    auto on_choice = [reply, multiple](std::optional<std::vector<std::string>> paths) {
      // An empty list counts as a cancelled dialog. Otherwise the shape follows the request, not
      // the number of paths: one chosen file /a gives ["/a"] with multiple set and "/a" without.
      if (!paths || paths->empty()) {
        reply.resolve("null");
        return;
      }
      if (!multiple) {
        reply.resolve(json_text(paths->front()));
        return;
      }
      std::string list;
      json::Writer out(list);
      out.begin_array();
      for (const auto& path : *paths) out.string(path);
      out.end_array();
      reply.resolve(std::move(list));
    };
    if (open_dialog) {
      app.open_file_dialog(window->label(), std::move(*options), std::move(on_choice));
    } else {
      app.save_file_dialog(window->label(), std::move(*options), std::move(on_choice));
    }
    return true;
  }

  // Only the pop-up menu is left here. Items, x and y are read in that order, and the first bad
  // one rejects the call before a menu appears.
  auto items = read_popup_items(args);
  if (!items) {
    answer(call, items.error());
    return true;
  }
  auto x = args.number("x");
  if (!x) {
    answer(call, x.error());
    return true;
  }
  auto y = args.number("y");
  if (!y) {
    answer(call, y.error());
    return true;
  }
  auto reply = call.reply;
  window->popup_menu(std::move(*items), *x, *y, [reply](std::optional<std::string> id) {
    // A dismissed menu resolves with null; it is not an error.
    reply.resolve(id ? json_text(*id) : std::string("null"));
  });
  return true;
}

}  // namespace zelo::shell
