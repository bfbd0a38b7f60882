/*
 * Writes download records as JSON objects and joins them into one array text, passing a path error
 * up from the single record to the whole list.
 */
#include "records/download_json.h"

#include "json/text_reader.h"

namespace zelo::records {

namespace {

std::string_view status_text(DownloadStatus status) {
  switch (status) {
    case DownloadStatus::downloading:
      return "downloading";
    case DownloadStatus::completed:
      return "completed";
    // Leaves the switch for the return below, which also answers a value outside the three
    // enumerators.
    case DownloadStatus::failed:
      break;
  }
  return "failed";
}

}  // namespace

Result<void> write_download_record_json(json::Writer& out, const DownloadRecord& record) {
  const std::string& path = record.path.native();
  // Checked before begin_object, so a refused record leaves the writer untouched.
  if (!text::is_valid_utf8(path)) return Error(std::string(kInvalidDownloadPath));
  out.begin_object();
  out.key("id");
  out.string(record.id);
  out.key("url");
  out.string(record.url);
  out.key("filename");
  out.string(record.filename);
  out.key("path");
  out.string(path);
  out.key("status");
  out.string(status_text(record.status));
  out.key("bytesReceived");
  out.unsigned_integer(record.bytes_received);
  out.end_object();
  return {};
}

Result<std::string> serialize_download_records(const std::vector<DownloadRecord>& records) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  out.begin_array();
  for (const DownloadRecord& record : records) {
    Result<void> written = write_download_record_json(out, record);
    // The text built so far, an array still open, is dropped with this return.
    if (!written) return std::move(written).error();
  }
  out.end_array();
  return text;
}

}  // namespace zelo::records
