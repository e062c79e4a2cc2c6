#!/usr/bin/env bash
# Makes the README's picture of the page that `orvane-cli tiles` writes: the
# sample picture.2K as Deep Zoom tiles, opened from the disk in headless
# Chromium, into docs/screenshots/tiles-page.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
dir=$Orvane_Build_Dir
set_up_tests
build "$dir"
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-tiles-screenshot-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$dir"/tools/orvane-samples "$work"
"$dir"/apps/orvane-cli/orvane-cli convert "$work/picture.2K" >/dev/null
mkdir "$work/page"
"$dir"/apps/orvane-cli/orvane-cli tiles "$work/picture.PYR" "$work/page/picture.dzi" >/dev/null
# Chromium will not start as root inside its sandbox.
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
mkdir -p docs/screenshots
chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" \
  --window-size=800,600 --virtual-time-budget=8000 \
  --screenshot="$PWD/docs/screenshots/tiles-page.png" "file://$work/page/picture.html" 2>/dev/null
echo "Written: docs/screenshots/tiles-page.png"
