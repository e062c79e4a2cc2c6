# Shared by run.sh, test.sh and bench/compare.sh: installs what is missing,
# configures and builds. Sourced, not run.

Orvane_Packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  qt6-base-dev libgl-dev
  fonts-liberation2 xvfb xauth xclip xdotool
  x11-utils       # xprop, which reads a window's class under Xvfb in the tests
  dpkg-dev file help2man man-db lintian appstream desktop-file-utils
  imagemagick  # a picture tool users have, to read exported pictures and the screen back
  chromium     # the browser that opens the pages of orvane-cli tiles in the tests
  bindfs       # a FUSE file system without unnamed files, for the saving tests
  libtiff-dev     # the pyramidal TIFF export's directories, and the TIFF pictures import reads
  libwebp-dev     # the WebP pictures import reads (and the tests' lossless WebP fixtures)
  libdeflate-dev  # the pyramidal TIFF export's deflate
  gdal-bin        # gdalinfo and GDAL's reading of the exported TIFF in the tests
  python3-gdal    # GDAL's cloud-optimised layout check, and its reading of each overview
  libgdal-dev     # the GDAL driver's headers and library (build)
  python3-rasterio  # rasterio, which reads pyramid files through the driver in the tests
  libvips-tools   # libvips reads the exported TIFF and the exported PNG in the tests
  clang-format-14 # the formatting of the sources, as .clang-format says
  qt6-svg-dev     # Qt SVG, which draws the PNG icons from the scalable one at build time
)

# Node.js and npm fetch OpenSeadragon in the set-up (and run the browser
# test's driver): Debian's on a fresh machine. An npm from elsewhere is kept:
# NodeSource's nodejs carries its own and conflicts with Debian's npm.
Orvane_Npm_Packages=(nodejs npm)

# ensure_packages [PACKAGE...]: those given, or Orvane's own.
ensure_packages() {
  local missing=() p
  if [ $# -eq 0 ]; then
    set -- "${Orvane_Packages[@]}"
    command -v npm >/dev/null || set -- "$@" "${Orvane_Npm_Packages[@]}"
  fi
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
  "${sudo[@]}" "${apt[@]}" update -qq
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
  if ! npm ci --prefix "$Orvane_Viewer" --no-audit --no-fund --loglevel=error >"$log" 2>&1; then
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

# Everything the build and the tests need from outside.
set_up() {
  ensure_packages
  ensure_viewer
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

# The build folder of run.sh and the scripts: build unless ORVANE_BUILD_DIR names another.
Orvane_Build_Dir=${ORVANE_BUILD_DIR:-build}

# make_packages DIR: in DIR, a build of only what the packages hold (no
# tests, no benchmarks), and the three packages made from it by cpack.
make_packages() {
  local dir=$1 log
  build "$dir" -DORVANE_TESTS=OFF -DORVANE_BENCHMARKS=OFF
  log=$(cd "$dir" && cpack -G DEB 2>&1) || { echo "$log" >&2; return 1; }
}

# Installs what is missing and builds in that folder.
build_default() {
  set_up
  build "$Orvane_Build_Dir"
}
