#!/usr/bin/env bash
# Installs the dependencies, builds veskrun and shows its usage text.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build/runner/veskrun
