/*
 * Runs a program with its standard output on a pipe, hands that output on line by line, and ends
 * the program along with the processes it leaves behind. An object owns the process id and the
 * pipe's reading end; -1 in either means there is nothing left to stop or read. The wait for
 * leftovers covers the children of the whole process, so it needs `adopt_orphaned_descendants`
 * beforehand and only one program running at a time.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zelo::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  // The pointers borrow from `strings`, which must outlive them; execve wants the closing null.
  for (const std::string& each : strings) pointers.push_back(const_cast<char*>(each.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Waits for `pid` up to `limit`; true when it was reaped.
bool reap_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    // For pid -1 a reaped child does not end the wait: its id differs from -1, so the loop goes on
    // until no child is left.
    const pid_t reaped = ::waitpid(pid, nullptr, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The process ids of this process's children, adopted ones included.
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  std::error_code ignored;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
    std::ifstream list(task.path() / "children");
    pid_t pid = 0;
    while (list >> pid) found.push_back(pid);
  }
  return found;
}

}  // namespace

Result<void> adopt_orphaned_descendants() {
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return Error("cannot adopt orphaned processes");
  return {};
}

Result<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                         const std::vector<std::string>& environment) {
  int pipe_ends[2];
  // Close-on-exec keeps the reading end out of the program; the copy dup2 makes on standard output
  // does not carry the flag.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return Error("cannot make a pipe");
  // Built before the fork, since the child of a threaded process should not allocate before
  // execve.
  std::vector<char*> arguments = c_strings(argv);
  std::vector<char*> variables = c_strings(environment);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return Error("cannot start " + argv.front());
  }
  // If execve fails the child exits with 127, and the parent learns of it only as an early end of
  // the output.
  if (pid == 0) {
    const int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(nothing, STDERR_FILENO);
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::execve(arguments.front(), arguments.data(), variables.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  return ChildProcess(pid, pipe_ends[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), output_(other.output_), partial_line_(std::move(other.partial_line_)) {
  // The moved-from object's destructor then neither closes the pipe nor kills the process.
  other.pid_ = -1;
  other.output_ = -1;
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::read_lines(const std::function<bool(std::string_view line)>& seen,
                              std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  char buffer[8192];
  while (output_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{output_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    partial_line_.append(buffer, static_cast<std::size_t>(got));
    std::size_t begin = 0;
    for (std::size_t end; (end = partial_line_.find('\n', begin)) != std::string::npos; begin = end + 1) {
      if (seen(std::string_view(partial_line_).substr(begin, end - begin))) return true;
    }
    // Keeps the unfinished line for the next read: of "ab\ncd", "ab" was handed over and "cd"
    // stays.
    partial_line_.erase(0, begin);
  }
  return false;
}

void ChildProcess::stop() {
  if (output_ >= 0) {
    ::close(output_);
    output_ = -1;
  }
  if (pid_ <= 0) return;  // never started, moved from, or stopped already
  ::kill(pid_, SIGTERM);
  if (!reap_within(pid_, std::chrono::seconds(5))) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // Makes a second stop, such as the destructor's, return early.
  pid_ = -1;
  // The engine's helper processes leave on their own once their parent has
  // gone; the ones still there after a while are ended.
  if (!reap_within(-1, std::chrono::seconds(15))) {
    for (pid_t pid : children()) ::kill(pid, SIGKILL);
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
  }
}

}  // namespace zelo::bench
