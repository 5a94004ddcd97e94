#!/usr/bin/env bash
# Installs the dependencies, builds veskrun, then runs the example script with
# tracing against a fresh database made with the embedded engine (no server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

ROOT=$(pwd)
WORK=$(mktemp -d /tmp/veskrun-example-XXXXXX)
cd "$WORK"
echo "CREATE DATABASE 'example.fdb' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;" | isql-fb -q
# A relative path (no host) opens the database with the embedded engine.
"$ROOT/build/runner/veskrun" "$ROOT/examples/example.sql" -Dexample.fdb -T
echo "Example database: $WORK/example.fdb"
