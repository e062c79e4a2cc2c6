#!/usr/bin/env bash
# Installs what building and running the window need (Debian 12), builds the
# window and the sample layers alone in build-run (no companion, no tests:
# ./test.sh builds everything in build), makes a folder of sample layer files
# and starts Orvane in it, so the first File > Open Layer... has something to open.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set): run it from a desktop session, or as xvfb-run ./run.sh" >&2
  exit 1
fi
. scripts/common.sh
dir=build-run
set_up_window
build "$dir" -DORVANE_COMPANION=OFF -DORVANE_TESTS=OFF -DORVANE_BENCHMARKS=OFF --target orvane orvane-samples
samples=$dir/samples
if [ ! -f "$samples/picture.2K" ]; then
  mkdir -p "$samples"
  "$dir"/tools/orvane-samples "$samples"
fi
orvane=$(realpath "$dir/apps/orvane/orvane")
cd "$samples"
exec "$orvane"
