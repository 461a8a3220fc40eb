#!/usr/bin/env bash
# Kills a save with SIGKILL at random moments, KILLS times (default 300),
# and checks each time that the file is the old or the new version, never
# half of one or one that was not made, and that no backup generation is
# missing: right after the kill (check-cut) and after the recovery the next
# start or Open makes (check). Without --survey it kills the child
# database's save (bench/save_loop.cpp), with it the survey window's Save
# (bench/survey_save_loop.cpp).
#
#   bench/kill_during_save.sh [--survey] [KILLS] [FOLDER]
#
# FOLDER (default: a fresh temporary folder, removed at the end) should be
# on the disk the data lives on; BUILD_DIR names the build.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--survey" ]; then
  shift
  TARGET=survey_save_loop FILE=survey.qns WHAT="a survey.qns" AT=open
else
  TARGET=save_loop FILE=mensor_data_qor.dat WHAT="a child database" AT=start
fi
LOOP="${BUILD_DIR:-$ROOT/build}/bench/$TARGET"
KILLS="${1:-300}"
if [ -n "${2:-}" ]; then
  DIR="$2"
  mkdir -p "$DIR"
else
  DIR="$(mktemp -d)"
  trap 'rm -rf "$DIR"' EXIT
fi
[ -x "$LOOP" ] || { echo "build first: cmake --build build --target $TARGET" >&2; exit 2; }
if [ -e "$DIR/$FILE" ]; then
  echo "$DIR already holds $WHAT" >&2
  exit 2
fi

"$LOOP" init "$DIR"
kills=0 made=0 unfinished=0 clean=0 failed=0
first="$("$LOOP" check "$DIR")"
for ((i = 1; i <= KILLS; i++)); do
  "$LOOP" run "$DIR" 2>/dev/null &
  pid=$!
  # 0 to 79 ms: the start, and somewhere inside one of the saves after it.
  sleep "0.0$((RANDOM % 80 / 10))$((RANDOM % 10))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kills=$((kills + 1))

  if [ -e "$DIR/$FILE.new" ]; then
    made=$((made + 1))
  elif [ -s "$DIR/$FILE.tmp" ]; then
    unfinished=$((unfinished + 1))
  else
    clean=$((clean + 1))
  fi
  if ! "$LOOP" check-cut "$DIR" >/dev/null ||
    ! "$LOOP" recover "$DIR" 2>/dev/null ||
    ! last="$("$LOOP" check "$DIR")"; then
    failed=$((failed + 1))
    echo "kill $i: the files are not as they should be (kept in $DIR)" >&2
    trap - EXIT
    break
  fi
  # Checked by check: a beginning of the next version, never put in place.
  rm -f "$DIR/$FILE".unfinished-*
done

echo "kills: $kills of $KILLS, failed: $failed"
echo "cut off after the new version was made (finished at the $AT): $made"
echo "cut off before it was made (set aside at the $AT): $unfinished"
echo "cut off between two saves or in the start: $clean"
echo "from ${first} to ${last:-?}"
[ "$failed" -eq 0 ]
