#!/usr/bin/env bash
# Installs the dependencies, builds, starts the Firebird server and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
# Stop the server afterwards only when this run started it.
if ! (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; then
  bash scripts/firebird-server.sh start
  trap 'bash "$root/scripts/firebird-server.sh" stop' EXIT
fi
# The parser fuzzer runs for a bounded time first; ctest's summary closes the run.
bash scripts/fuzz.sh
cd build
ctest --output-on-failure -j2
