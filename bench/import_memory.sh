#!/usr/bin/env bash
# The peak memory of `orvane-cli import` against its bound: a picture read
# into a layer of side S peaks within S² + 64 MiB, and a picture that cannot
# be decoded ends within 64 MiB. Pictures of side S (default 8192) in every
# form the readers take (made with vips), and small hostile ones that claim
# 32768² (written byte by byte): each run's exit status, peak resident memory
# (GNU time's %M) and bound.
#
#   bench/import_memory.sh [BUILD_DIR]      (default: build; SIDE=N sets S, a layer's side;
#                                            LIMIT_KIB=N runs each import under ulimit -v N,
#                                            for a build that would take what a claim claims)
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
. bench/compare_common.sh
ensure_packages libvips-tools time
compare_start "${1:-}"
side=${SIDE:-8192}
case $side in
  1024) ext=1K ;; 2048) ext=2K ;; 4096) ext=4K ;; 8192) ext=8K ;; 16384) ext=16K ;; 32768) ext=32K ;;
  *) echo "SIDE must be 1024 to 32768, a power of two" >&2; exit 2 ;;
esac

# The pictures of side S.
v() { vips "$@"; }
v sines "$work/s.v" "$side" "$side" --hfreq 3 --vfreq 2
v linear "$work/s.v" "$work/g8.v" 127.5 127.5 --uchar
v linear "$work/s.v" "$work/f16.v" 32767 32768
v cast "$work/f16.v" "$work/g16.v" ushort
v bandjoin "$work/g16.v $work/g16.v $work/g16.v" "$work/c16.v"
v copy "$work/c16.v" "$work/rgb16.v" --interpretation rgb16
v bandjoin "$work/g8.v $work/g8.v $work/g8.v" "$work/c8.v"
v copy "$work/c8.v" "$work/rgb8.v" --interpretation srgb
v pngsave "$work/g8.v" "$work/gray8.png" --compression 1
v pngsave "$work/rgb16.v" "$work/rgb16-interlaced.png" --compression 1 --interlace
v jpegsave "$work/rgb8.v" "$work/baseline.jpg" --Q 90
v jpegsave "$work/rgb8.v" "$work/progressive-444.jpg" --Q 90 --interlace --subsample-mode off
v tiffsave "$work/rgb16.v" "$work/rgb16-tiled.tif" --tile --tile-width 256 --tile-height 256 \
  --compression deflate
v tiffsave "$work/g8.v" "$work/gray8-stripped.tif" --compression none
v ppmsave "$work/g16.v" "$work/gray16.pgm"
rm -f "$work"/*.v

# The hostile pictures: all claim 32768 x 32768 in a few bytes.
python3 - "$work" <<'PYTHON'
import struct, sys, zlib
work = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
few = zlib.compress(bytes(20))
ihdr = struct.pack(">IIBBBBB", 32768, 32768, 16, 2, 0, 0, 1)
open(work + "/claim-interlaced.png", "wb").write(
    b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", few) + chunk(b"IEND", b""))
def tiff(entries, data):
    data += b"\0" * (len(data) % 2)
    ifd = 8 + len(data)
    body, extra = struct.pack("<H", len(entries)), b""
    after = ifd + 2 + 12 * len(entries) + 4
    for tag, kind, values in entries:
        held = b"".join(struct.pack("<H" if kind == 3 else "<I", v) for v in values)
        if len(held) <= 4:
            body += struct.pack("<HHI", tag, kind, len(values)) + held.ljust(4, b"\0")
        else:
            body += struct.pack("<HHII", tag, kind, len(values), after + len(extra))
            extra += held
    return b"II*\0" + struct.pack("<I", ifd) + data + body + b"\0\0\0\0" + extra
def tiled(tile_w, tile_h, samples, bits, tiles):
    return [(256, 4, [32768]), (257, 4, [32768]), (258, 3, [bits] * samples), (259, 3, [8]),
            (262, 3, [2 if samples == 3 else 1]), (277, 3, [samples]), (284, 3, [1]),
            (322, 4, [tile_w]), (323, 4, [tile_h]), (324, 4, [8] * tiles),
            (325, 4, [len(few)] * tiles)]
open(work + "/claim-one-tile.tif", "wb").write(tiff(tiled(32768, 32768, 1, 8, 1), few))
open(work + "/claim-column-tiles.tif", "wb").write(tiff(tiled(16, 32768, 3, 16, 2048), few))
PYTHON
vips jpegsave "$work/progressive-444.jpg[shrink=$((side / 16))]" "$work/small.jpg" --interlace \
  --subsample-mode off 2>/dev/null || true
python3 - "$work" <<'PYTHON'
import sys
work = sys.argv[1]
jpeg = bytearray(open(work + "/small.jpg", "rb").read())
frame = jpeg.find(b"\xff\xc2")
jpeg[frame + 5:frame + 9] = bytes([0x80, 0, 0x80, 0])
open(work + "/claim-progressive.jpg", "wb").write(jpeg)
PYTHON

mib=$((1024 * 1024))
bound_read=$(((side * side + 64 * mib) / 1024))
bound_failed=$((64 * mib / 1024))
printf '%-26s %6s %12s %12s %s\n' picture status "peak KiB" "bound KiB" within
run() {
  local picture=$1 layer=$2 bound status peak
  status=0
  (
    [ -z "${LIMIT_KIB:-}" ] || ulimit -v "$LIMIT_KIB"
    measured "$cli" import "$work/$picture" "$work/$layer"
  ) >/dev/null 2>"$work/said" || status=$?
  # GNU time says a failed command's status on a line before the figure.
  peak=$(tail -n 1 "$work/peak")
  bound=$([ "$status" -eq 0 ] && echo "$bound_read" || echo "$bound_failed")
  printf '%-26s %6s %12s %12s %s\n' "$picture" "$status" "$peak" "$bound" \
    "$([ "$peak" -le "$bound" ] && echo yes || echo NO)"
  [ "$status" -eq 0 ] || sed 's/^/    /' "$work/said"
}
for picture in gray8.png rgb16-interlaced.png baseline.jpg progressive-444.jpg rgb16-tiled.tif \
  gray8-stripped.tif gray16.pgm; do
  run "$picture" "layer.$ext"
done
for picture in claim-interlaced.png claim-one-tile.tif claim-column-tiles.tif claim-progressive.jpg; do
  run "$picture" layer.32K
done
