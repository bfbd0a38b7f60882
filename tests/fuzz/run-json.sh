#!/usr/bin/env bash
# Builds the JSON readers' libFuzzer target with clang and runs it for a
# bounded time (seconds, default 60). Not part of the test suite.
#   tests/fuzz/run-json.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
out=${ZELO_FUZZ_DIR:-build-fuzz}/json
mkdir -p "$out/corpus"
# shellcheck disable=SC2046
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I src src/text/*.cpp src/json/*.cpp src/records/*_json.cpp tests/fuzz/json_fuzz.cpp $(pkg-config --cflags --libs icu-uc) \
  -o "$out/json_fuzz"
# Seed the corpus with the shapes of the records the first time.
if [ -z "$(ls -A "$out/corpus")" ]; then
  i=0
  for seed in \
      '{"version":1,"tabs":[{"id":"tab-1","url":"https://a.example/","title":"A","zoom":1.5}],"activeTabId":"tab-1","recentlyClosed":[["tab-2","","",1]]}' \
      '[1,[],"",[]]' \
      '{"version":1,"enabled":false,"exceptions":["a.com"],"sourceUrl":"s","updatedAt":null,"acceptedRules":3,"rawRules":"a\nb","compiledRules":"[]"}' \
      '{"version":1,"entries":[{"url":"u","title":"t","visitedAt":5},["u","t",6]]}' \
      '{"origin":"o","secureHttps":true,"location":"l","camera":"c","microphone":"m","playingAudio":false}' \
      '[{"id":"a","title":"b"},["c","d"]]' \
      '{"bookmarks":[{"type":"folder","id":"f","title":"F","children":[{"type":0,"id":"1","title":"t","url":"u"}]}],"anchor":[1,2,3,4],"rows":[["u","t","s"]],"firstPanePercent":50,"tabIds":["a"]}' \
      '"\uD83D\uDE00 \u00e9 \\ \" \/ \b"' \
      '-12.5e-3' '18446744073709551616' '[[[[[]]]]]' '{"x":[1,{"y":null}],"version":1e400}'; do
    printf '%s' "$seed" > "$out/corpus/seed$i"
    i=$((i + 1))
  done
fi
"$out/json_fuzz" "$out/corpus" -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix="$out/" -print_final_stats=1 "$@"
