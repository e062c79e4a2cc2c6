#!/usr/bin/env bash
# Times `orvane-cli import --fit contain` against the tools a user would pick
# for the same job, on a photograph from Debian's archive (a wallpaper of
# plasma-workspace-wallpapers, scaled by libvips to the size of each case):
#  - a 4000 x 3000 JPEG into a .2K layer, and a 24000 x 16000 PNG into a .16K;
#  - ImageMagick: `convert IN -colorspace Gray -resize SxS -gravity center
#    -background black -extent SxS -depth 8 gray:OUT`, under a policy of its
#    own for the run (Debian's refuses pictures over 16000 pixels);
#  - libvips' own pipeline: `vips thumbnail` (shrink-on-load where the format
#    has it), `colourspace b-w`, `embed` centred, `rawsave`; and, as the floor
#    of what libvips takes, `vips thumbnail` alone.
# Rounds are interleaved: each runs every tool once, starting with the next
# one, after a warm-up round. Prints medians, ratios and peak memory, and the
# import's peak against the picture's gray cells + the layer + 64 MiB.
#
#   bench/compare_import.sh [BUILD_DIR]   (default: build; RUNS=N sets the rounds, 3;
#                                          BIG=0 leaves out the 24000 x 16000 case)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}

. scripts/common.sh
. bench/compare_common.sh
ensure_packages libvips-tools imagemagick time plasma-workspace-wallpapers
compare_start "${1:-}"
photo=/usr/share/wallpapers/Path/contents/images/2560x1600.jpg
magick_policy

# The case: its picture, the layer's extension and side.
picture='' ext='' side=0
run_orvane() { measured "$cli" import "$picture" "$work/orvane.$ext" --fit contain >/dev/null 2>&1; }
run_magick() {
  MAGICK_CONFIGURE_PATH="$work/magick" measured /usr/bin/convert "$picture" -colorspace Gray \
    -resize ${side}x$side -gravity center -background black -extent ${side}x$side \
    -depth 8 "gray:$work/magick.$ext"
}
# The four steps' peak is the largest of them.
run_vips() {
  local w h peak=0 p
  measured vips thumbnail "$picture" "$work/t.v" $side --height $side 2>/dev/null
  peak=$(tail -1 "$work/peak")
  measured vips colourspace "$work/t.v" "$work/g.v" b-w
  p=$(tail -1 "$work/peak") && ((p > peak)) && peak=$p
  w=$(vipsheader -f width "$work/g.v") h=$(vipsheader -f height "$work/g.v")
  measured vips embed "$work/g.v" "$work/e.v" $(((side - w) / 2)) $(((side - h) / 2)) $side $side
  p=$(tail -1 "$work/peak") && ((p > peak)) && peak=$p
  measured vips rawsave "$work/e.v" "$work/vips.$ext"
  p=$(tail -1 "$work/peak") && ((p > peak)) && peak=$p
  echo $peak >"$work/peak"
}
run_thumbnail() { measured vips thumbnail "$picture" "$work/t.v" $side --height $side 2>/dev/null; }
clean() { rm -f "$work"/*."$ext" "$work"/*.v; }

declare -A times peaks
timed() {
  local counted=$1 tool=$2 start end
  clean
  start=$(date +%s%N)
  "run_$tool"
  end=$(date +%s%N)
  $counted || return 0
  times[$tool]+="$(((end - start) / 1000)) "
  peaks[$tool]+="$(tail -1 "$work/peak") "
  return 0
}
label_orvane="orvane-cli import --fit contain"
label_magick="ImageMagick -resize -gravity center -extent (policy raised)"
label_vips="vips thumbnail + colourspace b-w + embed + rawsave"
label_thumbnail="vips thumbnail alone (no gray, no square, no raw)"

# inflate_floor PNG: the floor of any PNG reader on one thread, zlib's
# inflate of the picture's one deflate stream (its IDAT chunks) alone.
inflate_floor() {
  /usr/bin/python3 - "$1" <<'PYTHON'
import struct, sys, time, zlib
f = open(sys.argv[1], 'rb')
f.read(8)
stream, out = zlib.decompressobj(), 0
start = time.perf_counter()
while True:
    length, kind = struct.unpack('>I4s', f.read(8))
    data = f.read(length)
    f.read(4)
    while kind == b'IDAT' and data:
        out += len(stream.decompress(data, 1 << 20))
        data = stream.unconsumed_tail
    if kind == b'IEND':
        break
print(f"floor: zlib's inflate of the {out} bytes of its stream, {time.perf_counter() - start:.2f} s")
PYTHON
}

# case NAME WIDTH HEIGHT EXTENSION SIDE [gray]: the photograph scaled to
# WIDTH x HEIGHT (and made gray) as NAME, then every tool's rounds.
case_of() {
  local name=$1 width=$2 height=$3
  picture=$work/$name ext=$4 side=$5
  vips resize "$photo" "$work/scaled.v" "$(echo "$width / 2560" | bc -l)" \
    --vscale "$(echo "$height / 1600" | bc -l)" 2>/dev/null
  if [ "${6:-}" = gray ]; then
    vips colourspace "$work/scaled.v" "$picture" b-w 2>/dev/null
  else
    vips copy "$work/scaled.v" "$picture" 2>/dev/null
  fi
  rm -f "$work/scaled.v"
  local load_before
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  local tools=(orvane magick vips thumbnail)
  times=() peaks=()
  interleaved_rounds tools
  echo
  echo "$(vipsheader "$picture" 2>/dev/null) ($(stat -c %s "$picture") bytes) into a .$ext:" \
    "$runs interleaved rounds after a warm-up round; medians"
  echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
  median_table tools
  echo "orvane-cli import peak memory, KiB per run: ${peaks[orvane]% }"
  echo "bound: gray cells + layer + 64 MiB = $(((width * height + side * side) / 1024 + 65536)) KiB"
  case $name in *.png) inflate_floor "$picture" ;; esac
  rm -f "$picture"
}

echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory"
case_of photo.jpg 4000 3000 2K 2048
if [ "${BIG:-1}" != 0 ]; then
  case_of big.png 24000 16000 16K 16384
  case_of big-gray.png 24000 16000 16K 16384 gray
fi
