/*
 * Writes a launch request as a small JSON object, or the bare word null when there is none, so the
 * returned text is a complete JSON value either way.
 */
#include "records/launch_request_json.h"

namespace zelo::records {

void write_launch_request_json(json::Writer& out, const LaunchRequest& request) {
  out.begin_object();
  out.key("url");
  out.string(request.url);
  out.key("private");
  out.boolean(request.is_private);
  out.end_object();
}

std::string serialize_launch_request(const std::optional<LaunchRequest>& request) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  if (request) {
    write_launch_request_json(out, *request);
  } else {
    out.null();
  }
  return text;
}

}  // namespace zelo::records
