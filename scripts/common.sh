# Shared by run.sh, test.sh and bench/compare.sh: installs what is missing,
# configures and builds. Sourced, not run.

Orvane_Packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev
  qt6-base-dev libgl-dev
  fonts-liberation2 xvfb xauth xclip xdotool
  dpkg-dev file help2man man-db lintian appstream desktop-file-utils
  imagemagick  # a picture tool users have, to read exported pictures and the screen back
)

# ensure_packages [PACKAGE...]: those given, or Orvane's own.
ensure_packages() {
  local missing=() p
  [ $# -gt 0 ] || set -- "${Orvane_Packages[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build DIR [cmake options...] [--target TARGET...]: everything, or only the targets given.
build() {
  local dir=$1 options=() targets=()
  shift
  while [ $# -gt 0 ] && [ "$1" != --target ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && targets=("$@")
  cmake -S . -B "$dir" -G Ninja -Wno-dev "${options[@]}" >/dev/null
  cmake --build "$dir" "${targets[@]}" -- --quiet
}

# The build folder of run.sh and the scripts: build unless ORVANE_BUILD_DIR names another.
Orvane_Build_Dir=${ORVANE_BUILD_DIR:-build}

# Installs what is missing and builds in that folder.
build_default() {
  ensure_packages
  build "$Orvane_Build_Dir"
}
