#pragma once

// The processor time spent so far by this process and every process it
// started, directly or not (the engine's web and network processes, which
// run behind its sandbox's helper processes): the sum of each thread's time
// on a processor as Linux reports it in /proc. Work that a side of a
// benchmark hands to other processes shows here even when it does not delay
// the side's own time.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace zelo::bench {

inline std::chrono::nanoseconds process_tree_cpu_time() {
  std::map<int, int> parent_of;
  if (DIR* processes = opendir("/proc")) {
    while (dirent* entry = readdir(processes)) {
      const int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string line;
      std::getline(stat, line);
      // The parent follows the state, after the command name in parentheses.
      const auto name_end = line.rfind(')');
      int parent = 0;
      char state = 0;
      if (name_end != std::string::npos && std::sscanf(line.c_str() + name_end + 1, " %c %d", &state, &parent) == 2) {
        parent_of[pid] = parent;
      }
    }
    closedir(processes);
  }
  const int self = getpid();
  auto descends_from_self = [&](int pid) {
    for (int depth = 0; depth < 16 && pid > 1; ++depth) {
      if (pid == self) return true;
      auto found = parent_of.find(pid);
      if (found == parent_of.end()) return false;
      pid = found->second;
    }
    return false;
  };
  long long total = 0;
  for (const auto& [pid, parent] : parent_of) {
    if (!descends_from_self(pid)) continue;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* threads = opendir(tasks.c_str());
    if (threads == nullptr) continue;
    while (dirent* thread = readdir(threads)) {
      if (std::atoi(thread->d_name) <= 0) continue;
      std::ifstream schedstat(tasks + "/" + thread->d_name + "/schedstat");
      long long on_processor = 0;
      if (schedstat >> on_processor) total += on_processor;
    }
    closedir(threads);
  }
  return std::chrono::nanoseconds(total);
}

}  // namespace zelo::bench
