#!/usr/bin/env bash
# Times the pyramidal TIFF export and the picture import against the tools a
# user would pick for the same jobs, on one 16384 x 16384 gray layer of
# smooth shading with a little sensor noise (deflate has something to do):
#  - `orvane-cli convert` + `export LAYER.PYR 14 out.tif` (deflate) against
#    `gdal_translate -of COG` (deflate, 256 tiles, average overviews, of the
#    raw layer through an ENVI header) and `vips rawload` into a tiled mean
#    pyramid TIFF (deflate, 256 tiles) of the same raw layer: times, file
#    sizes, and the export's peak memory against the loaded pyramid + 128 MiB;
#  - `orvane-cli import x.png x.16K` against ImageMagick's
#    `convert x.png -depth 8 gray:x.16K` (its size policy raised for the
#    run) on a gray PNG of the layer: times, and that both give the layer.
# Rounds are interleaved: each runs every tool once, starting with the next
# one, after a warm-up round. Prints medians, ratios and the load.
#
#   bench/compare_tiff.sh [BUILD_DIR]      (default: build; RUNS=N sets the rounds, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}

. scripts/common.sh
. bench/compare_common.sh
ensure_packages gdal-bin libvips-tools imagemagick python3-numpy time
compare_start "${1:-}"
side=16384
shaded_layer "$work/layer.16K" $side
envi_raw "$work/layer.16K" $side
magick_policy

run_orvane() {
  measured "$cli" convert "$work/layer.16K" >/dev/null
  measured "$cli" export "$work/layer.PYR" 14 "$work/orvane.tif" >/dev/null
  cp "$work/peak" "$work/peak.export"
}
run_gdal() {
  measured gdal_translate -q -of COG -co COMPRESS=DEFLATE -co BLOCKSIZE=256 \
    -co OVERVIEW_RESAMPLING=AVERAGE "$work/gdal.raw" "$work/gdal.tif"
}
run_vips() {
  measured vips rawload "$work/layer.16K" \
    "$work/vips.tif[tile,pyramid,compression=deflate,tile-width=256,tile-height=256,region-shrink=mean]" \
    $side $side 1
}
run_import() { measured "$cli" import "$work/layer.png" "$work/imported.16K" >/dev/null; }
run_magick() {
  MAGICK_CONFIGURE_PATH="$work/magick" measured convert "$work/layer.png" -depth 8 "gray:$work/magick.16K"
}
# Every tool writes a new file, as on a first run.
clean() {
  case $1 in
    orvane) rm -f "$work/layer.PYR" "$work/orvane.tif" ;;
    gdal | vips) rm -f "$work/$1.tif" ;;
    import) rm -f "$work/imported.16K" ;;
    magick) rm -f "$work/magick.16K" ;;
  esac
}

declare -A times peaks
timed() {
  local counted=$1 tool=$2 start end
  clean "$tool"
  start=$(date +%s%N)
  "run_$tool"
  end=$(date +%s%N)
  case $tool in
    orvane | gdal | vips) sizes[$tool]=$(stat -c %s "$work/$tool.tif") ;;
  esac
  $counted || return 0
  times[$tool]+="$(((end - start) / 1000)) "
  peaks[$tool]+="$(tail -1 "$work/peak") "
  [ $tool = orvane ] && peaks[export]+="$(tail -1 "$work/peak.export") "
  return 0
}
declare -A sizes
label_orvane="orvane-cli convert + export .tif (deflate)"
label_gdal="gdal_translate -of COG (deflate, 256, average)"
label_vips="vips rawload to a tiled mean pyramid TIFF (deflate)"
label_import="orvane-cli import x.png x.16K"
label_magick="convert x.png -depth 8 gray:x.16K (policy raised)"

echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
export_tools=(orvane gdal vips)
interleaved_rounds export_tools
echo
echo "Pyramidal TIFF of a .16K layer: $runs interleaved rounds after a warm-up round; medians"
echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
median_table export_tools
for tool in orvane gdal vips; do printf '%-8s file: %d bytes\n' $tool "${sizes[$tool]}"; done
echo "orvane-cli export peak memory, KiB per run: ${peaks[export]% }"
echo "bound Pyramid_Cells + 128 MiB = $(((4 * side * side - 1) / 3 / 1024 + 131072)) KiB"

# The PNG of the layer, through the export's own PNG writer.
"$cli" convert "$work/layer.16K" >/dev/null
"$cli" export "$work/layer.PYR" 14 "$work/layer.png" >/dev/null
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
import_tools=(import magick)
interleaved_rounds import_tools
cmp -s "$work/imported.16K" "$work/layer.16K" || echo "compare_tiff.sh: the import is not the layer" >&2
cmp -s "$work/magick.16K" "$work/layer.16K" || echo "compare_tiff.sh: ImageMagick's is not the layer" >&2
echo
echo "Import of a gray .16K PNG ($(stat -c %s "$work/layer.png") bytes): $runs interleaved rounds after a warm-up round; medians"
echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
median_table import_tools
