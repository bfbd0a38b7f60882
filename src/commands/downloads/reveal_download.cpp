/*
 * Finds a completed download by id, checks that its file is still there and passes the path to the
 * application to show. Every way out either calls `done` with an error or moves it into
 * `reveal_file`, so an added return must do the same.
 */
#include "commands/downloads/reveal_download.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "browser_state/tabs/list/labels.h"

namespace zelo::commands {

void reveal_download(shell::Application& app, const std::string& caller,
                     const browser::BrowserState& state, const std::string& download_id,
                     std::function<void(Result<void>)> done) {
  if (!browser::is_trusted_browser_label(caller)) {
    return done(Error("Downloads are only available to the trusted browser UI"));
  }
  std::filesystem::path path;
  {
    auto downloads = state.downloads->lock();
    if (!downloads) return done(Error(std::string(browser::kDownloadsUnavailable)));
    const auto found = std::find_if((*downloads)->begin(), (*downloads)->end(), [&](const auto& record) {
      return record.id == download_id && record.status == records::DownloadStatus::completed;
    });
    if (found == (*downloads)->end()) return done(Error("That completed download is unavailable"));
    // Copied out because `found` points into the list and may not be used once the lock ends with
    // this block, ahead of the disk check.
    path = found->path;
  }
  std::error_code error;
  // With an error code given, a failed lookup does not throw; it is answered like a missing file.
  const bool there = std::filesystem::exists(path, error);
  if (error || !there) return done(Error("The downloaded file no longer exists"));
  app.reveal_file(path, std::move(done));
}

}  // namespace zelo::commands
