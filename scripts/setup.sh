#!/usr/bin/env bash
# Installs what the build and the tests need from Debian's packages (only
# what is missing), generates the locales the tests use, and configures and
# builds the project in build/. Sourced by run.sh and test.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  locales fonts-liberation xdg-utils clang-format
  libreoffice-writer-nogui libreoffice-calc-nogui shapelib libshp-dev
  poppler-utils help2man lintian
  pybind11-dev python3-dev python3-numpy python3-pandas python3-dask python3-distributed
  python3-pytest
  r-base-core
)
TEST_LOCALES=(en_US.UTF-8 en_GB.UTF-8 de_DE.UTF-8)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "setup: need root (or sudo) to run: $*" >&2; return 1
  fi
}

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

generate_locales() {
  local need=()
  for l in "${TEST_LOCALES[@]}"; do
    local short="${l%.UTF-8}.utf8"
    if ! locale -a 2>/dev/null | grep -qx "$short"; then need+=("$l"); fi
  done
  if [ ${#need[@]} -gt 0 ]; then
    echo "setup: generating locales ${need[*]}"
    for l in "${need[@]}"; do
      as_root sed -i "s/^# *\(${l//./\\.} UTF-8\)/\1/" /etc/locale.gen
      grep -q "^${l//./\\.} UTF-8" /etc/locale.gen || echo "$l UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    done
    as_root locale-gen >/dev/null
  fi
}

build_project() {
  # MENSOR_WERROR=ON (as .ci/run sets it): warnings fail the build.
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMENSOR_WERROR="${MENSOR_WERROR:-OFF}" >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)"
}

install_missing_packages
generate_locales
build_project
