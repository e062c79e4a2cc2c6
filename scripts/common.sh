# Shared by run.sh, test.sh and the scripts: installs what is missing,
# configures and builds. Sourced, not run.

# What building and running the window need (run.sh).
Orvane_Window_Packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  qt6-svg-dev     # Qt SVG, which draws the PNG icons from the scalable one at build time
  fonts-liberation2  # the window's fonts: fontconfig maps its "Courier New" to Liberation Mono
)

# What the companion, its packages and the GDAL driver add (scripts/package.sh, test.sh).
Orvane_Companion_Packages=(
  libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libtiff-dev     # the pyramidal TIFF export's directories, and the TIFF pictures import reads
  libwebp-dev     # the WebP pictures import reads (and the tests' lossless WebP fixtures)
  libdeflate-dev  # the pyramidal TIFF export's deflate
  libgdal-dev     # the GDAL driver's headers and library
  help2man dpkg-dev  # the manual pages, dated by the changelog (dpkg-parsechangelog)
  file            # what cpack reads the programs' libraries with, for the packages' dependencies
)

# What the tests add (test.sh, and the scripts that make the README's pictures).
Orvane_Test_Packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xclip xdotool
  x11-utils       # xprop, which reads a window's class under Xvfb in the tests
  man-db lintian appstream desktop-file-utils  # the packages' manual pages, metadata and rules
  imagemagick     # a picture tool users have, to read exported pictures and the screen back
  chromium        # the browser that opens the pages of orvane-cli tiles in the tests
  bindfs          # a FUSE file system without unnamed files, for the saving tests
  gdal-bin        # gdalinfo and GDAL's reading of the exported TIFF in the tests
  python3-gdal    # GDAL's cloud-optimised layout check, and its reading of each overview
  python3-rasterio  # rasterio, which reads pyramid files through the driver in the tests
  libvips-tools   # libvips reads the exported TIFF and the exported PNG in the tests
  clang-format-14 # the formatting of the sources, as .clang-format says
)

# Node.js and npm fetch OpenSeadragon for the companion (and run the browser
# tests' drivers): Debian's on a fresh machine. An npm from elsewhere is kept:
# NodeSource's nodejs carries its own and conflicts with Debian's npm.
Orvane_Npm_Packages=(nodejs npm)

# ensure_packages PACKAGE...: installs those that are missing, from Debian's
# archive (its lists brought up to date once a run).
Orvane_Apt_Updated=
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # Waits up to five minutes for the package lock (held by unattended
  # upgrades, say) instead of failing at once.
  local apt=(apt-get -o DPkg::Lock::Timeout=300)
  [ -n "$Orvane_Apt_Updated" ] || "${sudo[@]}" "${apt[@]}" update -qq
  Orvane_Apt_Updated=1
  "${sudo[@]}" "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
}

# OpenSeadragon from the npm registry into third_party/openseadragon, at the
# version its package-lock.json pins, where the build copies it from; again
# only when that lock changed. When the registry cannot be reached, one line
# says so and the set-up stops.
Orvane_Viewer=third_party/openseadragon
ensure_viewer() {
  local stamp=$Orvane_Viewer/node_modules/.orvane-package-lock.json log
  cmp -s "$Orvane_Viewer/package-lock.json" "$stamp" && return 0
  log=$(mktemp)
  # One try more, two seconds on, for a passing failure: npm's own retries
  # would hold a refused certificate for over a minute before it says so.
  if ! npm ci --prefix "$Orvane_Viewer" --no-audit --no-fund --loglevel=error \
    --fetch-retries=1 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=2000 >"$log" 2>&1; then
    local code
    code=$(sed -n -E 's/^npm (ERR!|error) code //p' "$log" | head -n1)
    [ -z "$code" ] || rm -f "$log"
    echo "Set-up failed: npm could not fetch OpenSeadragon from $(npm config get registry)" \
      "(${code:-see $log}): give npm a way to the registry (proxy, CA: npm config), then run this again" >&2
    exit 1
  fi
  rm -f "$log"
  cp "$Orvane_Viewer/package-lock.json" "$stamp"
}

# What building and running the window need (run.sh): no npm, no OpenSeadragon.
set_up_window() {
  ensure_packages "${Orvane_Window_Packages[@]}"
}

# What the companion needs as well, and the packages given: npm and its fetch
# of OpenSeadragon first, so that a registry out of reach stops the set-up
# before the long installation.
set_up_companion() {
  command -v npm >/dev/null || ensure_packages "${Orvane_Npm_Packages[@]}"
  ensure_viewer
  ensure_packages "${Orvane_Window_Packages[@]}" "${Orvane_Companion_Packages[@]}" "$@"
}

# What the tests need as well.
set_up_tests() {
  set_up_companion "${Orvane_Test_Packages[@]}"
}

# build DIR [cmake options...] [--target TARGET...]: everything, or only the
# targets given, showing each step, and nothing when everything is up to date.
build() {
  local dir=$1 options=() targets=()
  shift
  while [ $# -gt 0 ] && [ "$1" != --target ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && targets=("$@")
  cmake -S . -B "$dir" -G Ninja -Wno-dev "${options[@]}" >/dev/null
  cmake --build "$dir" "${targets[@]}" | sed -u '/^ninja: no work to do\.$/d'
}

# The build folder of test.sh and the scripts: build unless ORVANE_BUILD_DIR names another.
Orvane_Build_Dir=${ORVANE_BUILD_DIR:-build}

# make_packages DIR: in DIR, a build of only what the packages hold (no
# tests, no benchmarks), and the three packages made from it by cpack.
make_packages() {
  local dir=$1 log
  build "$dir" -DORVANE_COMPANION=ON -DORVANE_TESTS=OFF -DORVANE_BENCHMARKS=OFF
  log=$(cd "$dir" && cpack -G DEB 2>&1) || { echo "$log" >&2; return 1; }
}
