// The URL parser on long inputs of the shapes that took it quadratic time (a
// host of many non-ASCII labels; a host of dots; a path of slashes or of
// backslashes), against Node's URL on the same text in the same run. Each
// benchmark reports its time per parse and the counter `vs_node`: that time
// over Node's median time for one parse of the same text.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "url/url.h"

namespace {

constexpr std::size_t kSize = 1'000'000;

std::string repeat(std::string_view text, std::size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

struct Shape {
  std::string text;
  double node_seconds = -1;  // none yet
};

Shape& shape(int index) {
  static Shape shapes[] = {
      {"http://" + repeat("\xC3\xA9.", kSize / 3) + "x/"},
      {"http://" + repeat(".", kSize) + "x/"},
      {"http://x" + repeat("/", kSize)},
      {"http://x" + repeat("\\", kSize) + "y"},
  };
  return shapes[index];
}

// Node's median time for one parse of the text, measured once per shape.
double node_seconds(Shape& shape) {
  if (shape.node_seconds >= 0) return shape.node_seconds;
  shape.node_seconds = 0;
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("zelo-url-bench-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file, std::ios::binary) << shape.text;
  const std::string command =
      std::string("node '") + ZELO_NODE_URL_TIMING + "' '" + file.string() + "' 7";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char line[64] = {};
  if (pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    shape.node_seconds = std::strtod(line, nullptr) / 1e9;
  }
  std::filesystem::remove(file);
  return shape.node_seconds;
}

void BM_ParseLongUrl(benchmark::State& state, int index) {
  Shape& input = shape(index);
  const double node = node_seconds(input);
  if (node <= 0) {
    state.SkipWithError("node did not answer; the ratio needs Node's URL");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto url = zelo::url::parse(input.text);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(url.ok());
  }
  state.counters["vs_node"] = seconds / static_cast<double>(state.iterations()) / node;
}
BENCHMARK_CAPTURE(BM_ParseLongUrl, NonAsciiLabels, 0)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(BM_ParseLongUrl, Dots, 1)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(BM_ParseLongUrl, Slashes, 2)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK_CAPTURE(BM_ParseLongUrl, Backslashes, 3)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
