/*
 * Implements the download list and popover commands and connects them, along with revealing a
 * file, to the command table. The argument lists given to the table match the handlers' parameters
 * in order, so the handlers get typed values and do no parsing. Listing and the popover answer on
 * return; revealing answers through a callback that carries the result.
 */
#include "commands/downloads/downloads_commands.h"

#include <cmath>

#include "browser_state/tabs/list/labels.h"
#include "commands/downloads/reveal_download.h"
#include "records/download_json.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

namespace {

constexpr std::string_view kDownloadsOnlyForUi = "Downloads are only available to the trusted browser UI";

}  // namespace

Result<std::vector<records::DownloadRecord>> get_downloads(const std::string& caller,
                                                           const browser::BrowserState& state) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kDownloadsOnlyForUi));
  auto held = state.downloads->lock();
  if (!held) return Error(std::string(browser::kDownloadsUnavailable));
  // The list is copied into the result while the lock is held; the handler can then serialize it
  // without the lock.
  return **held;
}

Error control_downloads_popover(const std::string& caller, const std::string& action,
                                const records::SecurityPopoverAnchor& anchor) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kDownloadsOnlyForUi));
  const bool known_action =
      action == "toggle" || action == "update" || action == "close" || action == "show";
  // Infinity would pass the tests for a size above zero, so finiteness is tested apart, and for
  // the position as well.
  const bool finite = std::isfinite(anchor.x) && std::isfinite(anchor.y) &&
                      std::isfinite(anchor.width) && std::isfinite(anchor.height);
  if (!known_action || !finite || !(anchor.width > 0) || !(anchor.height > 0)) {
    return Error("Invalid downloads popover request");
  }
  return Error("Native downloads popovers are available on macOS only");
}

void register_downloads_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Record;
  using dispatch::Text;

  table.add("get_downloads", Arguments{}, [](CommandContext& context) -> CommandReply {
    auto downloads = get_downloads(context.caller_label, context.state);
    if (!downloads) return downloads.error();
    return records::serialize_download_records(*downloads);
  });
  table.add("control_downloads_popover",
            Arguments{Text{"action"}, Record{"anchor", records::read_security_popover_anchor_value}},
            [](CommandContext& context, const std::string& action,
               const records::SecurityPopoverAnchor& anchor) -> CommandReply {
              return control_downloads_popover(context.caller_label, action, anchor);
            });
  table.add("reveal_download", Arguments{Text{"downloadId"}},
            [](CommandContext& context, const std::string& download_id) -> CommandReply {
              // The answer handle is taken before the call because refusals in `reveal_download`
              // run the callback at once, before this handler returns. The callback holds its own
              // copy, as it may also run after the handler has ended.
              CommandContext::Answer answer = context.answer_later();
              reveal_download(context.app, context.caller_label, context.state, download_id,
                              [answer](Result<void> shown) { answer(dispatch::null_reply(std::move(shown))); });
              return std::string(dispatch::kNullReply);
            });
}

}  // namespace zelo::commands
