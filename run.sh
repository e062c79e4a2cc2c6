#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, makes a folder of sample layer
# files and starts Orvane in it, so the first File > Open Layer... has
# something to open.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY is not set): run it from a desktop session, or use ./test.sh" >&2
  exit 1
fi
. scripts/common.sh
dir=$Orvane_Build_Dir
build_default
samples=$dir/samples
if [ ! -f "$samples/picture.2K" ]; then
  mkdir -p "$samples"
  "$dir"/tools/orvane-samples "$samples"
fi
orvane=$(realpath "$dir/apps/orvane/orvane")
cd "$samples"
exec "$orvane"
