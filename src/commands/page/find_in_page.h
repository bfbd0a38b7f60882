#pragma once

// Find in page: counts the matches of a query in the visible text of a
// website tab and selects the next one (the previous one when searching
// backwards); the count is the answer, the selection stays in the page.
//
// The find script runs in the shell's isolated world, so a page that
// replaces `window.find`, `String.prototype.toLocaleLowerCase` or anything
// else the script calls cannot change the count. The answer comes back
// through the script-result channel without a waiting thread: a page whose
// script never completes leaves only its own call unanswered.

#include <cstdint>
#include <functional>
#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::commands {

// Hands `done` the number of matches once: at once for a refused caller or
// tab, otherwise on a worker of the task run time. The caller must be the
// trusted browser UI and the tab one of its window's tabs. A script that
// fails in the page, or a result that is not a whole non-negative JSON
// number, is answered with its error text.
void find_in_page(shell::Application& app, const std::string& caller, const browser::BrowserState& state,
                  const std::string& tab_id, const std::string& query, bool backwards,
                  std::function<void(Result<std::uint64_t>)> done);

// Reads the find script's result text: a JSON number that is a whole number
// from 0 to 2^64 - 1, with nothing but JSON blanks around it.
Result<std::uint64_t> read_match_count(const std::string& result_text);

}  // namespace zelo::commands
