#!/usr/bin/env bash
# Peak memory (maximum resident set size, GNU time) of mensor-zscores on a
# large generated table from FILE and through a pipe, on lines near the
# length limit, and on input that never ends a line. Memory must not grow
# with the input: the figures for 1,000,000 and 9,000,000 rows should be
# about the same.
#
#   bench/zscores_memory.sh [BUILD_DIR]     (default: build/ of this checkout)
#   ROWS=2000000 bench/zscores_memory.sh build
#
# Needs the targets mensor-zscores and make_children built in BUILD_DIR, and
# /usr/bin/time (Debian package "time"). Writes about 300 MB to a temporary
# folder.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
ROWS="${ROWS:-9000000}"
TOOL="$BUILD/bin/mensor-zscores"
GENERATOR="$BUILD/bench/make_children"

for f in "$TOOL" "$GENERATOR" /usr/bin/time; do
  if [ ! -x "$f" ]; then
    echo "missing $f; build it: cmake --build $BUILD --target mensor-zscores make_children" >&2
    exit 1
  fi
done

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export MENSOR_HOME="$BUILD/bin"

source "$ROOT/bench/measure.sh"

for rows in 1000000 "$ROWS"; do
  "$GENERATOR" "$rows" > "$WORK/children.tsv"
  echo "$rows rows, $(du -h "$WORK/children.tsv" | cut -f1) of input, $(nproc) cores"
  measure "  FILE" "$TOOL" "$WORK/children.tsv"
  measure "  through a pipe" sh -c 'cat "$1" | "$0"' "$TOOL" "$WORK/children.tsv"
done
rm -f "$WORK/children.tsv"

# 200 lines just below the 1 MiB line limit.
{
  printf 'sex\tnote\n'
  line="f	$(head -c $((1024 * 1024 - 3)) /dev/zero | tr '\0' x)"
  for _ in $(seq 200); do printf '%s\n' "$line"; done
} > "$WORK/wide.tsv"
measure "200 lines of 1 MiB" "$TOOL" "$WORK/wide.tsv"

# Expected: exit 2, the line named.
measure "/dev/zero (no line end, ever)" "$TOOL" /dev/zero
echo "  $(cat "$WORK/err")"
