#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds only what the packages hold (no
# tests, no benchmarks) in build-package, and makes there the three Debian
# packages orvane-cli_<version>_<arch>.deb (the companion alone),
# orvane_<version>_<arch>.deb (the desktop program) and
# orvane-gdal_<version>_<arch>.deb (the GDAL driver); prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
dir=build-package
set_up_companion
make_packages "$dir"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
for package in orvane-cli orvane orvane-gdal; do
  realpath "$dir/${package}_${version}_$(dpkg --print-architecture).deb"
done
