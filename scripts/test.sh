#!/usr/bin/env bash
# Installs the dependencies, builds, starts the Firebird server and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/firebird-server.sh start
trap 'bash scripts/firebird-server.sh stop' EXIT
cd build
ctest --output-on-failure -j2
bash ../scripts/fuzz.sh
