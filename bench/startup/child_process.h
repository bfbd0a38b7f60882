#pragma once

// A program the start-up benchmark starts, watched through its standard
// output, and ended by process id with everything it started in turn.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelo::bench {

// Makes this process adopt the processes its children leave behind, so that
// `ChildProcess::stop` can wait for them; call once before the first start.
Result<void> adopt_orphaned_descendants();

class ChildProcess {
 public:
  // Starts `argv` (the program path first) with `environment` ("NAME=value"
  // entries, the whole environment); its standard output is read by
  // `read_lines`, its standard error goes to /dev/null.
  static Result<ChildProcess> start(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Hands each whole line of the standard output to `seen` until it answers
  // true; false when the output ended or `limit` passed first.
  bool read_lines(const std::function<bool(std::string_view line)>& seen, std::chrono::seconds limit);

  // Ends the program (SIGTERM, then SIGKILL after a grace time) and waits
  // until it and every process it left behind have exited.
  void stop();

 private:
  ChildProcess(pid_t pid, int output) : pid_(pid), output_(output) {}

  pid_t pid_ = -1;
  int output_ = -1;
  std::string partial_line_;
};

}  // namespace zelo::bench
