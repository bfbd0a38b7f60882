#pragma once

// JSON form of a launch request (compact); no request is written as null.

#include <optional>
#include <string>

#include "json/writer.h"
#include "records/launch_request.h"

namespace zelo::records {

// Keys url, private.
void write_launch_request_json(json::Writer& out, const LaunchRequest& request);
// The reply of taking the launch request and the "browser://launch-request" payload.
std::string serialize_launch_request(const std::optional<LaunchRequest>& request);

}  // namespace zelo::records
