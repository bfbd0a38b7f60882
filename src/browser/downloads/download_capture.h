#pragma once

// Downloads that website tabs start: the download hook of every tab webview
// chooses the folder and a free file name, keeps one record per download in
// `downloads` (newest first), follows the engine's own progress and end
// signals, and tells every browser window's UI after each change.
//
// The hook runs on the main thread. It holds `downloads` only to read the
// other downloads' paths and to insert or update a record, never during a
// file-system call; `emit_downloads_changed` takes the lock itself, so the
// hook releases it first. A download's end is matched to its record by the
// engine's download object, so two downloads of one URL never swap records.

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::browser {

// The folder inside the data folder, and inside the temporary folder, where
// downloads go when the desktop names no download folder.
inline constexpr std::string_view kFallbackDownloadFolder = "Downloads";

// Sends the whole download list, newest first, to every browser window's UI
// as "browser://downloads-changed", holding `downloads` while it copies and
// sends so that two emissions never interleave. A poisoned lock, or a list
// that cannot be written, sends nothing. The caller must not hold `downloads`.
void emit_downloads_changed(shell::Application& app, const BrowserState& state);

// Where downloads go: the desktop's download folder, else "Downloads" in the
// application's data folder, else "Downloads" in the temporary folder.
Result<std::filesystem::path> download_folder(const shell::Application& app);

// The download hook of a tab webview. A request is allowed (true) with its
// destination set once the folder exists and a record is made; otherwise it
// is refused and nothing is recorded. Progress and the end update the
// record that follows the engine's download and always answer true.
bool on_tab_download(shell::Application& app, const BrowserState& state, shell::Webview& webview,
                     shell::DownloadEvent& event);

}  // namespace zelo::browser
