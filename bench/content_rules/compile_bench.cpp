// Compiling the real EasyList text, measured against reading the same file
// and splitting it into lines in the same run. Prints the ratio at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "content_rules/compiler.h"

namespace {

std::filesystem::path easylist_path() {
  for (const char* root : {"/usr/share/webext", "/usr/share/mozilla/extensions"}) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(root, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (it->path().generic_string().ends_with("thirdparties/easylist/easylist.txt")) {
        return it->path();
      }
    }
  }
  return {};
}

const std::filesystem::path& list_path() {
  static const std::filesystem::path path = easylist_path();
  return path;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Baseline: read the file and split it into lines.
void BM_ReadAndSplitLines(benchmark::State& state) {
  if (list_path().empty()) {
    state.SkipWithError("easylist.txt not found: install webext-ublock-origin-firefox");
    return;
  }
  for (auto _ : state) {
    const std::string text = read_file(list_path());
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.emplace_back(text.data() + start, end - start);
      start = end + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

// Read the file and compile it.
void BM_CompileEasyList(benchmark::State& state) {
  if (list_path().empty()) {
    state.SkipWithError("easylist.txt not found: install webext-ublock-origin-firefox");
    return;
  }
  for (auto _ : state) {
    const std::string text = read_file(list_path());
    auto compiled = zelo::content_rules::compile_filter_list(text);
    benchmark::DoNotOptimize(compiled.ok());
  }
}
BENCHMARK(BM_CompileEasyList)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.iterations > 0) {
        seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto baseline = reporter.seconds_.find("BM_ReadAndSplitLines");
  const auto compile = reporter.seconds_.find("BM_CompileEasyList");
  if (baseline != reporter.seconds_.end() && compile != reporter.seconds_.end() &&
      baseline->second > 0) {
    std::printf("compile / (read + split lines) = %.1f\n", compile->second / baseline->second);
  }
  benchmark::Shutdown();
  return 0;
}
