# Shared by run.sh, test.sh and bench/compare.sh: installs what is missing,
# configures and builds. Sourced, not run.

Orvane_Packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  qt6-base-dev libgl-dev
  fonts-liberation2 xvfb xauth xclip xdotool
  dpkg-dev file help2man man-db lintian appstream desktop-file-utils
  imagemagick  # a picture tool users have, to read exported pictures and the screen back
  chromium     # the browser that opens the pages of orvane-cli tiles in the tests
  bindfs       # a FUSE file system without unnamed files, for the saving tests
  libtiff-dev     # the pyramidal TIFF export's directories, and the TIFF pictures import reads
  libdeflate-dev  # the pyramidal TIFF export's deflate
  gdal-bin        # gdalinfo and GDAL's reading of the exported TIFF in the tests
  python3-gdal    # GDAL's cloud-optimised layout check, and its reading of each overview
  libvips-tools   # libvips reads the exported TIFF and the exported PNG in the tests
)

# Node.js and npm install OpenSeadragon into the build (and the browser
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
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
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

# Installs what is missing and builds in that folder.
build_default() {
  ensure_packages
  build "$Orvane_Build_Dir"
}
