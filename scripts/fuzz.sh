#!/usr/bin/env bash
# Builds the script-parse fuzzer with clang and runs it for a bounded time on
# the seed corpus; fails on a crash, a sanitizer report, a leak or a hang.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
seconds="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESKRUN_BUILD_FUZZ=ON -DVESKRUN_BUILD_TESTS=OFF -DVESKRUN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target parse_fuzz
# Inputs found on the way go to a scratch copy; the seed corpus stays as committed.
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus"/
mkdir -p "$build/findings"
"$build/fuzz/parse_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/parse.dict -artifact_prefix="$build/findings/" -print_final_stats=1 "$corpus" ||
  { echo "fuzz: finding saved in $build/findings/" >&2; exit 1; }
