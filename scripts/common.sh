# Shared by run.sh and test.sh: installs what is missing, configures and builds.
# Sourced, not run.

Orvane_Packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  qt6-base-dev libgl-dev
  fonts-liberation2 xvfb xauth xclip xdotool
  dpkg-dev file help2man man-db lintian appstream desktop-file-utils
  imagemagick  # a picture tool users have, to read exported pictures and the screen back
)

ensure_packages() {
  local missing=() p
  for p in "${Orvane_Packages[@]}"; do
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

# build DIR [cmake options...]
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
  cmake --build "$dir" -- --quiet
}

# The build folder of run.sh and the scripts: build unless ORVANE_BUILD_DIR names another.
Orvane_Build_Dir=${ORVANE_BUILD_DIR:-build}

# Installs what is missing and builds in that folder.
build_default() {
  ensure_packages
  build "$Orvane_Build_Dir"
}
