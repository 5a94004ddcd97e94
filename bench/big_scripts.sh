#!/usr/bin/env bash
# Big scripts: peak memory and time of veskrun beside isql's, each run on a
# fresh database.
#  - four scripts of BIG_MB (default 100) MiB: short INSERTs (about 1.85 million
#    at 100 MiB), the same INSERTs in a skipped directive branch, one comment,
#    and one statement (which the server may refuse);
#  - a NOTES_MB (default 50) MiB script of block comments, line comments and
#    7 KB literals (about 1,000 INSERTs), run in pairs (veskrun and isql in
#    alternating order) on the embedded engine and over TCP; the median of the
#    pairs' ratios is printed.
# Needs a built veskrun and the server on 127.0.0.1:3050. Inputs go to a
# scratch folder under /tmp (about 3 x BIG_MB + NOTES_MB MiB), removed at exit.
#   bench/big_scripts.sh [build-dir]   (BIG_SIDES: "embedded tcp" by default;
#                                       NOTES_ROUNDS: pairs per side, default 5;
#                                       BIG_ONLY: memory|notes to run one half;
#                                       BIG_ISQL=0: no isql runs in the memory half)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
VESKRUN=$BUILD/runner/veskrun
[ -x "$VESKRUN" ] || { echo "no veskrun in $BUILD: build first" >&2; exit 1; }
BIG_MB=${BIG_MB:-100}
NOTES_MB=${NOTES_MB:-50}
SIDES=${BIG_SIDES:-embedded tcp}
ROUNDS=${NOTES_ROUNDS:-5}
ONLY=${BIG_ONLY:-}
WITH_ISQL=${BIG_ISQL:-1}

WORK=$(mktemp -d /tmp/veskrun-big-XXXXXX)
chmod 777 "$WORK"  # the server creates and opens the TCP databases here
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

python3 - "$BIG_MB" "$NOTES_MB" <<'EOF'
import sys
big = int(sys.argv[1]) * 1024 * 1024
notes = int(sys.argv[2]) * 1024 * 1024

def inserts(out, size):
    written, i = 0, 0
    lines = []
    while written < size:
        i += 1
        line = f"INSERT INTO T (ID, NAME) VALUES ({i}, 'row {i}');\n"
        lines.append(line)
        written += len(line)
        if len(lines) == 10000:
            out.write("".join(lines)); lines = []
    out.write("".join(lines))
    return i

with open("inserts.sql", "w") as out:
    count = inserts(out, big - len("COMMIT;\n"))
    out.write("COMMIT;\n")
with open("inserts.count", "w") as out:
    out.write(str(count))
with open("skipped.sql", "w") as out:
    out.write("{$IFEXISTS SELECT 1 FROM RDB$DATABASE WHERE 1 = 0}\n")
    inserts(out, big - 80)
    out.write("{$ENDIF}\nCOMMIT;\n")
text_line = ("Lorem ipsum dolor sit amet; it's -- a /* line of text, begin end case as " * 2)[:99] + "\n"
with open("comment.sql", "w") as out:
    out.write("/*\n")
    out.write(text_line * ((big - 8) // len(text_line)))
    out.write("*/\n")
with open("statement.sql", "w") as out:
    quoted = text_line.replace("'", "''")
    out.write("INSERT INTO T (ID, NAME) VALUES (1, '")
    out.write(quoted * ((big - 60) // len(quoted)))
    out.write("');\nCOMMIT;\n")
with open("notes.sql", "w") as out:
    block = "/*" + ("c" * 99 + "\n") * 200 + " */\n"
    line_comments = ("-- " + "l" * 96 + " ; begin end\n") * 200
    literal = ("s" * 60 + "; it''s -- /* */ begin end" + "\n") * 80
    n, written = 0, 0
    while written < notes:
        n += 1
        group = block + line_comments + f"INSERT INTO NOTES (ID, BODY) VALUES ({n}, '{literal}');\n"
        out.write(group)
        written += len(group)
    out.write("COMMIT;\n")
with open("notes.count", "w") as out:
    out.write(str(n))
EOF

create_db() {  # connect string
  printf "CREATE DATABASE '%s' USER 'SYSDBA' PASSWORD 'masterkey' DEFAULT CHARACTER SET UTF8;\n" "$1" >create.sql
  printf "CREATE TABLE T (ID INTEGER, NAME VARCHAR(20));\nCREATE TABLE NOTES (ID INTEGER, BODY VARCHAR(8000));\nCOMMIT;\n" >>create.sql
  isql-fb -q -i create.sql
}

count_rows() {  # connect string, table
  echo "SELECT COUNT(*) FROM $2;" | isql-fb -q -user SYSDBA -password masterkey "$1" | awk 'NF==1 && $1 ~ /^[0-9]+$/ {print $1}'
}

# Runs one program on one script into a fresh database under /usr/bin/time -v;
# sets SECONDS_TAKEN, PEAK_KB and EXIT_CODE.
#   measure veskrun|isql embedded|tcp script
measure() {
  local who=$1 side=$2 script=$3 dir
  dir=$(mktemp -d "$WORK/db-XXXXXX")
  chmod 777 "$dir"
  local db=$dir/run.fdb prefix=""
  [ "$side" = tcp ] && prefix="127.0.0.1:"
  create_db "$prefix$db"
  EXIT_CODE=0
  case $who in
    # Embedded: a relative path; TCP: the absolute path, which veskrun sends to 127.0.0.1.
    veskrun)
      if [ "$side" = tcp ]; then
        /usr/bin/time -v -o "$WORK/time.out" "$VESKRUN" "$WORK/$script" "-D$db" -S >"$WORK/run.out" 2>&1 || EXIT_CODE=$?
      else
        (cd "$dir" && /usr/bin/time -v -o "$WORK/time.out" "$VESKRUN" "$WORK/$script" -Drun.fdb -S) >"$WORK/run.out" 2>&1 ||
          EXIT_CODE=$?
      fi ;;
    isql)
      /usr/bin/time -v -o "$WORK/time.out" isql-fb -q -ch UTF8 -user SYSDBA -password masterkey -i "$WORK/$script" \
        "$prefix$db" >"$WORK/run.out" 2>&1 || EXIT_CODE=$? ;;
  esac
  PEAK_KB=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.out")
  SECONDS_TAKEN=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$WORK/time.out")
  ROWS_T=$(count_rows "$prefix$db" T)
  ROWS_NOTES=$(count_rows "$prefix$db" NOTES)
  rm -rf "$dir"
}

mb() { awk -v k="$1" 'BEGIN{printf "%.0f", k/1024}'; }

memory_table() {
  local expected
  expected=$(cat inserts.count)
  echo "Peak memory (MiB, /usr/bin/time -v), bound 2 x script + 50 MiB; rows: rows left in T; exit: the program's exit code"
  printf "%-9s %-10s %9s %7s | %12s %8s %6s %9s | %12s %8s %6s %9s\n" side script "size MiB" bound \
    "veskrun peak" seconds exit rows "isql peak" seconds exit rows
  for side in $SIDES; do
    for script in inserts skipped comment statement; do
      local size bound line
      size=$(stat -c %s "$script.sql")
      bound=$(( (2 * size) / 1048576 + 50 ))
      measure veskrun "$side" "$script.sql"
      local vpeak=$PEAK_KB vt=$SECONDS_TAKEN vexit=$EXIT_CODE vrows=$ROWS_T
      line=$(printf "%-9s %-10s %9.1f %7d | %12s %8.2f %6d %9s" "$side" "$script" \
        "$(awk -v s="$size" 'BEGIN{print s/1048576}')" "$bound" "$(mb "$vpeak")" "$vt" "$vexit" "$vrows")
      if [ "$script" = skipped ]; then
        line="$line | isql has no directives"
      elif [ "$WITH_ISQL" = 0 ]; then
        line="$line | isql not run"
      else
        measure isql "$side" "$script.sql"
        line="$line | $(printf "%12s %8.2f %6d %9s" "$(mb "$PEAK_KB")" "$SECONDS_TAKEN" "$EXIT_CODE" "$ROWS_T")"
      fi
      [ "$(mb "$vpeak")" -le "$bound" ] || line="$line  OVER THE BOUND"
      if [ "$script" = inserts ] && [ "$vrows" != "$expected" ]; then line="$line  (expected $expected rows)"; fi
      echo "$line"
    done
  done
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

notes_pairs() {
  local expected size
  expected=$(cat notes.count)
  size=$(stat -c %s notes.sql)
  echo "Comments and literals: $(awk -v s="$size" 'BEGIN{printf "%.1f", s/1048576}') MiB, $expected INSERTs;" \
    "$ROUNDS pairs per side, order alternating"
  for side in $SIDES; do
    : >"$WORK/pairs"
    for n in $(seq 1 "$ROUNDS"); do
      local order="veskrun isql" vt it vpeak
      [ $((n % 2)) -eq 0 ] && order="isql veskrun"
      for who in $order; do
        measure "$who" "$side" notes.sql
        [ "$EXIT_CODE" -eq 0 ] && [ "$ROWS_NOTES" = "$expected" ] ||
          { echo "$who on $side: exit $EXIT_CODE, $ROWS_NOTES rows" >&2; cat "$WORK/run.out" >&2; exit 1; }
        if [ "$who" = veskrun ]; then vt=$SECONDS_TAKEN; vpeak=$PEAK_KB; else it=$SECONDS_TAKEN; fi
      done
      echo "$vt $it $(awk -v a="$vt" -v b="$it" 'BEGIN{print (b>0 ? a/b : 0)}') $vpeak" >>"$WORK/pairs"
    done
    printf "%-9s veskrun %6.2f s  isql %6.2f s (medians)  veskrun/isql median of pairs %.2f  (pairs: %s)  peak veskrun %s MiB\n" \
      "$side" "$(cut -d' ' -f1 "$WORK/pairs" | median)" "$(cut -d' ' -f2 "$WORK/pairs" | median)" \
      "$(cut -d' ' -f3 "$WORK/pairs" | median)" "$(cut -d' ' -f3 "$WORK/pairs" | tr '\n' ' ' | sed 's/ $//')" \
      "$(mb "$(cut -d' ' -f4 "$WORK/pairs" | sort -n | tail -1)")"
  done
}

[ "$ONLY" = notes ] || memory_table
[ "$ONLY" = memory ] || notes_pairs
