#!/usr/bin/env bash
# Installs everything the build, the example and the tests need (Debian 12, as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  build-essential cmake libgtest-dev \
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server \
  clang libclang-rt-14-dev
