#!/usr/bin/env bash
# Whole-program speed: the same 100,000-INSERT script (one transaction) run by
# veskrun and by Firebird's isql, each into a fresh database, on the embedded
# engine (relative path) and over TCP (absolute path, which veskrun sends to
# 127.0.0.1); then a 100,000-row SELECT traced with -T into a log file.
# Prints times, their ratios (also to the client library's own floor for the
# same statements, bench/script_floor) and peak memory. Needs a built veskrun and the
# server on 127.0.0.1:3050 (scripts/firebird-server.sh start).
#   bench/run_bench.sh [build-dir]     (BENCH_ROWS, BENCH_ROUNDS: defaults 100000 and 3)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
VESKRUN=$BUILD/runner/veskrun
FLOOR=$BUILD/bench/script_floor
ROWS=${BENCH_ROWS:-100000}
ROUNDS=${BENCH_ROUNDS:-3}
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
  /usr/bin/time -f "%e %M" -o "$WORK/time.out" "$@" >"$WORK/run.out" 2>&1 || { cat "$WORK/run.out" >&2; return 1; }
  read -r SECONDS_TAKEN PEAK_KB <"$WORK/time.out"
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# One round: floor, veskrun and isql, each on a fresh database, in an order
# that rotates with the round (a shared machine makes single runs noisy).
# Appends "floor veskrun isql veskrun-peak-kB isql-peak-kB" to $1.
round() {  # results file, round number, side
  local out=$1 n=$2 side=$3 dir=$WORK/$3_$2
  mkdir -p "$dir" && chmod 777 "$dir"
  local prefix=""
  [ "$side" = tcp ] && prefix="127.0.0.1:"
  local ft vt it vmem imem
  for who in $(echo "floor veskrun isql floor veskrun" | cut -d' ' -f$((n % 3 + 1))-$((n % 3 + 3))); do
    create_db "$prefix$dir/$who.fdb"
    case $who in
      floor) timed "$FLOOR" "$prefix$dir/$who.fdb" inserts.sql; ft=$SECONDS_TAKEN ;;
      veskrun)
        # Embedded: a relative path; TCP: the absolute path, which veskrun sends to 127.0.0.1.
        if [ "$side" = tcp ]; then timed "$VESKRUN" "$WORK/inserts.sql" "-D$dir/$who.fdb" -S
        else (cd "$dir" && timed "$VESKRUN" "$WORK/inserts.sql" "-D$who.fdb" -S); read -r SECONDS_TAKEN PEAK_KB <"$WORK/time.out"; fi
        vt=$SECONDS_TAKEN; vmem=$PEAK_KB ;;
      isql) timed isql-fb -q -ch UTF8 -user SYSDBA -password masterkey -i inserts.sql "$prefix$dir/$who.fdb"
        it=$SECONDS_TAKEN; imem=$PEAK_KB ;;
    esac
    local rows
    rows=$(count_rows "$prefix$dir/$who.fdb")
    [ "$rows" = "$ROWS" ] || { echo "$who on $side left $rows rows" >&2; exit 1; }
  done
  echo "$ft $vt $it $vmem $imem" >>"$out"
  rm -rf "$dir"
}

report() {  # side
  local side=$1 results=$WORK/$1.results
  : >"$results"
  for n in $(seq 1 "$ROUNDS"); do round "$results" "$n" "$side"; done
  local ft vt it vmem imem
  ft=$(cut -d' ' -f1 "$results" | median); vt=$(cut -d' ' -f2 "$results" | median); it=$(cut -d' ' -f3 "$results" | median)
  vmem=$(cut -d' ' -f4 "$results" | sort -n | tail -1); imem=$(cut -d' ' -f5 "$results" | sort -n | tail -1)
  printf "%-9s veskrun %6.2f s (%6d stmt/s)  isql %6.2f s  floor %6.2f s  veskrun/isql %.2f  veskrun/floor %.2f  peak veskrun %.1f MB, isql %.1f MB\n" \
    "$side" "$vt" "$(awk -v r="$ROWS" -v t="$vt" 'BEGIN{print int(r/(t>0?t:0.001))}')" "$it" "$ft" \
    "$(awk -v a="$vt" -v b="$it" 'BEGIN{print (b>0? a/b : 0)}')" "$(awk -v a="$vt" -v b="$ft" 'BEGIN{print (b>0? a/b : 0)}')" \
    "$(awk -v k="$vmem" 'BEGIN{print k/1024}')" "$(awk -v k="$imem" 'BEGIN{print k/1024}')"
}

echo "INSERT script: $ROWS statements, $((SCRIPT_BYTES / 1024)) KiB; memory budget 3 x script + 50 MB = $(( (3 * SCRIPT_BYTES) / 1048576 + 50 )) MB"
echo "floor: the client library's execute-immediately per statement, one transaction, nothing parsed (bench/script_floor)"
echo "median of $ROUNDS rounds; times are whole processes (start, attach, load, parse, run, commit)"
report embedded
report tcp

# A 100,000-row SELECT whose rows are traced into a log file.
echo "SELECT ID, NAME, NOTE FROM T ORDER BY ID;" >select.sql
for side in embedded tcp; do
  if [ "$side" = embedded ]; then db=select_e.fdb; create_db "$db"; else db=$WORK/select_t.fdb; create_db "127.0.0.1:$db"; fi
  "$VESKRUN" inserts.sql "-D$db" -S >/dev/null
  timed "$VESKRUN" select.sql "-D$db" -T -Vselect_$side.log
  lines=$(tr '\r' '\n' <select_$side.log | grep -c '^\[.*\] >> ID=' || true)
  printf "SELECT %-9s %7.2f s, %d traced rows (%6d rows/s), log %d MB, peak %.1f MB\n" "$side" "$SECONDS_TAKEN" "$lines" \
    "$(awk -v r="$lines" -v t="$SECONDS_TAKEN" 'BEGIN{print int(r/(t>0?t:0.001))}')" \
    "$(( $(stat -c %s select_$side.log) / 1048576 ))" "$(awk -v k="$PEAK_KB" 'BEGIN{print k/1024}')"
done
