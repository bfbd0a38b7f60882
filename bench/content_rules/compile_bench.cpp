// Compiling the real EasyList text (Debian's webext-ublock-origin-firefox),
// timed turn by turn against splitting the same text into lines. The text is
// read once and both run warm in memory, after a first untimed round of
// each, over several repetitions, so neither the disk nor first-touch page
// faults decide the figure. The counter `x_split_lines` is the ratio of the
// two totals.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "content_rules/compiler.h"
#include "files/file_io.h"
#include "test_files.h"
#include "turn_by_turn.h"

namespace {

std::size_t split_lines(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  benchmark::DoNotOptimize(lines.data());
  return lines.size();
}

void BM_CompileEasyList(benchmark::State& state) {
  const auto path = zelo::testing_support::find_shipped_list("easylist.txt");
  if (path.empty()) return state.SkipWithError("easylist.txt not found: install webext-ublock-origin-firefox");
  auto text = zelo::files::read_whole_file(path);
  if (!text) return state.SkipWithError(text.message().c_str());

  std::vector<std::string_view> lines;
  auto compile = [&] {
    auto compiled = zelo::content_rules::compile_filter_list(*text);
    benchmark::DoNotOptimize(compiled);
    return compiled.ok();
  };
  auto split = [&] { return split_lines(*text, lines) > 0; };
  if (!compile() || !split()) return state.SkipWithError("the list did not compile");
  zelo::bench::time_turn_by_turn(state, "x_split_lines", compile, split, "the list did not compile");
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["megabytes"] = static_cast<double>(text->size()) / 1e6;
}
BENCHMARK(BM_CompileEasyList)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0)->Repetitions(5);

}  // namespace
