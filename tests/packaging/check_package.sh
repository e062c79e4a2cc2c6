#!/usr/bin/env bash
# The Debian package as a user gets it: built by cpack, read back with
# dpkg-deb, checked by the validators and lintian, and installed and removed
# with apt-get where this run may change the system's packages.
#
# check_package.sh STEP BUILD_DIR OUT_DIR VERSION APP_ID
set -euo pipefail

step=$1 build=$2 out=$3 version=$4 app_id=$5
arch=$(dpkg --print-architecture)
deb=$out/orvane_${version}_${arch}.deb
skip=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs "$@"; fails unless it prints exactly the expected text.
expect_output() {
  local expected=$1 got
  shift
  got=$("$@") || fail "$* exited with $?"
  [ "$got" = "$expected" ] || fail "$*: expected '$expected', got '$got'"
}

# Unpacks the package into $root, removed when the step ends.
extract() {
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  dpkg-deb -x "$deb" "$root"
}

# The cells of a file from byte OFFSET on, as hexadecimal pairs.
cells_from() {
  od -An -v -tx1 -j "$2" "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'
}

build_package() {
  rm -rf "$out"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
  [ -f "$deb" ] || fail "no $deb; cpack wrote: $(ls "$out")"
}

# The control fields, the files held, and the versions that must agree.
check_contents() {
  expect_output orvane dpkg-deb -f "$deb" Package
  expect_output "$version" dpkg-deb -f "$deb" Version
  expect_output "$arch" dpkg-deb -f "$deb" Architecture
  expect_output graphics dpkg-deb -f "$deb" Section
  dpkg-deb -f "$deb" Maintainer | grep -Eqx '[^<>]+ <[^<>@ ]+@[^<>@ ]+>' ||
    fail "Maintainer is no name and address: $(dpkg-deb -f "$deb" Maintainer)"
  # A synopsis line of at most 80 characters, then a longer description.
  local description
  description=$(dpkg-deb -f "$deb" Description)
  [ "$(head -n1 <<<"$description" | wc -c)" -le 81 ] || fail "synopsis too long"
  [ "$(wc -l <<<"$description")" -ge 3 ] || fail "no long description"
  # Depends is computed from the binaries: versioned entries for the C library
  # and Qt, plus the platform plugins that no binary names.
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in 'libc6 (>= ' 'libqt6widgets6 (>= ' 'libstdc++6 (>= ' 'qt6-qpa-plugins'; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks '$needed': $depends"
  done

  # Exactly these files, owned by root, programs executable and the rest not.
  local listing files
  listing=$(dpkg-deb -c "$deb")
  files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
  local expected
  expected=$(sort <<EOF
./usr/bin/orvane
./usr/bin/orvane-cli
./usr/share/applications/$app_id.desktop
./usr/share/doc/orvane/changelog.gz
./usr/share/doc/orvane/copyright
./usr/share/icons/hicolor/32x32/apps/orvane.png
./usr/share/man/man1/orvane-cli.1.gz
./usr/share/man/man1/orvane.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
$(cd "$build/apps/orvane-cli" && find openseadragon -type f | sed 's|^|./usr/share/orvane/|')
EOF
)
  [ "$files" = "$expected" ] || fail "files differ:$(diff <(echo "$expected") <(echo "$files"))"
  awk '{ want = "-rw-r--r--" }
       $1 ~ /^d/ { want = "drwxr-xr-x" }
       $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// { want = "-rwxr-xr-x" }
       $1 != want || $2 != "root/root" { print $1, $2, $6, "instead of", want; bad = 1 }
       END { exit bad }' <<<"$listing" || fail "ownership or modes"

  extract
  # The changelog and the AppStream releases name this version first.
  zcat "$root/usr/share/doc/orvane/changelog.gz" >"$root/changelog"
  expect_output "$version" dpkg-parsechangelog -l "$root/changelog" -S Version
  expect_output "$version" sed -n '0,/<release /s/.*<release version="\([^"]*\)".*/\1/p' \
    "$root/usr/share/metainfo/$app_id.metainfo.xml"
  # The packaged manual page holds every line of the packaged companion's
  # --help, words and order kept, however help2man laid them out.
  local page
  # Headings such as "Options:" become the page's sections.
  page=$(LC_ALL=C MANWIDTH=1000 man -l "$root/usr/share/man/man1/orvane-cli.1.gz" | col -bx |
    tr -s ' \n' '  ')
  while read -r line; do
    line=$(sed -E 's/^(Usage|or): *//' <<<"$line" | tr -s ' ' ' ')
    [ -z "$line" ] || [[ $line =~ ^[A-Z][a-z\ ]*:$ ]] || [[ $page == *"$line"* ]] ||
      fail "orvane-cli(1) lacks: $line"
  done < <("$root/usr/bin/orvane-cli" --help)
}

# The desktop entry, the AppStream metadata naming it, and the icon it names,
# as installed.
check_validators() {
  extract
  local desktop=$root/usr/share/applications/$app_id.desktop
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  appstreamcli validate-tree --no-net --strict "$root" || fail "appstreamcli validate-tree"
  local icon
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  compgen -G "$root/usr/share/icons/hicolor/*/apps/$icon.png" >/dev/null ||
    fail "no icon '$icon' under usr/share/icons/hicolor"
}

check_lintian() {
  lintian --fail-on error,warning "$deb"
}

# Installs with apt-get, uses the programs from /usr/bin, removes, and finds
# nothing left. Only where packages may be installed, and only when nothing
# named orvane is there already, which this would replace and then remove.
check_install_remove() {
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit $skip; }
  command -v apt-get >/dev/null || { echo "SKIP: no apt-get here"; exit $skip; }
  if dpkg-query -W -f='${db:Status-Abbrev}' orvane 2>/dev/null | grep -q '^.[^n]'; then
    echo "SKIP: a package orvane is installed on this machine"
    exit $skip
  fi
  for program in /usr/bin/orvane /usr/bin/orvane-cli; do
    [ ! -e "$program" ] || { echo "SKIP: $program exists outside the package"; exit $skip; }
  done

  work=$(mktemp -d)
  # Removed again however the step ends, a stop by ctest's timeout included.
  trap 'apt-get remove -y -qq orvane >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
  trap 'exit 1' INT TERM
  local apt=(apt-get -y -qq -o DPkg::Lock::Timeout=300)
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install --no-install-recommends "$(realpath "$deb")" \
    >"$work/install.log" 2>&1 || fail "apt-get install: $(cat "$work/install.log")"
  local installed
  installed=$(dpkg -L orvane)

  expect_output "orvane-cli $version" /usr/bin/orvane-cli --version
  if ldd /usr/bin/orvane | grep -q 'not found'; then
    fail "orvane lacks libraries: $(ldd /usr/bin/orvane)"
  fi
  # A 4 x 4 layer of 0..15 row by row: its finest layer comes out in Z-order.
  printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f' >"$work/ramp.004"
  (cd "$work" && /usr/bin/orvane-cli convert ramp.004 >convert.log) ||
    fail "convert: $(cat "$work/convert.log")"
  expect_output "21" stat -c %s "$work/ramp.PYR"
  expect_output "00 01 04 05 02 03 06 07 08 09 0c 0d 0a 0b 0e 0f" cells_from "$work/ramp.PYR" 5
  /usr/bin/orvane-cli load "$work/ramp.PYR" >/dev/null || fail "load of the converted pyramid"

  DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove orvane >"$work/remove.log" 2>&1 ||
    fail "apt-get remove: $(cat "$work/remove.log")"
  if dpkg-query -W -f='${db:Status-Abbrev}' orvane 2>/dev/null | grep -q '^.[^n]'; then
    fail "dpkg still knows orvane: $(dpkg-query -W -f='${db:Status-Abbrev}' orvane)"
  fi
  while read -r path; do
    [ -d "$path" ] || [ ! -e "$path" ] || fail "left behind: $path"
  done <<<"$installed"
  [ ! -e /usr/share/doc/orvane ] || fail "left behind: /usr/share/doc/orvane"
}

case $step in
build) build_package ;;
contents) check_contents ;;
validators) check_validators ;;
lintian) check_lintian ;;
install) check_install_remove ;;
*) fail "unknown step $step" ;;
esac
