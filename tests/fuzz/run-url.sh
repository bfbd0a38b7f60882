#!/usr/bin/env bash
# Builds the URL parser's libFuzzer target with clang and runs it for a
# bounded time (seconds, default 60). Not part of the test suite.
#   tests/fuzz/run-url.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
out=${ZELO_FUZZ_DIR:-build-fuzz}/url
mkdir -p "$out/corpus"
# shellcheck disable=SC2046
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I src src/url/*.cpp src/text/*.cpp tests/fuzz/url_fuzz.cpp $(pkg-config --cflags --libs icu-uc) \
  -o "$out/url_fuzz"
# Seed the corpus with a few shapes of URL the first time.
if [ -z "$(ls -A "$out/corpus")" ]; then
  i=0
  for seed in 'http://user:pass@example.com:8080/a/../b?q=1#f' 'https://bücher.de/' \
      'http://[::ffff:1.2.3.4]/' 'http://0x7f.1/' 'file:///C:/x/../y' 'foo://h%41/p' \
      'data:text/plain,x y' $'../a?b#c\nhttp://x/y/z' $'#f\nsc:opaque' $'C|/x\nfile://host/d/e' \
      'localhost:3000' 'what is new' 'shop.test/a b'; do
    printf '%s' "$seed" > "$out/corpus/seed$i"
    i=$((i + 1))
  done
fi
"$out/url_fuzz" "$out/corpus" -max_total_time="$seconds" -max_len=512 \
  -artifact_prefix="$out/" -print_final_stats=1 "$@"
