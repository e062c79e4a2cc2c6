#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every
# test: the whole suite on the offscreen platform, the tests that need a real
# window under Xvfb, and the offscreen suite once more under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

set_up_tests
jobs=$(nproc)

# ctest names a skipped test but not why: each skip's reason, from the log of
# the last run in DIR (a GoogleTest skip's message, or a script's "SKIP:" line).
skip_reasons() {
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
       /^SKIP: / { print "Skipped " name ": " substr($0, 7) }
       / Skipped$/ { reason = 1; next }
       /^\[  SKIPPED \]/ { reason = 0 }
       reason { print "Skipped " name ": " $0 }' "$1/Testing/Temporary/LastTest.log"
}

# The house style of .clang-format, as Debian 12's clang-format reads it:
# a source that differs fails here, before anything is built.
find apps bench src tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format-14 --dry-run --Werror

build build
(cd build && ctest --output-on-failure -j "$jobs" -LE xvfb)
skip_reasons build
if ctest --test-dir build -N -L xvfb | grep -q 'Total Tests: [1-9]'; then
  # One at a time: the windows share one screen and one clipboard.
  (cd build && xvfb-run -a -s '-screen 0 1280x1024x24' ctest --output-on-failure -L xvfb)
  skip_reasons build
fi

# Only the tests that run offscreen are built here (offscreen_tests: every
# test program but the Xvfb ones), and the manual pages the descriptions test
# reads: no benchmarks, tools, package or Xvfb tests, whose unbuilt
# placeholders ctest is told to pass over. -O1 with line
# tables builds quicker than -O2 -g, and its reports still name the lines.
build build-sanitize -DORVANE_CORE_ONLY=OFF -DORVANE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=None \
  "-DCMAKE_CXX_FLAGS=-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  --target offscreen_tests orvane_packaging_files
(cd build-sanitize && ctest --output-on-failure -j "$jobs" -LE 'xvfb|package' -E '_xvfb_tests_NOT_BUILT$')
skip_reasons build-sanitize
