#!/usr/bin/env bash
# Sets everything up, builds, and starts the program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/scripts/setup.sh"
exec "$BUILD_DIR/bin/mensor2005"
