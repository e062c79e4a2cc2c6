#!/usr/bin/env bash
# The three Debian packages as a user gets them, orvane-cli (the companion
# alone), orvane (the desktop program) and orvane-gdal (the GDAL driver):
# made as scripts/package.sh makes
# them, from a build of only what they hold, read back with dpkg-deb, checked by the validators and lintian, and installed and
# removed with apt-get, each alone, where this run may change the system's
# packages.
#
# check_package.sh STEP SOURCE_DIR OUT_DIR VERSION APP_ID RELEASE_DATE
# (OUT_DIR: the packages' build, kept from one run to the next)
set -euo pipefail

step=$1 source=$2 out=$3 version=$4 app_id=$5 release_date=$6
arch=$(dpkg --print-architecture)
packages=(orvane-cli orvane orvane-gdal)
# GDAL's plugin folder, beside its library.
gdal_plugins=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/gdalplugins
skip=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The file of package $1.
deb_of() {
  echo "$out/${1}_${version}_${arch}.deb"
}

# Runs "$@"; fails unless it prints exactly the expected text.
expect_output() {
  local expected=$1 got
  shift
  got=$("$@") || fail "$* exited with $?"
  [ "$got" = "$expected" ] || fail "$*: expected '$expected', got '$got'"
}

# Unpacks the packages named into $root, removed when the step ends.
extract() {
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  local package
  for package in "$@"; do dpkg-deb -x "$(deb_of "$package")" "$root"; done
}

# The cells of a file from byte OFFSET on, as hexadecimal pairs.
cells_from() {
  od -An -v -tx1 -j "$2" "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'
}

build_packages() {
  rm -f "$out"/*.deb
  (cd "$source" && . scripts/common.sh && make_packages "$out") >"$out.log" 2>&1 ||
    fail "make_packages: $(tail -n 40 "$out.log")"
  # Nothing but what the packages hold: no test or benchmark program, no test.
  local extra
  extra=$(find "$out" -type f -executable \( -name '*_tests' -o -name '*_benchmarks' \
    -o -name 'orvane-samples' -o -name 'orvane-screenshots' \))
  [ -z "$extra" ] || fail "the packages' build built: $extra"
  ! grep -rqs --include=CTestTestfile.cmake add_test "$out" || fail "the packages' build has tests"
  local package
  for package in "${packages[@]}"; do
    [ -f "$(deb_of "$package")" ] || fail "no $(deb_of "$package"); cpack wrote: $(ls "$out")"
  done
  # Exactly these: no package of install rules that name no component.
  [ "$(ls "$out"/*.deb | wc -l)" -eq ${#packages[@]} ] || fail "cpack wrote: $(ls "$out"/*.deb)"
}

# The control fields of package $1 that every package shares.
check_common_fields() {
  local deb
  deb=$(deb_of "$1")
  expect_output "$1" dpkg-deb -f "$deb" Package
  expect_output "$version" dpkg-deb -f "$deb" Version
  expect_output "$arch" dpkg-deb -f "$deb" Architecture
  expect_output graphics dpkg-deb -f "$deb" Section
  dpkg-deb -f "$deb" Maintainer | grep -Eqx '[^<>]+ <[^<>@ ]+@[^<>@ ]+>' ||
    fail "Maintainer is no name and address: $(dpkg-deb -f "$deb" Maintainer)"
  # A synopsis line of at most 80 characters, then a longer description.
  local description
  description=$(dpkg-deb -f "$deb" Description)
  [ "$(head -n1 <<<"$description" | wc -c)" -le 81 ] || fail "$1: synopsis too long"
  [ "$(wc -l <<<"$description")" -ge 3 ] || fail "$1: no long description"
}

# Package $1 holds exactly the files listed on standard input, owned by root,
# programs executable and the rest not.
check_files() {
  local listing files expected
  listing=$(dpkg-deb -c "$(deb_of "$1")")
  files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
  expected=$(sort)
  [ "$files" = "$expected" ] || fail "$1: files differ:$(diff <(echo "$expected") <(echo "$files"))"
  awk '{ want = "-rw-r--r--" }
       $1 ~ /^d/ { want = "drwxr-xr-x" }
       $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// { want = "-rwxr-xr-x" }
       $1 != want || $2 != "root/root" { print $1, $2, $6, "instead of", want; bad = 1 }
       END { exit bad }' <<<"$listing" || fail "$1: ownership or modes"
}

# The date in the .TH line of manual page $1.
page_date() {
  zcat "$1" | sed -n 's/^\.TH [^ ]* "*1"* "\([^"]*\)".*/\1/p'
}

# The control fields, the files held, and the versions and dates that must agree.
check_contents() {
  local package
  for package in "${packages[@]}"; do check_common_fields "$package"; done
  # Each Depends is computed from its binary: versioned entries for the C
  # library, and for the desktop program Qt and the platform plugins that no
  # binary names. The companion's names no Qt at all; the desktop program
  # recommends the companion.
  local cli_depends desktop_depends needed
  cli_depends=$(dpkg-deb -f "$(deb_of orvane-cli)" Depends)
  for needed in 'libc6 (>= ' 'libstdc++6 (>= ' 'zlib1g (>= ' 'libjpeg62-turbo (>= '; do
    [[ $cli_depends == *"$needed"* ]] || fail "orvane-cli: Depends lacks '$needed': $cli_depends"
  done
  [[ $cli_depends != *qt* ]] || fail "orvane-cli depends on Qt: $cli_depends"
  desktop_depends=$(dpkg-deb -f "$(deb_of orvane)" Depends)
  for needed in 'libc6 (>= ' 'libqt6widgets6 (>= ' 'libstdc++6 (>= ' 'qt6-qpa-plugins'; do
    [[ $desktop_depends == *"$needed"* ]] || fail "orvane: Depends lacks '$needed': $desktop_depends"
  done
  [[ $(dpkg-deb -f "$(deb_of orvane)" Recommends) == *orvane-cli* ]] ||
    fail "orvane does not recommend orvane-cli"
  # The driver depends on the GDAL library it was built against, and on
  # neither Qt nor the companion.
  local gdal_depends
  gdal_depends=$(dpkg-deb -f "$(deb_of orvane-gdal)" Depends)
  for needed in 'libc6 (>= ' 'libstdc++6 (>= ' 'libgdal32 (>= '; do
    [[ $gdal_depends == *"$needed"* ]] || fail "orvane-gdal: Depends lacks '$needed': $gdal_depends"
  done
  [[ $gdal_depends != *qt* && $gdal_depends != *orvane* ]] ||
    fail "orvane-gdal depends on Qt or the companion: $gdal_depends"

  check_files orvane-cli <<EOF
./usr/bin/orvane-cli
./usr/share/doc/orvane-cli/changelog.gz
./usr/share/doc/orvane-cli/copyright
./usr/share/man/man1/orvane-cli.1.gz
$(cd "$out/apps/orvane-cli" && find openseadragon pyramid-page pyramid.html -type f | sed 's|^|./usr/share/orvane/|')
EOF
  check_files orvane <<EOF
./usr/bin/orvane
./usr/share/applications/$app_id.desktop
./usr/share/doc/orvane/changelog.gz
./usr/share/doc/orvane/copyright
$(for side in 16 22 24 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${side}x${side}/apps/orvane.png"; done)
./usr/share/icons/hicolor/scalable/apps/orvane.svg
./usr/share/man/man1/orvane.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
./usr/share/mime/packages/$app_id.xml
EOF
  check_files orvane-gdal <<EOF
./$gdal_plugins/gdal_Orvane.so
./usr/share/doc/orvane-gdal/changelog.gz
./usr/share/doc/orvane-gdal/copyright
EOF

  extract "${packages[@]}"
  # The changelogs and the AppStream releases name this version first, with
  # the changelog's date, which both manual pages carry in one format.
  for package in "${packages[@]}"; do
    zcat "$root/usr/share/doc/$package/changelog.gz" >"$root/changelog"
    expect_output "$version" dpkg-parsechangelog -l "$root/changelog" -S Version
    expect_output "$release_date" \
      date -u -d "$(dpkg-parsechangelog -l "$root/changelog" -S Date)" +%Y-%m-%d
  done
  local metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
  expect_output "$version" sed -n '0,/<release /s/.*<release version="\([^"]*\)".*/\1/p' "$metainfo"
  expect_output "$release_date" sed -n '0,/<release /s/.*<release [^>]*date="\([^"]*\)".*/\1/p' \
    "$metainfo"
  local page
  for page in orvane orvane-cli; do
    expect_output "$release_date" page_date "$root/usr/share/man/man1/$page.1.gz"
  done
  # The pages stand alone: they send the user to no source file, which no
  # package installs.
  for page in orvane orvane-cli; do
    ! zcat "$root/usr/share/man/man1/$page.1.gz" | grep -E '(^|[ (])src/|\.(h|cpp)([^a-z]|$)' ||
      fail "$page(1) names a source file"
  done
  # The companion's page has sections of its own for the exit status, the file formats and examples.
  local sections section
  sections=$(zcat "$root/usr/share/man/man1/orvane-cli.1.gz" | sed -n 's/^\.SH "*\([^"]*\)"*$/\1/p')
  for section in OPTIONS "EXIT STATUS" "FILE FORMATS" EXAMPLES; do
    grep -qx "$section" <<<"$sections" || fail "orvane-cli(1) has no section $section: $sections"
  done
  # The packaged manual page holds every line of the packaged companion's
  # --help, words and order kept, however help2man laid them out.
  # Headings such as "Options:" become the page's sections.
  page=$(LC_ALL=C MANWIDTH=1000 man -l "$root/usr/share/man/man1/orvane-cli.1.gz" | col -bx |
    tr -s ' \n' '  ')
  while read -r line; do
    line=$(sed -E 's/^(Usage|or): *//' <<<"$line" | tr -s ' ' ' ')
    [ -z "$line" ] || [[ $line =~ ^[A-Z][a-z\ ]*:$ ]] || [[ $page == *"$line"* ]] ||
      fail "orvane-cli(1) lacks: $line"
  done < <("$root/usr/bin/orvane-cli" --help)
}

# The desktop entry, the AppStream metadata naming it, the icons it names and
# the type of pyramid files, as installed.
check_validators() {
  extract orvane
  local desktop=$root/usr/share/applications/$app_id.desktop
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
  appstreamcli validate-tree --no-net --strict "$root" || fail "appstreamcli validate-tree"
  # The icon in every size, each drawn from the scalable one, which is the
  # window icon's 32 x 32 design: at 32 pixels and its multiples exactly its
  # pixels (repeated), at the other sizes that design shrunk (the largest
  # averaged down to the size, within a few levels of gray).
  local icon side png design scalable
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  scalable=$root/usr/share/icons/hicolor/scalable/apps/$icon.svg
  [ -f "$scalable" ] || fail "no scalable icon '$icon' under usr/share/icons/hicolor"
  design=$(convert "$source/resources/orvane.xpm" -background black -alpha background rgba:- | md5sum)
  for side in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${side}x${side}/apps/$icon.png
    [ -f "$png" ] || fail "no icon '$icon' of side $side under usr/share/icons/hicolor"
    expect_output "${side}x${side}" identify -format '%wx%h' "$png"
    if [ $((side % 32)) -eq 0 ]; then
      [ "$(convert "$png" -sample 32x32 -background black -alpha background rgba:- | md5sum)" = \
        "$design" ] || fail "the $side pixel icon is not the design's pixels repeated"
    else
      local largest=$root/usr/share/icons/hicolor/256x256/apps/$icon.png difference
      convert "$largest" -filter box -resize "${side}x${side}" "$root/shrunk.png"
      # "RMSE (RMSE relative to the full range)"
      difference=$(compare -metric RMSE "$png" "$root/shrunk.png" null: 2>&1 || true)
      [[ $difference =~ ^[0-9.]+\ \(([0-9.e-]+)\)$ ]] || fail "compare: $difference"
      awk -v d="${BASH_REMATCH[1]}" 'BEGIN { exit !(d < 0.03) }' ||
        fail "the $side pixel icon is not the design shrunk: RMSE $difference"
    fi
  done
  # A file manager opens pyramid files with the program: the type's glob, and
  # the desktop entry that names the type and takes the file.
  update-mime-database "$root/usr/share/mime" || fail "update-mime-database"
  grep -qx '50:application/x-orvane-pyramid:\*\.pyr' "$root/usr/share/mime/globs2" ||
    fail "no glob for .PYR files: $(grep orvane "$root/usr/share/mime/globs2")"
  expect_output 'orvane %f' sed -n 's/^Exec=//p' "$desktop"
  expect_output 'application/x-orvane-pyramid;' sed -n 's/^MimeType=//p' "$desktop"
}

check_lintian() {
  local package debs=()
  for package in "${packages[@]}"; do debs+=("$(deb_of "$package")"); done
  lintian --fail-on error,warning "${debs[@]}"
}

# Whether dpkg knows package $1 in any state but not-installed.
known() {
  dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^.[^n]'
}

apt=(apt-get -y -qq -o DPkg::Lock::Timeout=300)

# Installs package $1 alone, without what it recommends.
install_alone() {
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install --no-install-recommends \
    "$(realpath "$(deb_of "$1")")" >"$work/install.log" 2>&1 ||
    fail "apt-get install $1: $(cat "$work/install.log")"
  installed=$(dpkg -L "$1")
}

# Removes package $1 and finds nothing of it left.
remove_and_check() {
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" remove "$1" >"$work/remove.log" 2>&1 ||
    fail "apt-get remove $1: $(cat "$work/remove.log")"
  ! known "$1" || fail "dpkg still knows $1: $(dpkg-query -W -f='${db:Status-Abbrev}' "$1")"
  local path
  while read -r path; do
    [ -d "$path" ] || [ ! -e "$path" ] || fail "left behind by $1: $path"
  done <<<"$installed"
  [ ! -e "/usr/share/doc/$1" ] || fail "left behind: /usr/share/doc/$1"
}

# A 4 x 4 layer of 0..15 row by row, whose finest layer comes out in Z-order.
write_ramp() {
  printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f' >"$1"
}
expect_ramp_pyramid() {
  expect_output "21" stat -c %s "$1"
  expect_output "00 01 04 05 02 03 06 07 08 09 0c 0d 0a 0b 0e 0f" cells_from "$1" 5
}

# The companion alone: it runs, converts and loads, and neither it nor
# anything it depends on, however deep, is Qt.
check_companion_installed() {
  expect_output "orvane-cli $version" /usr/bin/orvane-cli --version
  [ ! -e /usr/bin/orvane ] || fail "orvane-cli installed /usr/bin/orvane"
  ! ldd /usr/bin/orvane-cli | grep -E 'not found|libQt' || fail "orvane-cli's libraries"
  local closure
  closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances orvane-cli | grep -v '^ ' | sort -u)
  grep -q '^libc6$' <<<"$closure" || fail "no libc6 among the dependencies: $closure"
  ! grep -Ei 'qt' <<<"$closure" || fail "orvane-cli pulls in Qt"
  write_ramp "$work/ramp.004"
  (cd "$work" && /usr/bin/orvane-cli convert ramp.004 >convert.log) ||
    fail "convert: $(cat "$work/convert.log")"
  expect_ramp_pyramid "$work/ramp.PYR"
  /usr/bin/orvane-cli load "$work/ramp.PYR" >/dev/null || fail "load of the converted pyramid"
  echo "orvane-cli alone: $(wc -l <<<"$closure") packages in its dependency closure, none of them Qt"
}

# The desktop program alone, without the companion it recommends: it finds
# its libraries, prints its version without a display, converts the layer file
# it is started with, and its file type reached the system's MIME database.
check_desktop_installed() {
  [ ! -e /usr/bin/orvane-cli ] || fail "orvane installed /usr/bin/orvane-cli"
  ! ldd /usr/bin/orvane | grep 'not found' || fail "orvane lacks libraries"
  expect_output "orvane $version" env -u DISPLAY /usr/bin/orvane --version
  mkdir -m 700 "$work/user"
  write_ramp "$work/window.004"
  # Its own user folders, so nothing of the user's is touched; ended once the
  # pyramid is written, as the window stays open.
  (cd "$work" && exec env XDG_RUNTIME_DIR="$work/user" XDG_CONFIG_HOME="$work/user" \
    HOME="$work/user" QT_QPA_PLATFORM=offscreen timeout 30 /usr/bin/orvane window.004) \
    >"$work/orvane.log" 2>&1 &
  local program=$! tries
  for tries in $(seq 200); do
    [ "$(stat -c %s "$work/window.PYR" 2>/dev/null)" != 21 ] || break
    sleep 0.1
  done
  kill "$program" 2>/dev/null || true
  wait "$program" || true
  expect_ramp_pyramid "$work/window.PYR"
  grep -q 'application/x-orvane-pyramid' /usr/share/mime/globs2 ||
    fail "the system's MIME database has no type for .PYR files"
  echo "orvane alone: converted the layer file it was started with"
}

# The driver alone: GDAL's own tools find it where the package put it, with
# no GDAL_DRIVER_PATH, read a pyramid through it and make one with it; it
# links no Qt and the companion is not there.
check_driver_installed() {
  [ ! -e /usr/bin/orvane-cli ] || fail "orvane-gdal installed /usr/bin/orvane-cli"
  ! ldd "/$gdal_plugins/gdal_Orvane.so" | grep -E 'not found|libQt' || fail "the driver's libraries"
  local formats
  formats=$(env -u GDAL_DRIVER_PATH gdalinfo --formats)
  grep -q '^  Orvane -raster- (rwv): ' <<<"$formats" || fail "gdalinfo --formats lacks Orvane: $formats"
  write_ramp "$work/ramp.raw"
  { printf 'P5\n4 4\n255\n' && cat "$work/ramp.raw"; } >"$work/ramp.pgm"
  env -u GDAL_DRIVER_PATH gdal_translate -q -of Orvane "$work/ramp.pgm" "$work/ramp.PYR" \
    >"$work/translate.log" 2>&1 || fail "gdal_translate -of Orvane: $(cat "$work/translate.log")"
  expect_ramp_pyramid "$work/ramp.PYR"
  env -u GDAL_DRIVER_PATH gdalinfo "$work/ramp.PYR" | grep -qx 'Driver: Orvane/.*' ||
    fail "gdalinfo does not open the pyramid with the driver"
  echo "orvane-gdal alone: gdalinfo lists the driver, gdal_translate made a pyramid with it"
}

# Installs each package alone, in turn, uses its program from /usr/bin (the
# driver through GDAL's tools), removes it and finds nothing left. Only where
# packages may be installed, and only when none of them is there already,
# which this would replace and then remove.
check_install_remove() {
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit $skip; }
  command -v apt-get >/dev/null || { echo "SKIP: no apt-get here"; exit $skip; }
  # One such check on the machine at a time, whichever build or checkout runs
  # it: another one's removal would take these packages away half-way. The
  # lock's file goes when the check ends; one that waited and then holds a
  # file removed meanwhile tries again on the one that has the name now.
  lock=/run/lock/orvane-package-install.lock
  for (( ; ; )); do
    exec 9>>"$lock"
    flock -w 900 9 || fail "another package install check held the lock for 15 minutes"
    [ "$(stat -L -c %d:%i /dev/fd/9)" != "$(stat -c %d:%i "$lock" 2>/dev/null)" ] || break
    exec 9>&-
  done
  trap 'rm -f "$lock"' EXIT
  local package
  for package in "${packages[@]}"; do
    if known "$package"; then
      echo "SKIP: a package $package is installed on this machine"
      exit $skip
    fi
    [ ! -e "/usr/bin/$package" ] || { echo "SKIP: /usr/bin/$package exists outside the package"; exit $skip; }
  done

  work=$(mktemp -d)
  # Removed again however the step ends, a stop by ctest's timeout included.
  # Each known one alone: apt-get removes nothing when one named is unknown.
  trap 'for p in "${packages[@]}"; do ! known "$p" || apt-get remove -y -qq "$p" >/dev/null 2>&1 || true; done
        rm -rf "$work" "$lock"' EXIT
  trap 'exit 1' INT TERM

  install_alone orvane-cli
  check_companion_installed
  remove_and_check orvane-cli

  install_alone orvane
  check_desktop_installed
  remove_and_check orvane
  ! grep -q 'application/x-orvane-pyramid' /usr/share/mime/globs2 ||
    fail "the type of .PYR files stayed in the system's MIME database"

  install_alone orvane-gdal
  check_driver_installed
  remove_and_check orvane-gdal
  ! env -u GDAL_DRIVER_PATH gdalinfo --formats | grep -q '^  Orvane ' ||
    fail "GDAL still lists the driver once its package is removed"
}

case $step in
build) build_packages ;;
contents) check_contents ;;
validators) check_validators ;;
lintian) check_lintian ;;
install) check_install_remove ;;
*) fail "unknown step $step" ;;
esac
