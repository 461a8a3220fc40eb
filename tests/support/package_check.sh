#!/usr/bin/env bash
# Builds the Debian package from the build folder, has lintian check it,
# installs it into a scratch root with `dpkg --root`, runs a tool and the
# program from there (as an unprivileged user, so that the program folder is
# read-only to it), and removes it again.
# package_check.sh BUILD_DIR VERSION DATABASE [PYTHON_INSTALL_DIR]
# (DATABASE: a child database the user already has in the data folder)
set -euo pipefail
BUILD_DIR="$1" VERSION="$2" DATABASE="$3" PYTHON_DIR="${4:-}"
fail() { echo "package check: $*" >&2; exit 1; }
# dpkg --root installs files owned by root, and the check runs the programs
# as another user; both need root.
if [ "$(id -u)" -ne 0 ]; then
  echo "package check: skipped, needs root (dpkg --root, setpriv)"
  exit 77
fi

T="$(mktemp -d /tmp/mensor-package.XXXXXX)"
trap 'rm -rf "$T"' EXIT
chmod 755 "$T"

(cd "$BUILD_DIR" && cpack -G DEB -B "$T/out" >"$T/cpack.log" 2>&1) || { cat "$T/cpack.log"; fail "cpack failed"; }
DEB="$(find "$T/out" -name "mensor_${VERSION}_amd64.deb" | head -n1)"
[ -n "$DEB" ] || { ls -R "$T/out"; fail "no mensor_${VERSION}_amd64.deb"; }

# No error from lintian; warnings are shown.
lintian "$DEB" >"$T/lintian.log" 2>&1 || true
cat "$T/lintian.log"
if grep -q '^E: ' "$T/lintian.log"; then fail "lintian reports errors"; fi

CONTENTS="$(dpkg-deb -c "$DEB" | awk '{print $6}')"
for f in ./usr/lib/mensor/mensor2005 ./usr/lib/mensor/mensor-zscores ./usr/lib/mensor/mensor-childdb \
         ./usr/lib/mensor/mensor-survey ./usr/lib/mensor/language.dat ./usr/lib/mensor/mensor_qor2005.dat \
         ./usr/bin/mensor2005 ./usr/bin/mensor-zscores ./usr/share/applications/mensor.desktop \
         ./usr/share/icons/hicolor/scalable/apps/mensor.svg ./usr/share/metainfo/org.mensor.mensor.metainfo.xml; do
  grep -qx -- "$f" <<<"$CONTENTS" || fail "the package lacks $f"
done
if command -v help2man >/dev/null; then
  for p in mensor2005 mensor-zscores mensor-childdb mensor-survey; do
    grep -qx -- "./usr/share/man/man1/$p.1.gz" <<<"$CONTENTS" || fail "the package lacks the manual page of $p"
  done
fi
if [ -n "$PYTHON_DIR" ] && [ -d "$BUILD_DIR/python/mensor" ]; then
  grep -q -- "^./usr/$PYTHON_DIR/mensor/" <<<"$CONTENTS" || fail "the package lacks the Python module"
fi
dpkg-deb -f "$DEB" Depends | grep -q libqt6widgets6 || fail "no dependencies from dpkg-shlibdeps"

# A scratch root that dpkg treats as a system of its own.
R="$T/root"
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates" "$R/var/lib/dpkg/triggers"
touch "$R/var/lib/dpkg/status"
dpkg --root="$R" --force-depends -i "$DEB" >"$T/dpkg.log" 2>&1 || { cat "$T/dpkg.log"; fail "dpkg -i failed"; }
dpkg-query --admindir="$R/var/lib/dpkg" -W -f='${Status}\n' mensor | grep -q "install ok installed" ||
  fail "not installed"
BEFORE="$(ls -la "$R/usr/lib/mensor")"

# Run as "nobody", to whom the installed program folder is read-only.
USER_HOME="$T/home"
mkdir -p "$USER_HOME"
chown nobody "$USER_HOME"
as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
run() { as_user env -i PATH=/usr/bin:/bin HOME="$USER_HOME" XDG_DATA_HOME="$USER_HOME/data" "$@"; }

printf 'sex\tage_days\tweight_kg\theight_cm\nm\t365\t9.6\t75.7\n' >"$T/table.tsv"
chmod 644 "$T/table.tsv"
OUT="$(run "$R/usr/bin/mensor-zscores" "$T/table.tsv")" || fail "mensor-zscores failed"
Z="$(awk -F'\t' 'NR==1{for(i=1;i<=NF;i++) if($i=="z_wa") c=i} NR==2{print $c}' <<<"$OUT")"
[ -n "$Z" ] || { echo "$OUT"; fail "mensor-zscores gave no weight-for-age z-score from the installed reference file"; }
run "$R/usr/bin/mensor2005" --version | grep -qx "mensor2005 $VERSION" || fail "mensor2005 --version"

# The program opens (it is still running when stopped) and keeps the user's
# files in the data folder; what is already there stays as it is, and a
# second start changes nothing there.
DATA="$USER_HOME/data/mensor"
mkdir -p "$DATA"
cp "$DATABASE" "$DATA/mensor_data_qor.dat"
chown -R nobody "$USER_HOME"
HAD="$(sha256sum "$DATA/mensor_data_qor.dat")"
start() {
  local rc=0
  run QT_QPA_PLATFORM=offscreen timeout 5 "$R/usr/bin/mensor2005" >"$T/program.log" 2>&1 || rc=$?
  [ "$rc" -eq 124 ] || { cat "$T/program.log"; fail "mensor2005 ended by itself (exit $rc)"; }
}
start
[ -f "$DATA/mensor.ini" ] || { ls -la "$USER_HOME" "$DATA" || true; fail "no mensor.ini in $DATA"; }
FIRST="$(sha256sum "$DATA/mensor.ini")"
start
[ "$(sha256sum "$DATA/mensor.ini")" = "$FIRST" ] || fail "the second start rewrote mensor.ini"
[ "$(ls -la "$R/usr/lib/mensor")" = "$BEFORE" ] || fail "the program wrote into /usr/lib/mensor"
[ "$(sha256sum "$DATA/mensor_data_qor.dat")" = "$HAD" ] || fail "a start changed the user's database"
# The tools read the same data folder.
KEYS="$(run "$R/usr/bin/mensor-childdb" list)" || fail "mensor-childdb list failed"
[ -n "$KEYS" ] || fail "mensor-childdb did not read the database in $DATA"

dpkg --root="$R" -r mensor >"$T/dpkg.log" 2>&1 || { cat "$T/dpkg.log"; fail "dpkg -r failed"; }
[ ! -e "$R/usr/lib/mensor" ] && [ ! -e "$R/usr/bin/mensor2005" ] || fail "files left after removal"
[ -f "$DATA/mensor.ini" ] || fail "removal took the user's files"
echo "package check: $(basename "$DEB") built, installed, started and removed"
