/*
 * Runs a find script in one tab and turns the text it answers with into a match count. The tab is
 * resolved for the caller first, and a refusal goes straight to `done`. Otherwise the script's
 * answer arrives in a callback, which passes an error on or has the text read as a number.
 */
#include "commands/page/find_in_page.h"

#include <utility>

#include "browser_state/scripts/script_result.h"
#include "browser/tabs/scripts/tab_scripts.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "json/text_reader.h"

namespace zelo::commands {

Result<std::uint64_t> read_match_count(const std::string& result_text) {
  json::TextReader reader(result_text);
  std::uint64_t count = 0;
  // `finish` is asked only after a number was read, so text such as `12 x` reads 12 and is still
  // refused.
  if (!reader.read_u64(count) || !reader.finish()) return reader.error();
  return count;
}

void find_in_page(shell::Application& app, const std::string& caller, const browser::BrowserState& state,
                  const std::string& tab_id, const std::string& query, bool backwards,
                  std::function<void(Result<std::uint64_t>)> done) {
  auto webview =
      browser::ensure_ui_tab(app, state, caller, tab_id, "Find is only available to the trusted browser UI");
  if (!webview) {
    done(webview.error());
    return;
  }
  browser::request_script_result(
      app, *webview, browser::find_in_page_script(query, backwards), shell::ScriptWorld::kIsolated,
      browser::ResultWait::kUntilAnswered, [done = std::move(done)](Result<std::string> answer) {
        if (!answer) return done(std::move(answer).error());
        done(read_match_count(*answer));
      });
}

}  // namespace zelo::commands
