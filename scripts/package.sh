#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and makes the Debian package
# orvane_<version>_<arch>.deb in the build folder; prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
dir=$Orvane_Build_Dir
build_default
log=$(cd "$dir" && cpack -G DEB 2>&1) || { echo "$log" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
realpath "$dir/orvane_${version}_$(dpkg --print-architecture).deb"
