#!/usr/bin/env bash
# Starts or stops the Firebird server on 127.0.0.1:3050 for the tests.
#   firebird-server.sh start   sets SYSDBA's password, starts fbguard, waits for the port
#   firebird-server.sh stop    stops the server this script started (by its PID)
set -euo pipefail
PIDFILE=/run/firebird3.0/veskrun-fbguard.pid
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
PASSWORD=${ISC_PASSWORD:-masterkey}

port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

start() {
  if port_open; then echo "Firebird server already answers on 127.0.0.1:3050"; return 0; fi
  mkdir -p /run/firebird3.0
  chown firebird:firebird /run/firebird3.0
  # The password is set with the embedded engine before the server opens the security database.
  printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$PASSWORD" |
    isql-fb -q -user SYSDBA "$SECURITY_DB" >/dev/null
  chown firebird:firebird "$SECURITY_DB"
  su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever -pidfile $PIDFILE"
  for _ in $(seq 1 100); do
    if port_open; then echo "Firebird server started"; return 0; fi
    sleep 0.1
  done
  echo "Firebird server did not start on 127.0.0.1:3050" >&2
  return 1
}

stop() {
  if [ -f "$PIDFILE" ]; then
    kill "$(cat "$PIDFILE")" 2>/dev/null || true
    for _ in $(seq 1 50); do port_open || break; sleep 0.1; done
    pkill -u firebird -x firebird 2>/dev/null || true
    rm -f "$PIDFILE"
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
