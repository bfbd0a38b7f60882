#pragma once

// The command line of the first start and of a second start:
//   zelo [--private] <url>
// at most one URL text and any number of --private flags, in any order.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "records/launch_request.h"
#include "shell/shell.h"

namespace zelo::app {

inline constexpr std::string_view kUsage = "Usage: zelo [--private] <url>";

// A URL text as given, before normalisation.
struct RawLaunchArgs {
  std::string url;
  bool is_private = false;

  friend bool operator==(const RawLaunchArgs&, const RawLaunchArgs&) = default;
};

// The process's own arguments (the first, the program path, is skipped):
// nothing, a raw request, or "Unknown option: <arg>" / the usage line.
Result<std::optional<RawLaunchArgs>> parse_process_launch_args(int argc, char** argv);
// The arguments a second start handed over (without the program path).
Result<std::optional<RawLaunchArgs>> parse_launch_args(std::span<const std::string> args);

// The same, with the URL text normalised (its sentence is the error).
Result<std::optional<records::LaunchRequest>> parse_launch_request(int argc, char** argv);
Result<std::optional<records::LaunchRequest>> parse_forwarded_launch_request(
    std::span<const std::string> args);

// A second start of the program: brings the focused browser window (or
// "main", or when "main" has closed another open browser window) forward and
// sends it "browser://launch-request" with the request.
// A malformed command line is written to standard error and changes nothing.
void on_second_instance(shell::Application& app, std::vector<std::string> args, std::string cwd);

}  // namespace zelo::app
