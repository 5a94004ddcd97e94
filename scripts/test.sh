#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test: the parser fuzzer for
# a bounded time (FUZZ_SECONDS), then ctest on the build with AddressSanitizer
# and UndefinedBehaviorSanitizer (build-sanitize/), which also runs the built
# program that the end-to-end tests start. Every test runs once. A sanitizer
# report from any process of the run fails it, even where the test that
# started the process passed; the reports are printed at the end.
#
# The tests need a Firebird server on 127.0.0.1:3050 and log in with ISC_USER
# and ISC_PASSWORD (default SYSDBA / masterkey). A server that answers there
# already is used as it is: nothing of it is changed. Otherwise the run starts
# a private one (scripts/firebird-server.sh: its own directory, a copy of the
# security database with that password, its own lock and temporary
# directories) and stops it afterwards by its PID; the system's Firebird files
# are not written. Run as root, Firebird's log lines (which the server and the
# client library write into /var/log/firebird whatever the instance) go to
# build-sanitize/firebird-log instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

# True while the process exists and has not ended (a zombie has).
alive() { [ -r "/proc/$1/stat" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat")" != Z ]; }

server_pid=
instance=
stop_server() {
  if [ -n "$server_pid" ]; then
    # $server_pid is this shell's own child, not yet waited for: the number
    # cannot have passed to another process.
    if [ "$(ps -o ppid= -p "$server_pid" | tr -d ' ')" = "$$" ]; then
      kill -TERM "$server_pid" 2>/dev/null || true
      for _ in $(seq 1 100); do alive "$server_pid" || break; sleep 0.1; done
      if alive "$server_pid"; then kill -KILL "$server_pid" 2>/dev/null || true; fi
    fi
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
  if [ -n "$instance" ]; then rm -rf "$instance"; instance=; fi
}

run_tests() {
  export ISC_USER="${ISC_USER:-SYSDBA}" ISC_PASSWORD="${ISC_PASSWORD:-masterkey}"
  if port_open; then
    echo "Using the Firebird server on 127.0.0.1:3050 as $ISC_USER"
  else
    # The trap comes first, so that a start that fails or times out is stopped too.
    trap stop_server EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    instance=$(mktemp -d /tmp/veskrun-firebird-XXXXXX)
    chmod 0755 "$instance"  # the server's user must reach its directory below
    bash scripts/firebird-server.sh guarded "$instance/server" 3050 >"$instance/server.out" 2>&1 </dev/null &
    server_pid=$!
    for _ in $(seq 1 300); do
      port_open && break
      if ! alive "$server_pid"; then break; fi
      sleep 0.1
    done
    if ! port_open; then
      echo "The private Firebird server did not start on 127.0.0.1:3050:" >&2
      cat "$instance/server.out" >&2
      exit 1
    fi
    echo "Started a private Firebird server on 127.0.0.1:3050 (PID $server_pid, $instance)"
  fi
  # The parser fuzzer runs for a bounded time first; ctest's summary closes the run.
  bash scripts/fuzz.sh
  run_ctest
}

# The sanitizers write their reports into a directory of this run that every
# user may write to (the tests run the program as other users too).
run_ctest() {
  local reports status=0
  if ! [ -f build-sanitize/CTestTestfile.cmake ]; then
    echo "No sanitized build in build-sanitize/: run bash scripts/build.sh --sanitize first" >&2
    return 1
  fi
  reports=$(mktemp -d /tmp/veskrun-sanitizer-XXXXXX)
  chmod 1777 "$reports"
  (
    export ASAN_OPTIONS="log_path=$reports/asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="log_path=$reports/ubsan${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    cd build-sanitize && ctest --output-on-failure -j2
  ) || status=$?
  if [ -n "$(ls -A "$reports")" ]; then
    local report
    for report in "$reports"/*; do
      echo "== sanitizer report $(basename "$report")" >&2
      cat "$report" >&2
    done
    echo "Sanitizer reports: $(ls "$reports" | wc -l) (above); the run fails." >&2
    status=1
  fi
  rm -rf "$reports"
  return "$status"
}

if [ "${1:-}" = --tests-only ]; then
  run_tests
  exit
fi

bash scripts/install-deps.sh
bash scripts/build.sh --sanitize
if [ "$(id -u)" = 0 ] && [ -d /var/log/firebird ] && unshare --mount --propagation private true 2>/dev/null; then
  log="$root/build-sanitize/firebird-log"
  mkdir -p "$log"
  chown firebird:firebird "$log" 2>/dev/null || true
  chmod 0770 "$log"
  exec unshare --mount --propagation private \
    bash -c 'mount --bind "$1" /var/log/firebird ||
      echo "Firebird keeps logging into /var/log/firebird" >&2
      exec bash "$2" --tests-only' bash "$log" "$root/scripts/test.sh"
fi
run_tests
