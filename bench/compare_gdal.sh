#!/usr/bin/env bash
# Times the GDAL driver against what a user would do without it, on one
# 16384 x 16384 gray layer of smooth shading with a little sensor noise:
#  - the reads (gdal_benchmarks, in one process): the whole finest layer
#    through the driver against GDAL reading the raw layer as an ENVI image,
#    and each overview of layer 8 up against its block count x one 64 KiB read;
#  - `gdal_translate -of Orvane` of the layer as a tiled GeoTIFF (plain, and
#    deflate) against `gdal_translate -of ENVI` of it to a layer file followed
#    by `orvane-cli convert`, whole processes, and that both give one pyramid.
# Rounds are interleaved: each runs both ways once, starting with the other
# one, after a warm-up round. Prints medians, ratios and the load.
#
#   bench/compare_gdal.sh [BUILD_DIR]      (default: build; RUNS=N sets the rounds, 7)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}

. scripts/common.sh
. bench/compare_common.sh
ensure_packages gdal-bin python3-numpy time
compare_start "${1:-}"
benchmarks=$build/bench/gdal_benchmarks
[ -x "$benchmarks" ] || { echo "compare_gdal.sh: build $benchmarks first" >&2; exit 2; }
export GDAL_DRIVER_PATH=$build/src/gdal
side=16384

echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$benchmarks" "$runs"

shaded_layer "$work/layer.16K" $side
envi_raw "$work/layer.16K" $side
gdal_translate -q -of GTiff -co TILED=YES "$work/gdal.raw" "$work/plain.tif"
gdal_translate -q -of GTiff -co TILED=YES -co COMPRESS=DEFLATE "$work/gdal.raw" "$work/deflate.tif"
rm "$work/gdal.raw" "$work/gdal.hdr"

declare -A times peaks
# run_driver TIFF / run_pipeline TIFF: each writes its own new pyramid.
run_driver() {
  rm -f "$work/driver.PYR"
  measured gdal_translate -q -of Orvane "$work/$1.tif" "$work/driver.PYR"
}
run_pipeline() {
  rm -f "$work/raw.16K" "$work/raw.PYR"
  measured gdal_translate -q -of ENVI "$work/$1.tif" "$work/raw.16K"
  local read_peak
  read_peak=$(tail -1 "$work/peak")
  measured "$cli" convert "$work/raw.16K" >/dev/null
  echo $((read_peak > $(tail -1 "$work/peak") ? read_peak : $(tail -1 "$work/peak"))) >"$work/peak"
}
timed() {
  local counted=$1 way=$2 tiff=$3 start end
  start=$(date +%s%N)
  "run_$way" "$tiff"
  end=$(date +%s%N)
  $counted || return 0
  times[$way.$tiff]+="$(((end - start) / 1000)) "
  peaks[$way.$tiff]+="$(tail -1 "$work/peak") "
}
for tiff in plain deflate; do
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  for ((round = 0; round <= runs; round++)); do
    counted=false
    ((round == 0)) || counted=true
    if ((round % 2)); then
      timed $counted driver $tiff
      timed $counted pipeline $tiff
    else
      timed $counted pipeline $tiff
      timed $counted driver $tiff
    fi
  done
  cmp -s "$work/driver.PYR" "$work/raw.PYR" || echo "compare_gdal.sh: the pyramids differ ($tiff)" >&2
  echo
  echo "A $tiff tiled GeoTIFF of a .16K layer to a pyramid: $runs interleaved rounds after a warm-up round; medians"
  echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
  driver=$(median <<<"${times[driver.$tiff]}")
  pipeline=$(median <<<"${times[pipeline.$tiff]}")
  for way in driver pipeline; do
    peak=$(tr ' ' '\n' <<<"${peaks[$way.$tiff]}" | grep . | sort -n | tail -1)
    printf '%-9s %8.0f ms, peak %5.0f MiB\n' $way "$(median <<<"${times[$way.$tiff]}")e-3" "$((peak / 1024))"
  done | sed 's/^driver   /gdal_translate -of Orvane          /; s/^pipeline /gdal_translate -of ENVI + convert /'
  awk -v a="$driver" -v b="$pipeline" 'BEGIN { printf "ratio: %.2f\n", a / b }'
done
