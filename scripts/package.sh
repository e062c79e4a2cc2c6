#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and makes the two Debian
# packages orvane-cli_<version>_<arch>.deb (the companion alone) and
# orvane_<version>_<arch>.deb (the desktop program) in the build folder;
# prints their paths.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
dir=$Orvane_Build_Dir
build_default
log=$(cd "$dir" && cpack -G DEB 2>&1) || { echo "$log" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
for package in orvane-cli orvane; do
  realpath "$dir/${package}_${version}_$(dpkg --print-architecture).deb"
done
