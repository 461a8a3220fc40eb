#!/bin/sh
# design_check.sh MENSOR_SURVEY PROGRAM_FOLDER LANGUAGE_FILE
# The comparison with R's survey package; skipped (77) where R or the
# package is not installed (scripts/setup.sh installs both).
if ! command -v Rscript >/dev/null 2>&1; then
  echo "skipped: Rscript is not installed"
  exit 77
fi
if ! Rscript -e 'quit(status = !requireNamespace("survey", quietly = TRUE))' >/dev/null 2>&1; then
  echo "skipped: R's survey package is not installed"
  exit 77
fi
exec Rscript "$(dirname "$0")/design_check.R" "$@"
