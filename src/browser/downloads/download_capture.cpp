/*
 * Carries each tab download from request through progress to its end, with `on_tab_download`
 * choosing the step by event kind. The steps share the `state.downloads` list and find their
 * record by the engine's id stored at the request. Each step releases the lock before calling
 * `emit_downloads_changed`, which locks the same non-recursive mutex and would otherwise deadlock.
 */
#include "browser/downloads/download_capture.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "browser/downloads/download_names.h"
#include "browser_state/events/emit.h"
#include "browser_state/events/event_names.h"
#include "records/download_json.h"

namespace zelo::browser {
namespace {

using records::DownloadRecord;
using records::DownloadStatus;

// The running record that follows the engine's download, or null.
DownloadRecord* running_record(std::vector<DownloadRecord>& downloads, std::uint64_t engine_download) {
  // A finished record keeps its `engine_download`, so the status test is what stops a late or
  // repeated event from changing it.
  auto found = std::find_if(downloads.begin(), downloads.end(), [&](const DownloadRecord& record) {
    return record.engine_download == engine_download && record.status == DownloadStatus::downloading;
  });
  return found == downloads.end() ? nullptr : &*found;
}

bool start_download(shell::Application& app, const BrowserState& state, shell::DownloadEvent& event) {
  auto folder = download_folder(app);
  if (!folder) return false;
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  // An existing folder is no error for `create_directories`; the request is refused here before
  // any record exists.
  if (error || !std::filesystem::is_directory(*folder, error)) return false;

  const std::string name = download_file_name(event.url);
  std::vector<std::filesystem::path> other_paths;
  {
    auto downloads = state.downloads->lock();
    if (!downloads) return false;
    // Paths of all records count, whatever their status, so the name of an earlier download is not
    // reused even when its file is gone.
    for (const DownloadRecord& record : **downloads) other_paths.push_back(record.path);
  }
  // Requests all arrive on the main thread, one at a time, so no other
  // request can take this path between the look and the insertion.
  std::filesystem::path path = unique_download_path(*folder, name, other_paths);
  {
    auto downloads = state.downloads->lock();
    if (!downloads) return false;
    // `take_next_download_id` runs while `downloads` is locked, so it must not take that lock
    // itself.
    DownloadRecord record{
        .id = "download-" + std::to_string(take_next_download_id(state)),
        .url = event.url,
        .filename = name,
        .path = path,
        .status = DownloadStatus::downloading,
        .bytes_received = 0,
        .engine_download = event.id,
    };
    (*downloads)->insert((*downloads)->begin(), std::move(record));
  }
  // Set only after the record is in the list, so a refused request leaves the destination as it
  // came.
  event.destination = path.string();
  emit_downloads_changed(app, state);
  return true;
}

void follow_progress(shell::Application& app, const BrowserState& state,
                     const shell::DownloadEvent& event) {
  bool changed = false;
  if (auto downloads = state.downloads->lock()) {
    if (DownloadRecord* record = running_record(**downloads, event.id);
        record != nullptr && record->bytes_received != event.received_bytes) {
      record->bytes_received = event.received_bytes;
      // An unchanged byte count leaves this false, which spares the windows a resend of the whole
      // list.
      changed = true;
    }
  }
  if (changed) emit_downloads_changed(app, state);
}

void finish_download(shell::Application& app, const BrowserState& state,
                     const shell::DownloadEvent& event) {
  std::string id;
  std::filesystem::path path;
  if (auto downloads = state.downloads->lock()) {
    if (DownloadRecord* record = running_record(**downloads, event.id)) {
      // The engine's final path replaces the chosen one; an empty destination keeps the path from
      // the request.
      if (!event.destination.empty()) record->path = event.destination;
      record->status = event.success ? DownloadStatus::completed : DownloadStatus::failed;
      // The id and path are copied out because the record pointer is valid only under the lock: an
      // insertion at the front moves the records.
      id = record->id;
      path = record->path;
    }
  }
  // An empty id means that no running record matched or that the list was unavailable, so there is
  // no file to measure.
  if (!id.empty()) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The size on disk replaces the last progress count, for failed downloads too; if it cannot be
    // read, the progress count stays.
    if (!error) {
      if (auto downloads = state.downloads->lock()) {
        // The record is looked up again by id, since its status is no longer `downloading` and
        // `running_record` would miss it. If it has left the list meanwhile, nothing is updated.
        for (DownloadRecord& record : **downloads) {
          if (record.id == id) record.bytes_received = size;
        }
      }
    }
  }
  emit_downloads_changed(app, state);
}

}  // namespace

void emit_downloads_changed(shell::Application& app, const BrowserState& state) {
  auto downloads = state.downloads->lock();
  if (!downloads) return;
  auto payload = records::serialize_download_records(**downloads);
  if (!payload) return;
  emit_to_browser_windows(app, kDownloadsChangedEvent, *payload);
}

Result<std::filesystem::path> download_folder(const shell::Application& app) {
  if (auto desktop = app.download_directory()) return *desktop;
  if (auto data = app.app_data_directory()) return *data / kFallbackDownloadFolder;
  std::error_code error;
  auto temporary = std::filesystem::temp_directory_path(error);
  if (error) return Error("No folder is available for downloads");
  return temporary / kFallbackDownloadFolder;
}

bool on_tab_download(shell::Application& app, const BrowserState& state, shell::Webview&,
                     shell::DownloadEvent& event) {
  switch (event.kind) {
    case shell::DownloadEvent::Kind::kRequested:
      return start_download(app, state, event);
    case shell::DownloadEvent::Kind::kProgress:
      follow_progress(app, state, event);
      return true;
    case shell::DownloadEvent::Kind::kFinished:
      finish_download(app, state, event);
      return true;
  }
  return true;
}

}  // namespace zelo::browser
