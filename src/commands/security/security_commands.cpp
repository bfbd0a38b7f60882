/*
 * Registers the page-security query, which answers later through a callback, and the two popover
 * commands, which share one handler and one argument list. The popover handler ignores the anchor
 * and info it is given, since its reply depends on the caller's label alone.
 */
#include "commands/security/security_commands.h"

#include "browser_state/tabs/list/labels.h"
#include "commands/security/page_security_info.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

// Both paths give an error. The label is tested first, so a caller that is not the browser UI
// learns nothing about the platform.
Error page_security_popover(const std::string& caller) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Security popovers are only available to the trusted browser UI");
  }
  return Error("Native security popovers are currently available on macOS only");
}

void register_security_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Record;
  using dispatch::Text;

  table.add("get_page_security_info", Arguments{Text{"tabId"}},
            [](CommandContext& context, const std::string& tab_id) -> CommandReply {
              // Obtained before the call starts, since a refusal reaches the callback before
              // get_page_security_info returns.
              CommandContext::Answer answer = context.answer_later();
              get_page_security_info(context.app, context.caller_label, context.state, tab_id,
                                     [answer](Result<records::PageSecurityInfo> info) {
                                       if (!info) return answer(std::move(info).error());
                                       answer(records::write_page_security_info_json(std::move(*info)));
                                     });
              return std::string(dispatch::kNullReply);
            });

  // Returning an Error makes the command fail with that sentence; the handler captures nothing, so
  // both registrations can use it.
  const auto security_popover = [](CommandContext& context, const records::SecurityPopoverAnchor&,
                                   const records::PageSecurityInfo&) -> CommandReply {
    return page_security_popover(context.caller_label);
  };
  const Arguments arguments{Record{"anchor", records::read_security_popover_anchor_value},
                            Record{"info", records::read_page_security_info_value}};
  table.add("toggle_page_security_popover", arguments, security_popover);
  table.add("update_page_security_popover", arguments, security_popover);
}

}  // namespace zelo::commands
