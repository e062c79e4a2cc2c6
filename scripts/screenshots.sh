#!/usr/bin/env bash
# Makes the README's pictures of the main window after a conversion and of the
# viewer, under Xvfb, into docs/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
dir=$Orvane_Build_Dir
set_up_tests
build "$dir"
samples=/tmp/orvane-screenshots/samples
rm -rf /tmp/orvane-screenshots
mkdir -p "$samples" docs/screenshots
"$dir"/tools/orvane-samples "$samples"
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' \
  "$dir"/tools/orvane-screenshots "$samples" docs/screenshots
rm -rf /tmp/orvane-screenshots
echo "Written: docs/screenshots/main-window.png docs/screenshots/viewer.png"
scripts/tiles-screenshot.sh
