#pragma once

// JSON form of downloads (compact). A path that is not valid UTF-8 cannot be
// written: the whole list then fails with "path contains invalid UTF-8 characters".

#include <string>
#include <vector>

#include "base/result.h"
#include "json/writer.h"
#include "records/download.h"

namespace zelo::records {

inline constexpr std::string_view kInvalidDownloadPath = "path contains invalid UTF-8 characters";

// Keys id, url, filename, path, status, bytesReceived. On failure nothing
// is written.
Result<void> write_download_record_json(json::Writer& out, const DownloadRecord& record);
// The download list as one reply or "browser://downloads-changed" payload.
Result<std::string> serialize_download_records(const std::vector<DownloadRecord>& records);

}  // namespace zelo::records
