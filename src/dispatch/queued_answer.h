#pragma once

// Commands whose work reads or changes what the browser stores answer once
// that work has run in the write queue (`BrowserState::writes`), behind every
// write queued before it: the main thread never waits for the disk, and the
// work sees everything earlier commands stored.

#include <string>
#include <utility>

#include "browser_state/write_queue.h"
#include "dispatch/command_table.h"

namespace zelo::dispatch {

// Runs `work` in the write queue, then `finish` with its outcome on the main
// thread (posted, never waited for: the queue must not wait for the main
// thread), where menus and webviews may be changed; what `finish` returns
// answers the call. The body returns what this returns.
template <typename Work, typename Finish>
CommandReply answer_after_queued_work(CommandContext& context, Work work, Finish finish) {
  CommandContext::Answer answer = context.answer_later();
  shell::Application& app = context.app;
  context.state.writes->enqueue(app.tasks(), [&app, work = std::move(work), finish = std::move(finish),
                                              answer]() mutable {
    app.post_to_main([outcome = work(), finish = std::move(finish), answer]() mutable {
      answer(finish(std::move(outcome)));
    });
  });
  return std::string(kNullReply);
}

}  // namespace zelo::dispatch
