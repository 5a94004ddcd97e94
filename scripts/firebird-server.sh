#!/usr/bin/env bash
# A private Firebird server for the tests, one layout for scripts/test.sh and
# for the tests' own servers (tests/support/PrivateServer.cpp):
#
#   firebird-server.sh run DIR PORT       the server alone (a test may kill it)
#   firebird-server.sh guarded DIR PORT   the server under its guardian, which
#                                         starts it again should it die
#
# lays out the empty or new directory DIR (its parent must be open to user
# firebird) and then becomes the server, or its guardian (exec: the caller
# stops it by the PID it started; the guardian stops its server on SIGTERM).
# DIR holds the server's
# configuration, a copy of the installed security database in which
# ISC_USER's password is set (default SYSDBA / masterkey), its lock and
# temporary directories; the server listens on 127.0.0.1:PORT.
# Nothing of the system's installation is written, so a Firebird server the
# machine runs already keeps its password and its files. As root the server
# runs as user firebird, as the installed one does.
set -euo pipefail

FIREBIRD_ROOT=/usr/lib/x86_64-linux-gnu/firebird/3.0
SERVER=/usr/sbin/firebird
GUARDIAN=/usr/sbin/fbguard
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb

usage() { echo "usage: $0 run|guarded DIR PORT" >&2; exit 2; }

# Runs a command as the server's user (the same process: exec); it gets
# SIGTERM when the process that started it ends, so no server outlives its run.
as_server_user() {
  if [ "$(id -u)" = 0 ] && id firebird >/dev/null 2>&1; then
    exec setpriv --reuid=firebird --regid=firebird --init-groups --pdeathsig TERM -- "$@"
  fi
  exec setpriv --pdeathsig TERM -- "$@"
}

# Firebird 3.0's server unloads its engine after about two minutes without an
# attachment, and with it ICU's libicui18n, while libicuuc stays loaded and
# keeps ICU's collator cache, whose entries point into the unloaded library.
# When the engine comes back and opens a collator for a tailored locale again
# (a collation with 'LOCALE=de'), and libicui18n has landed at another
# address, the server dies with SIGSEGV inside libicui18n. Loaded with the
# server, libicui18n stays where it is for the server's whole life.
keep_icu_loaded() {
  local libraries
  libraries=$( (PATH="$PATH:/usr/sbin:/sbin" ldconfig -p || true) |
    awk '$1 ~ /^libicui18n\.so\.[0-9]+$/ {print $NF}' | sort -u | paste -sd' ' -)
  if [ -n "$libraries" ]; then export LD_PRELOAD="$libraries${LD_PRELOAD:+ $LD_PRELOAD}"; fi
}

layout() {
  local dir=$1 port=$2 user=${ISC_USER:-SYSDBA} password=${ISC_PASSWORD:-masterkey}
  if ! [[ $user =~ ^[A-Za-z][A-Za-z0-9_$]*$ ]]; then
    echo "firebird-server.sh: ISC_USER must be a plain user name" >&2
    return 1
  fi
  mkdir -p "$dir"
  if [ -n "$(ls -A "$dir")" ]; then
    echo "firebird-server.sh: $dir is not empty" >&2
    return 1
  fi
  local entry
  for entry in UDF firebird.msg lib plugins plugins.conf fbtrace.conf; do
    ln -s "$FIREBIRD_ROOT/$entry" "$dir/$entry"
  done
  # The character sets' module is not taken through a link: a copy, beside a link to its configuration.
  mkdir "$dir/intl" "$dir/lock" "$dir/tmp"
  cp "$FIREBIRD_ROOT/intl/libfbintl.so" "$dir/intl/"
  ln -s "$FIREBIRD_ROOT/intl/fbintl.conf" "$dir/intl/fbintl.conf"
  cat >"$dir/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
TempDirectories = $dir/tmp
EOF
  echo "security.db = $dir/security3.fdb" >"$dir/databases.conf"
  cp "$SECURITY_DB" "$dir/security3.fdb"
  chmod 0600 "$dir/security3.fdb"
  if [ "$(id -u)" = 0 ] && id firebird >/dev/null 2>&1; then
    chown -R -h firebird:firebird "$dir"
  fi
  # The password goes into the copy through isql's standard input, never a command line.
  local grant=""
  [ "${user^^}" = SYSDBA ] || grant=" GRANT ADMIN ROLE"
  printf "CREATE OR ALTER USER %s PASSWORD '%s'%s USING PLUGIN Srp;\nCOMMIT;\n" \
    "$user" "${password//\'/\'\'}" "$grant" |
    (as_server_user isql-fb -q -user SYSDBA "$dir/security3.fdb") >"$dir/layout.out" 2>&1 ||
    { cat "$dir/layout.out" >&2; return 1; }
}

case "${1:-}" in
  run | guarded)
    [ $# = 3 ] || usage
    dir=$(realpath -m "$2")
    port=$3
    # The embedded engine that sets the password uses the instance's files too.
    export FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"
    layout "$dir" "$port"
    cd "$dir"
    keep_icu_loaded
    if [ "$1" = guarded ]; then
      # The guardian starts the server again should it die (and stops it on SIGTERM).
      as_server_user "$GUARDIAN" -forever
    fi
    as_server_user "$SERVER"
    ;;
  *) usage ;;
esac
