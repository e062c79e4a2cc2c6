#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite on the
# offscreen platform, the tests that need a real window under Xvfb, and the
# core once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

ensure_packages
jobs=$(nproc)

build build
(cd build && ctest --output-on-failure -j "$jobs" -LE xvfb)
if ctest --test-dir build -N -L xvfb | grep -q 'Total Tests: [1-9]'; then
  # One at a time: the windows share one screen and one clipboard.
  (cd build && xvfb-run -a -s '-screen 0 1280x1024x24' ctest --output-on-failure -L xvfb)
fi

build build-sanitize -DORVANE_CORE_ONLY=ON -DORVANE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
(cd build-sanitize && ctest --output-on-failure -j "$jobs")
