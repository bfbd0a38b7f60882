/*
 * Builds the script text that tab webviews run, by joining the compiled-in sources with values
 * known only at run time: the context-menu setting and the search query.
 */
#include "browser/tabs/scripts/tab_scripts.h"

#include "json/writer.h"

namespace zelo::browser {

// The script texts, compiled in from scripts/*.js.
std::string_view find_in_page_function();

std::string context_menu_flag_script(bool enabled) {
  return std::string("window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__ = ") + (enabled ? "true" : "false") +
         ";";
}

std::vector<shell::DocumentStartScript> tab_document_start_scripts(bool context_menu_enabled) {
  std::vector<shell::DocumentStartScript> scripts;
  // The flag comes before the context menu script, so the global is already set when that script
  // runs.
  for (std::string source : {std::string(error_capture_script()), std::string(focus_hook_script()),
                             context_menu_flag_script(context_menu_enabled),
                             std::string(context_menu_script()), std::string(link_hook_script()),
                             std::string(url_sync_script())}) {
    scripts.push_back({.source = std::move(source),
                       .world = shell::ScriptWorld::kPage,
                       .main_frame_only = true});
  }
  return scripts;
}

std::string find_in_page_script(std::string_view query, bool backwards) {
  // Trailing newlines and spaces are trimmed so that the argument list directly follows the
  // function text.
  std::string script(find_in_page_function());
  while (!script.empty() && (script.back() == '\n' || script.back() == ' ')) script.pop_back();
  script += "(";
  // The query say "hi" searched forwards yields the arguments ("say \"hi\"", false); with its
  // quotes escaped.
  json::append_string(script, query);
  script += backwards ? ", true);" : ", false);";
  return script;
}

}  // namespace zelo::browser
