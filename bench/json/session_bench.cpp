// Reading a large session.json straight into its record, against a plain
// byte scan of the same text in the same run. The counter `x_byte_scan` is
// the time of one read divided by the time of one scan.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "records/session_json.h"

namespace {

using zelo::records::PersistedSession;
using zelo::records::SessionTab;

// About 5 MB: 20,000 tabs with realistic URLs and titles.
const std::string& session_text() {
  // Built once, on the first call, so both benchmarks work on the same bytes. Callers fetch it
  // before their timed loops, which keeps the building out of the figures.
  static const std::string text = [] {
    PersistedSession session;
    for (int i = 0; i < 20'000; ++i) {
      SessionTab tab;
      tab.id = "tab-" + std::to_string(i + 1);
      // The remainder makes hosts repeat: tabs 0 and 977 share example-0, while path and ref stay
      // distinct for each tab.
      tab.url = "https://www.example-" + std::to_string(i % 977) +
                ".com/articles/2024/" + std::to_string(i) +
                "?utm_source=newsletter&utm_medium=email&ref=front-page-" + std::to_string(i * 7) + "#section-2";
      // The quotes must be escaped in JSON and the dash and accent are multi-byte UTF-8, so the
      // reader meets more than plain ASCII. The last hex escape ends before the s, which is no hex
      // digit.
      tab.title = "Article number " + std::to_string(i) +
                  " \xE2\x80\x94 A \"quoted\" headline about caf\xC3\xA9s";
      // Cycles through 1.0 to 1.4; tab 7 gets 1.2.
      tab.zoom = 1.0 + 0.1 * (i % 5);
      session.tabs.push_back(std::move(tab));
    }
    session.active_tab_id = "tab-1";
    // Copies the first 20 tabs, so it has to follow the loop that fills them.
    for (int i = 0; i < 20; ++i) session.recently_closed.push_back(session.tabs[static_cast<std::size_t>(i)]);
    return zelo::records::write_persisted_session_json(session);
  }();
  return text;
}

std::uint64_t byte_scan(const std::string& text) {
  std::uint64_t sum = 0;
  // Unsigned, so bytes above 0x7F add their value instead of subtracting.
  for (unsigned char c : text) sum += c;
  return sum;
}

double seconds_per_scan(const std::string& text) {
  constexpr int kRounds = 50;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::uint64_t sum = byte_scan(text);
    benchmark::DoNotOptimize(sum);
    // Makes the compiler assume the text may have changed, so it can't scan once and reuse the sum
    // for all rounds.
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_ByteScan(benchmark::State& state) {
  const std::string& text = session_text();
  for (auto _ : state) {
    std::uint64_t sum = byte_scan(text);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ByteScan)->Unit(benchmark::kMillisecond);

void BM_ReadPersistedSession(benchmark::State& state) {
  const std::string& text = session_text();
  // Measured before the clock starts, so the scans don't count towards the read time.
  double scan = seconds_per_scan(text);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    zelo::Result<PersistedSession> session = zelo::records::read_persisted_session(text);
    if (!session || session->tabs.size() != 20'000) state.SkipWithError("the session did not read");
    benchmark::DoNotOptimize(session);
  }
  // Mean over the whole loop, including the check and the destruction of each record.
  double read = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                static_cast<double>(state.iterations());
  state.counters["x_byte_scan"] = read / scan;
  state.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPersistedSession)->Unit(benchmark::kMillisecond);

}  // namespace
