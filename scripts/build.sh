#!/usr/bin/env bash
# Builds veskrun, its tests and benchmarks.
#   scripts/build.sh              optimised, into build/ (the example and the benchmarks use it)
#   scripts/build.sh --sanitize   with AddressSanitizer and UndefinedBehaviorSanitizer,
#                                 into build-sanitize/ (scripts/test.sh runs the tests there)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
sanitize=OFF
case "${1:-}" in
  "") ;;
  --sanitize) dir=build-sanitize sanitize=ON ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKRUN_SANITIZE="$sanitize"
cmake --build "$dir" -j"$(nproc)"
