#!/usr/bin/env bash
# Two program instances on one program folder, TRIALS times (default 12):
# each opens the child database as the assessment window does, saves its own
# child five times and closes it, ROUNDS times (default 40), both at once.
# Counts the saves reported as made and checks that the last of each is in
# the file, and that nothing was set aside or left behind. See
# tests/individual/instance_saver.cpp.
#
#   bench/two_instances.sh [TRIALS] [ROUNDS]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
SAVER="$BUILD/tests/instance_saver"
TOOL="$BUILD/bin/mensor-childdb"
TRIALS="${1:-12}"
ROUNDS="${2:-40}"
[ -x "$SAVER" ] && [ -x "$TOOL" ] ||
  { echo "build first: cmake --build build --target instance_saver mensor-childdb" >&2; exit 2; }
DIR="$(mktemp -d)"
trap 'rm -rf "$DIR"' EXIT

saved=0 refused=0 missing=0 aside=0
for ((t = 1; t <= TRIALS; t++)); do
  rm -rf "$DIR/folder" && mkdir "$DIR/folder"
  printf 'dmy\r\n\r\n' > "$DIR/folder/mensor_data_qor.dat"
  "$SAVER" save "$DIR/folder" First "$ROUNDS" > "$DIR/First.out" &
  first=$!
  "$SAVER" save "$DIR/folder" Second "$ROUNDS" > "$DIR/Second.out" &
  second=$!
  wait "$first" "$second"
  for name in First Second; do
    saved=$((saved + $(grep -c '^saved' "$DIR/$name.out" || true)))
    refused=$((refused + $(grep -c '^refused' "$DIR/$name.out" || true)))
    last="$(grep '^saved' "$DIR/$name.out" | tail -n 1 | cut -d' ' -f2 || true)"
    [ -n "$last" ] || continue
    if ! MENSOR_HOME="$DIR/folder" "$TOOL" show "$name Instance 1" 2>/dev/null |
        grep -q "version $last\$"; then
      missing=$((missing + 1))
      echo "trial $t: the last save of $name (version $last) is not in the file" >&2
    fi
  done
  aside=$((aside + $(find "$DIR/folder" -name '*.unfinished-*' -o -name '*.tmp' -o -name '*.new' |
                     wc -l)))
done
echo "trials: $TRIALS, saves reported made: $saved, refused (read-only): $refused"
echo "last saves missing: $missing, files set aside or left behind: $aside"
[ "$missing" -eq 0 ] && [ "$aside" -eq 0 ]
