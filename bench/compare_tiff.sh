#!/usr/bin/env bash
# Times the pyramidal TIFF export and the picture import against their
# floors (bench/compression_floor.cpp: the same work on every core with the
# same libraries and levels) and against the tools a user would pick for the
# same jobs at their best settings, on one 16384 x 16384 gray layer of smooth
# shading with a little sensor noise (deflate has something to do):
#  - `orvane-cli convert` + `export LAYER.PYR 14 out.tif` (deflate) against
#    its floor, `gdal_translate -of COG` (deflate with the predictor, 256
#    tiles, average overviews, all cores, of the raw layer through an ENVI
#    header) and `vips rawload` into a tiled mean pyramid TIFF (deflate with
#    the predictor, 256 tiles) of the same raw layer: times, file sizes, and
#    the export's peak memory against the loaded pyramid + 128 MiB;
#  - the same with `--compression jpeg` (quality 90) against its floor and
#    GDAL's COG of JPEG at QUALITY=90 on all cores: times and sizes;
#  - `orvane-cli import x.png x.16K` of Orvane's own PNG of the layer against
#    its floor, one zlib inflate pass over the PNG's data on one thread, and
#    ImageMagick's `convert x.png -depth 8 gray:x.16K` (its size policy
#    raised for the run): times, and that all give the layer;
#  - `orvane-cli import` of a TIFF in deflate strips (as `gdal_translate -co
#    COMPRESS=DEFLATE` writes one) against its floor and GDAL's translation
#    of it to ENVI on all cores.
# Rounds are interleaved: each runs every tool once, starting with the next
# one, after a warm-up round. Prints medians, ratios and the load.
#
#   bench/compare_tiff.sh [BUILD_DIR]      (default: build; RUNS=N sets the
#   rounds, 5; FLOOR_LEVELS the floor's deflate levels from the finest layer
#   on, as the export's: 5,4)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
floor_levels=${FLOOR_LEVELS:-5,4}

. scripts/common.sh
. bench/compare_common.sh
ensure_packages gdal-bin libvips-tools imagemagick python3-numpy time
compare_start "${1:-}"
side=16384
shaded_layer "$work/layer.16K" $side
envi_raw "$work/layer.16K" $side
magick_policy

# The COG options a GDAL user who wants speed and size sets.
cog=(-q -of COG -co BLOCKSIZE=256 -co OVERVIEW_RESAMPLING=AVERAGE -co NUM_THREADS=ALL_CPUS)
run_orvane() {
  measured "$cli" convert "$work/layer.16K" >/dev/null
  measured "$cli" export "$work/layer.PYR" 14 "$work/orvane.tif" >/dev/null
  cp "$work/peak" "$work/peak.export"
}
# The export alone, of a pyramid converted before the rounds.
run_export() { measured "$cli" export "$work/kept.PYR" 14 "$work/export.tif" >/dev/null; }
run_floor() { measured "$floor" tiff-deflate "$work/layer.16K" 14 "$work/floor.tif" "$floor_levels"; }
run_gdal() { measured gdal_translate "${cog[@]}" -co COMPRESS=DEFLATE -co PREDICTOR=YES "$work/gdal.raw" "$work/gdal.tif"; }
run_vips() {
  measured vips rawload "$work/layer.16K" \
    "$work/vips.tif[tile,pyramid,compression=deflate,predictor=horizontal,tile-width=256,tile-height=256,region-shrink=mean]" \
    $side $side 1
}
run_orvane_jpeg() {
  measured "$cli" convert "$work/layer.16K" >/dev/null
  measured "$cli" export "$work/layer.PYR" 14 "$work/orvane_jpeg.tif" --compression jpeg --quality 90 >/dev/null
}
run_floor_jpeg() { measured "$floor" tiff-jpeg "$work/layer.16K" 14 "$work/floor_jpeg.tif" 90 optimised; }
run_gdal_jpeg() { measured gdal_translate "${cog[@]}" -co COMPRESS=JPEG -co QUALITY=90 "$work/gdal.raw" "$work/gdal_jpeg.tif"; }
run_import() { measured "$cli" import "$work/layer.png" "$work/imported.16K" >/dev/null; }
run_floor_import() { measured "$floor" png-import "$work/layer.png" "$work/floor_import.16K"; }
run_inflate() { measured "$floor" png-inflate "$work/layer.png" >/dev/null; }
run_magick() {
  MAGICK_CONFIGURE_PATH="$work/magick" measured convert "$work/layer.png" -depth 8 "gray:$work/magick.16K"
}
run_import_tiff() { measured "$cli" import "$work/strips.tif" "$work/imported_tiff.16K" >/dev/null; }
run_floor_strips() { measured "$floor" tiff-strips "$work/strips.tif" "$work/floor_strips.16K"; }
run_gdal_envi() { measured gdal_translate -q -of ENVI --config GDAL_NUM_THREADS ALL_CPUS "$work/strips.tif" "$work/envi.raw"; }
# Every tool writes a new file, as on a first run.
clean() {
  case $1 in
    orvane) rm -f "$work/layer.PYR" "$work/orvane.tif" ;;
    orvane_jpeg) rm -f "$work/layer.PYR" "$work/orvane_jpeg.tif" ;;
    export | floor | gdal | vips | floor_jpeg | gdal_jpeg) rm -f "$work/$1.tif" ;;
    import) rm -f "$work/imported.16K" ;;
    floor_import | floor_strips) rm -f "$work/$1.16K" ;;
    magick) rm -f "$work/magick.16K" ;;
    import_tiff) rm -f "$work/imported_tiff.16K" ;;
    gdal_envi) rm -f "$work/envi.raw" "$work/envi.hdr" "$work/envi.raw.aux.xml" ;;
  esac
}

declare -A times peaks sizes
timed() {
  local counted=$1 tool=$2 start end
  clean "$tool"
  start=$(date +%s%N)
  "run_$tool"
  end=$(date +%s%N)
  [ -f "$work/$tool.tif" ] && sizes[$tool]=$(stat -c %s "$work/$tool.tif")
  $counted || return 0
  times[$tool]+="$(((end - start) / 1000)) "
  peaks[$tool]+="$(tail -1 "$work/peak") "
  [ $tool = orvane ] && peaks[export]+="$(tail -1 "$work/peak.export") "
  return 0
}
# ratio A B: A's median time over B's.
ratio() { awk -v a="$(median <<<"${times[$1]}")" -v b="$(median <<<"${times[$2]}")" 'BEGIN { printf "%.2f", a / b }'; }
# Each tool's times in the order of the rounds, for the spread.
spread() {
  local -n list=$1
  local tool
  for tool in "${list[@]}"; do printf '  %-14s ms: %s\n' "$tool" "$(for t in ${times[$tool]}; do printf '%d ' $((t / 1000)); done)"; done
}
label_orvane="orvane-cli convert + export .tif (deflate)"
label_export="orvane-cli export .tif alone (of a pyramid made before)"
label_floor="floor: the same TIFF work on all cores (levels $floor_levels)"
label_gdal="gdal_translate -of COG (deflate, predictor, all cores)"
label_vips="vips rawload to a tiled mean pyramid TIFF (deflate, predictor)"
label_orvane_jpeg="orvane-cli convert + export .tif --compression jpeg"
label_floor_jpeg="floor: the same JPEG tiles on all cores (optimised)"
label_gdal_jpeg="gdal_translate -of COG (JPEG QUALITY=90, all cores)"
label_import="orvane-cli import x.png x.16K"
label_floor_import="floor: its bands inflated on all cores, layer written"
label_inflate="one zlib inflate pass over the PNG's data"
label_magick="convert x.png -depth 8 gray:x.16K (policy raised)"
label_import_tiff="orvane-cli import strips.tif x.16K"
label_floor_strips="floor: its strips inflated on all cores, layer written"
label_gdal_envi="gdal_translate -of ENVI strips.tif (all cores)"

echo "$(getconf _NPROCESSORS_ONLN) cores, $(nproc) usable, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
"$cli" convert "$work/layer.16K" >/dev/null
ln "$work/layer.PYR" "$work/kept.PYR"
export_tools=(orvane export floor gdal vips)
interleaved_rounds export_tools
echo
echo "Pyramidal TIFF of a .16K layer: $runs interleaved rounds after a warm-up round; medians"
echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
median_table export_tools
spread export_tools
for tool in orvane floor gdal vips; do printf '%-8s file: %d bytes\n' $tool "${sizes[$tool]}"; done
awk -v o="${sizes[orvane]}" -v g="${sizes[gdal]}" -v v="${sizes[vips]}" \
  'BEGIN { s = g < v ? g : v; printf "orvane file / the smaller of GDAL'"'"'s and libvips'"'"': %.4f\n", o / s }'
echo "orvane / floor: $(ratio orvane floor); export alone / floor: $(ratio export floor); gdal / orvane: $(ratio gdal orvane); vips / orvane: $(ratio vips orvane)"
echo "orvane-cli export peak memory, KiB per run: ${peaks[export]% }"
echo "bound Pyramid_Cells + 128 MiB = $(((4 * side * side - 1) / 3 / 1024 + 131072)) KiB"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
jpeg_tools=(orvane_jpeg floor_jpeg gdal_jpeg)
interleaved_rounds jpeg_tools
echo
echo "JPEG pyramidal TIFF of the layer, quality 90: $runs interleaved rounds after a warm-up round; medians"
echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
median_table jpeg_tools
spread jpeg_tools
for tool in orvane_jpeg floor_jpeg gdal_jpeg; do printf '%-12s file: %d bytes\n' $tool "${sizes[$tool]}"; done
echo "orvane / floor: $(ratio orvane_jpeg floor_jpeg); gdal / orvane: $(ratio gdal_jpeg orvane_jpeg)"

# The PNG of the layer, through the export's own PNG writer.
"$cli" convert "$work/layer.16K" >/dev/null
"$cli" export "$work/layer.PYR" 14 "$work/layer.png" >/dev/null
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
import_tools=(import floor_import inflate magick)
interleaved_rounds import_tools
for made in imported floor_import magick; do
  cmp -s "$work/$made.16K" "$work/layer.16K" || echo "compare_tiff.sh: $made is not the layer" >&2
done
echo
echo "Import of Orvane's gray .16K PNG ($(stat -c %s "$work/layer.png") bytes): $runs interleaved rounds after a warm-up round; medians"
echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
median_table import_tools
spread import_tools
echo "orvane / one inflate pass: $(ratio import inflate); orvane / floor: $(ratio import floor_import)"

# A TIFF in deflate strips as GDAL writes one by default (one row a strip).
gdal_translate -q -co COMPRESS=DEFLATE "$work/gdal.raw" "$work/strips.tif"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
strip_tools=(import_tiff floor_strips gdal_envi)
interleaved_rounds strip_tools
for made in imported_tiff floor_strips; do
  cmp -s "$work/$made.16K" "$work/layer.16K" || echo "compare_tiff.sh: $made is not the layer" >&2
done
cmp -s "$work/envi.raw" "$work/layer.16K" || echo "compare_tiff.sh: GDAL's ENVI is not the layer" >&2
echo
echo "Import of a .16K TIFF in deflate strips ($(stat -c %s "$work/strips.tif") bytes): $runs interleaved rounds after a warm-up round; medians"
echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
median_table strip_tools
spread strip_tools
echo "gdal / orvane: $(ratio gdal_envi import_tiff); orvane / floor: $(ratio import_tiff floor_strips)"
