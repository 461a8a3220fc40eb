# Sourced by the memory scripts. measure LABEL COMMAND...: one run of the
# command, its output dropped; prints the exit status, the peak memory and
# the wall time. Needs WORK (a scratch folder) and /usr/bin/time.
measure() {
  local label="$1"
  shift
  local status=0
  /usr/bin/time -f '%M %e' -o "$WORK/time" "$@" > /dev/null 2> "$WORK/err" || status=$?
  local kb seconds
  read -r kb seconds < <(tail -n 1 "$WORK/time")
  printf '%-34s exit %s  %6.1f MB max RSS  %6s s\n' "$label" "$status" \
    "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$seconds"
}
