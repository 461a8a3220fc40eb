#!/usr/bin/env bash
# Peak memory (maximum resident set size, GNU time) and wall time of
# mensor-survey on what it has to refuse before reading (a device that never
# ends, a pipe, a line of 64 MiB: exit 2 at once, a few MB) and on a large
# survey and CSV import (memory grows with the table).
#
#   bench/survey_tool_memory.sh [BUILD_DIR]     (default: build/ of this checkout)
#   ROWS=200000 bench/survey_tool_memory.sh build
#
# Needs mensor-survey built in BUILD_DIR, python3 and /usr/bin/time (Debian
# package "time"). Writes about 200 MB to a temporary folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
ROWS="${ROWS:-1000000}"
TOOL="$BUILD/bin/mensor-survey"

for f in "$TOOL" /usr/bin/time; do
  if [ ! -x "$f" ]; then
    echo "missing $f; build it: cmake --build $BUILD --target mensor-survey" >&2
    exit 1
  fi
done

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export MENSOR_HOME="$BUILD/bin"

source "$ROOT/bench/measure.sh"

# Expected: exit 2, the reason named.
measure "table /dev/zero" "$TOOL" table /dev/zero
echo "  $(tail -n 1 "$WORK/err")"
mkfifo "$WORK/x.qns"
measure "table FIFO x.qns" "$TOOL" table "$WORK/x.qns"
echo "  $(tail -n 1 "$WORK/err")"
{
  printf 'dmy\r\n'
  head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' x
  printf '\r\n'
} > "$WORK/long.qns"
measure "table, a 64 MiB line" "$TOOL" table "$WORK/long.qns"
echo "  $(tail -n 1 "$WORK/err")"
cp "$WORK/long.qns" "$WORK/long.csv"
measure "import, a 64 MiB line" "$TOOL" import "$WORK/long.csv" "$WORK/out.qns"
echo "  $(tail -n 1 "$WORK/err")"
rm -f "$WORK/long.qns" "$WORK/long.csv"

# A large survey, made by the import of a large CSV file.
python3 - "$ROWS" "$WORK/big.csv" <<'PY'
import sys
rows, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w") as f:
    f.write("CLUSTER,TEAM,ID,HH,SEX,MONTHS,WEIGHT,OEDEMA,MEASURE,HEIGHT\n")
    for i in range(rows):
        f.write(f'{1 + i % 30},{1 + i % 4},{i + 1},{i // 3},{"mf"[i % 2]},{6 + i % 54},'
                f'{7 + (i % 90) / 10:.1f},n,{"lh"[i % 2]},{65 + (i % 400) / 10:.1f}\n')
PY
echo "$ROWS rows: CSV $(du -h "$WORK/big.csv" | cut -f1), $(nproc) cores"
measure "import CSV" "$TOOL" import "$WORK/big.csv" "$WORK/big.qns"
echo "  survey file $(du -h "$WORK/big.qns" | cut -f1)"
measure "table of it" "$TOOL" table "$WORK/big.qns"
measure "check of it" "$TOOL" check "$WORK/big.qns"
