#!/usr/bin/env bash
# Whole-program speed: the same 100,000-INSERT script (one transaction) run by
# veskrun and by Firebird's isql, each into a fresh database, on the embedded
# engine (relative path) and over TCP (absolute path, which veskrun sends to
# 127.0.0.1); then a 100,000-row SELECT traced with -T into a log file.
# Prints times, their ratios (also to the client library's own floor for the
# same statements, bench/script_floor) and peak memory. Needs a built veskrun and the
# server on 127.0.0.1:3050 (scripts/firebird-server.sh start).
#   bench/run_bench.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
VESKRUN=$BUILD/runner/veskrun
FLOOR=$BUILD/bench/script_floor
ROWS=${BENCH_ROWS:-100000}
[ -x "$VESKRUN" ] && [ -x "$FLOOR" ] || { echo "no veskrun or script_floor in $BUILD: build first" >&2; exit 1; }

WORK=$(mktemp -d /tmp/veskrun-bench-XXXXXX)
chmod 777 "$WORK"  # the server creates and opens the TCP databases here
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# The script: quotes, semicolons and non-ASCII text inside the values.
python3 - "$ROWS" >inserts.sql <<'EOF'
import sys
rows = int(sys.argv[1])
out = sys.stdout
for i in range(1, rows + 1):
    out.write(f"INSERT INTO T (ID, NAME, NOTE) VALUES ({i}, 'O''Brien; row {i}', "
              f"'Grüße, Søren; “{i}” – ½ € 日本');\n")
out.write("COMMIT;\n")
EOF
SCRIPT_BYTES=$(stat -c %s inserts.sql)

create_db() {  # connect string
  printf "CREATE DATABASE '%s' USER 'SYSDBA' PASSWORD 'masterkey' DEFAULT CHARACTER SET UTF8;\n" "$1" >create.sql
  printf "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), NOTE VARCHAR(80));\nCOMMIT;\n" >>create.sql
  isql-fb -q -i create.sql
}

count_rows() {  # connect string
  echo "SELECT COUNT(*) FROM T;" | isql-fb -q -user SYSDBA -password masterkey "$1" | awk 'NF==1 && $1 ~ /^[0-9]+$/ {print $1}'
}

# Runs a command under /usr/bin/time; sets SECONDS_TAKEN and PEAK_KB.
timed() {
  /usr/bin/time -f "%e %M" -o time.out "$@" >run.out 2>&1 || { cat run.out >&2; return 1; }
  read -r SECONDS_TAKEN PEAK_KB <time.out
}

report() {  # label, veskrun's -D, isql's database, their connect strings, the floor's connect string
  local label=$1 vdb=$2 idb=$3 vconnect=$4 iconnect=$5 fconnect=$6
  create_db "$vconnect"
  create_db "$iconnect"
  create_db "$fconnect"
  timed "$FLOOR" "$fconnect" inserts.sql
  local ft=$SECONDS_TAKEN
  timed "$VESKRUN" inserts.sql "-D$vdb" -S
  local vt=$SECONDS_TAKEN vmem=$PEAK_KB
  timed isql-fb -q -ch UTF8 -user SYSDBA -password masterkey -i inserts.sql "$idb"
  local it=$SECONDS_TAKEN imem=$PEAK_KB
  local vrows irows
  vrows=$(count_rows "$vconnect")
  irows=$(count_rows "$iconnect")
  printf "%-9s veskrun %6.2f s (%6d rows/s, peak %5.1f MB)  isql %6.2f s (peak %5.1f MB)  floor %6.2f s  veskrun/isql %.2f  veskrun/floor %.2f  rows %s/%s\n" \
    "$label" "$vt" "$(awk -v r="$ROWS" -v t="$vt" 'BEGIN{print int(r/(t>0?t:0.001))}')" \
    "$(awk -v k="$vmem" 'BEGIN{print k/1024}')" "$it" "$(awk -v k="$imem" 'BEGIN{print k/1024}')" "$ft" \
    "$(awk -v a="$vt" -v b="$it" 'BEGIN{print (b>0? a/b : 0)}')" "$(awk -v a="$vt" -v b="$ft" 'BEGIN{print (b>0? a/b : 0)}')" \
    "$vrows" "$irows"
}

echo "INSERT script: $ROWS statements, $((SCRIPT_BYTES / 1024)) KiB; memory budget 3 x script + 50 MB = $(( (3 * SCRIPT_BYTES) / 1048576 + 50 )) MB"
echo "floor: the client library's execute-immediately per statement, one transaction, nothing parsed (bench/script_floor)"
report embedded veskrun_e.fdb isql_e.fdb veskrun_e.fdb isql_e.fdb floor_e.fdb
report tcp "$WORK/veskrun_t.fdb" "127.0.0.1:$WORK/isql_t.fdb" "127.0.0.1:$WORK/veskrun_t.fdb" "127.0.0.1:$WORK/isql_t.fdb" \
  "127.0.0.1:$WORK/floor_t.fdb"

# A 100,000-row SELECT whose rows are traced into a log file.
echo "SELECT ID, NAME, NOTE FROM T ORDER BY ID;" >select.sql
for side in embedded tcp; do
  if [ "$side" = embedded ]; then db=veskrun_e.fdb; else db=$WORK/veskrun_t.fdb; fi
  timed "$VESKRUN" select.sql "-D$db" -T -Vselect_$side.log
  lines=$(tr '\r' '\n' <select_$side.log | grep -c '^\[.*\] >> ID=' || true)
  printf "SELECT %-9s %7.2f s, %d traced rows (%6d rows/s), log %d MB, peak %.1f MB\n" "$side" "$SECONDS_TAKEN" "$lines" \
    "$(awk -v r="$lines" -v t="$SECONDS_TAKEN" 'BEGIN{print int(r/(t>0?t:0.001))}')" \
    "$(( $(stat -c %s select_$side.log) / 1048576 ))" "$(awk -v k="$PEAK_KB" 'BEGIN{print k/1024}')"
done
