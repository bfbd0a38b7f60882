#pragma once

// One download of this run.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zelo::records {

enum class DownloadStatus : std::uint8_t { downloading = 0, completed = 1, failed = 2 };

struct DownloadRecord {
  std::string id;        // "download-" followed by a number
  std::string url;
  std::string filename;  // derived from the URL, before any " (n)" numbering
  std::filesystem::path path;
  DownloadStatus status = DownloadStatus::downloading;
  std::uint64_t bytes_received = 0;
  // The engine's download object this record follows (shell::DownloadEvent::id);
  // never written to JSON.
  std::uint64_t engine_download = 0;

  friend bool operator==(const DownloadRecord&, const DownloadRecord&) = default;
};

}  // namespace zelo::records
