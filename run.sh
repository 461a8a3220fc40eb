#!/usr/bin/env bash
# Sets everything up, builds, and starts the program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/scripts/setup.sh"
# The windows come with the main menu; until then this shows the engine at
# work: the batch tool on the sample table.
echo "mensor-zscores on data/samples/children.tsv:"
"$BUILD_DIR/bin/mensor-zscores" "$ROOT/data/samples/children.tsv"
