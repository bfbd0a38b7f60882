/*
 * Takes the old history file through three stages, whole text, parsed records and converted
 * entries, and turns a failure in reading or parsing into an empty list.
 */
#include "browser_state/database/legacy_history.h"

#include "browser_state/database/migrations.h"
#include "files/file_io.h"
#include "records/history_json.h"

namespace zelo::database {

std::vector<records::HistoryEntry> load_legacy_history(const std::filesystem::path& path) {
  auto text = files::read_whole_file(path);
  if (!text) return {};
  auto legacy = records::read_legacy_history(*text);
  if (!legacy || legacy->version != 1) return {};
  return database::convert_legacy_history(std::move(legacy->entries));
}

}  // namespace zelo::database
