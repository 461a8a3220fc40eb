#!/usr/bin/env bash
# Times mensor-zscores on a deterministic table of 1,000,000 children, output
# to /dev/null, against the 3 s wall-time target. Prints every run, the best
# and the median (the figure to compare builds by on a shared machine).
#
#   bench/zscores_1m.sh [BUILD_DIR]      (default: build/ of this checkout)
#   RUNS=5 ROWS=200000 bench/zscores_1m.sh build
#
# Needs the targets mensor-zscores and make_children built in BUILD_DIR.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
ROWS="${ROWS:-1000000}"
RUNS="${RUNS:-3}"
TARGET_S=3
TOOL="$BUILD/bin/mensor-zscores"
GENERATOR="$BUILD/bench/make_children"

for f in "$TOOL" "$GENERATOR"; do
  if [ ! -x "$f" ]; then
    echo "missing $f; build it: cmake --build $BUILD --target mensor-zscores make_children" >&2
    exit 1
  fi
done

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
TABLE="$WORK/children.tsv"
"$GENERATOR" "$ROWS" > "$TABLE"
# The reference table of this build, whatever MENSOR_HOME the caller has.
export MENSOR_HOME="$BUILD/bin"

echo "$ROWS rows, $(du -h "$TABLE" | cut -f1) of input, $(nproc) cores"

now() { date +%s.%N; }

# run LABEL COMMAND...: RUNS timed runs; each, the best and the median printed.
run() {
  local label="$1"
  shift
  local times=()
  for _ in $(seq "$RUNS"); do
    local start end seconds
    start="$(now)"
    "$@" > /dev/null
    end="$(now)"
    seconds="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')"
    times+=("$seconds")
    printf '  %-28s %6s s\n' "$label" "$seconds"
  done
  local best median verdict
  read -r best median < <(printf '%s\n' "${times[@]}" | sort -n |
    awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
                              printf "%s %.3f\n", t[1], m }')
  verdict="$(awk -v s="$best" -v t="$TARGET_S" 'BEGIN { print (s <= t) ? "within" : "OVER" }')"
  printf '%-30s best %6s s, median %6s s wall, target %s s: %s\n' "$label" "$best" "$median" \
    "$TARGET_S" "$verdict"
}

run "growth standard, FILE" "$TOOL" --reference standard "$TABLE"
run "growth standard, stdin" sh -c '"$0" --reference standard < "$1"' "$TOOL" "$TABLE"
run "NCHS, FILE" "$TOOL" --reference nchs "$TABLE"
