#!/usr/bin/env bash
# Times `orvane-cli convert` against the tools a user would pick for the same
# job, on one synthetic 16384 x 16384 layer: GDAL's gdaladdo (rounded-mean
# overviews of the raw file, read through an ENVI header), libvips (a tiled
# mean pyramid TIFF) and a plain cp of the layer. Two regimes in one run:
# interleaved (each round runs every tool once, as a user who did something
# else first), then back to back (each tool's runs in a row after its own
# warm-up). Prints for each the median wall time of every tool, its ratio to
# Orvane's, and its peak memory. Then the same layer as Deep Zoom tiles (256
# x 256 PNG without overlap): `orvane-cli convert` and `tiles` against `vips
# dzsave`, interleaved. Installs the peers from Debian when they are missing.
#
#   bench/compare.sh [BUILD_DIR]      (default: build; RUNS=N sets the rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}

. scripts/common.sh
. bench/compare_common.sh
ensure_packages gdal-bin libvips-tools time
compare_start "${1:-}"
side=16384
head -c $((side * side)) /dev/urandom >"$work/layer.16K"
# GDAL reads the same bytes as a raw ENVI image through a header beside them.
envi_raw "$work/layer.16K" $side
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
levels=$(for ((f = 2; f <= side; f *= 2)); do printf '%d ' $f; done)

tools=(orvane gdal vips cp)
# Each runs under /usr/bin/time, which leaves the peak memory in $work/peak.
run_orvane() { measured "$cli" convert "$work/layer.16K" >/dev/null; }
run_gdal() { measured gdaladdo -q -r average "$work/gdal.raw" $levels; }
run_vips() { measured vips rawload "$work/layer.16K" "$work/vips.tif[tile,pyramid,region-shrink=mean,compression=none]" $side $side 1; }
run_cp() { measured cp "$work/layer.16K" "$work/copy.16K"; }
# Every tool writes a new file, as on a first run.
clean() { rm -f "$work/layer.PYR" "$work/gdal.raw.ovr" "$work/vips.tif" "$work/copy.16K"; }

declare -A times peaks
# One timed run of a tool; Regime names the samples it adds to.
timed() {
  local regime=$1 tool=$2 start end
  clean
  start=$(date +%s%N)
  "run_$tool"
  end=$(date +%s%N)
  [ "$regime" = warm-up ] && return
  times[$regime.$tool]+="$(((end - start) / 1000)) "
  peaks[$regime.$tool]+="$(tail -1 "$work/peak") "
}

# Round 0 warms the caches and is not counted. Each round starts with the next
# tool, so that none always runs after the same one: memory left idle for a
# while goes back to the host here, and the first touch then costs more.
for ((round = 0; round <= runs; round++)); do
  for ((i = 0; i < ${#tools[@]}; i++)); do
    tool=${tools[(round + i) % ${#tools[@]}]}
    if ((round > 0)); then timed interleaved "$tool"; else timed warm-up "$tool"; fi
  done
done
for tool in "${tools[@]}"; do
  timed warm-up "$tool"
  for ((round = 1; round <= runs; round++)); do timed back-to-back "$tool"; done
done

label_orvane="orvane-cli convert"
label_gdal="gdaladdo -r average (ENVI header)"
label_vips="vips rawload, tiled mean pyramid TIFF"
label_cp="cp of the layer"
echo "$(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory; load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
for regime in interleaved back-to-back; do
  echo
  if [ $regime = interleaved ]; then
    echo "Interleaved: $runs rounds after one warm-up round; medians"
  else
    echo "Back to back: each tool $runs times in a row after its own warm-up; medians"
  fi
  orvane=$(median <<<"${times[$regime.orvane]}")
  printf '| %-44s | %9s | %15s | %17s |\n' tool "time (ms)" "ratio to orvane" "peak memory (MiB)"
  printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "-----------" "-----------------" "-------------------"
  for tool in "${tools[@]}"; do
    t=$(median <<<"${times[$regime.$tool]}")
    peak=$(tr ' ' '\n' <<<"${peaks[$regime.$tool]}" | grep . | sort -n | tail -1)
    label=label_$tool
    awk -v label="${!label}" -v t="$t" -v o="$orvane" -v peak="$peak" \
      'BEGIN { printf "| %-44s | %9.0f | %15.2f | %17.0f |\n", label, t / 1000, t / o, peak / 1024 }'
  done
done
bound=$(((side * side + (4 * side * side - 1) / 3) / 1024 + 65536))
echo
echo "orvane-cli peak memory, KiB per run: ${peaks[interleaved.orvane]}${peaks[back-to-back.orvane]% }"
echo "bound Layer_Cells + Pyramid_Cells + 64 MiB = $bound KiB"

# --- Deep Zoom tiles ---
# vips reads the layer through a header of its own (.v), made once here, so
# that it pays for no conversion; Orvane's time is the conversion and the
# tiles. Both write into an empty folder, as on a first run.
vips rawload "$work/layer.16K" "$work/layer.v" $side $side 1
mkdir -p "$work/deep"
run_tiles_orvane() {
  measured "$cli" convert "$work/layer.16K" >/dev/null
  cp "$work/peak" "$work/peak.convert"
  measured "$cli" tiles "$work/layer.PYR" "$work/deep/orvane.dzi" >/dev/null
}
# The tiles alone, of a pyramid converted before the rounds.
run_tiles_alone() { measured "$cli" tiles "$work/kept.PYR" "$work/deep/alone.dzi" >/dev/null; }
run_tiles_floor() { measured "$floor" tiles-png "$work/layer.16K" 14 "$work/deep/floor_files"; }
run_tiles_vips() { measured vips dzsave "$work/layer.v" "$work/deep/vips" --tile-size 256 --overlap 0 --suffix .png; }
tile_tools=(orvane alone floor vips)
"$cli" convert "$work/layer.16K" >/dev/null
mv "$work/layer.PYR" "$work/kept.PYR"
# Layers below 8 are one tile each, layer k from 8 on 4^(k-8) tiles.
tile_count=0
for ((f = 1; f <= side; f *= 2)); do tile_count=$((tile_count + (f <= 256 ? 1 : f * f / 65536))); done
declare -A tile_times tile_peaks
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 0; round <= runs; round++)); do
  for ((i = 0; i < ${#tile_tools[@]}; i++)); do
    tool=${tile_tools[(round + i) % ${#tile_tools[@]}]}
    rm -rf "$work/deep/"* "$work/layer.PYR"
    start=$(date +%s%N)
    "run_tiles_$tool"
    end=$(date +%s%N)
    written=$(find "$work/deep" -path '*_files/*' -name '*.png' | wc -l)
    [ "$written" = $tile_count ] || echo "compare.sh: $tool wrote $written tiles, not $tile_count" >&2
    ((round > 0)) || continue
    tile_times[$tool]+="$(((end - start) / 1000)) "
    tile_peaks[$tool]+="$(tail -1 "$work/peak") "
    [ $tool = orvane ] && tile_peaks[convert]+="$(tail -1 "$work/peak.convert") "
  done
done
echo
echo "Deep Zoom tiles, 256 x 256 PNG, no overlap: $runs interleaved rounds after one warm-up round; medians"
echo "load before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
orvane=$(median <<<"${tile_times[orvane]}")
alone=$(median <<<"${tile_times[alone]}")
floor_time=$(median <<<"${tile_times[floor]}")
vips=$(median <<<"${tile_times[vips]}")
awk -v o="$orvane" -v a="$alone" -v f="$floor_time" -v v="$vips" 'BEGIN {
  printf "| %-50s | %9.0f |\n| %-50s | %9.0f |\n| %-50s | %9.0f |\n| %-50s | %9.0f |\n",
    "orvane-cli convert, then tiles", o / 1000, "orvane-cli tiles alone (of a pyramid made before)", a / 1000,
    "floor: the same tiles on all cores", f / 1000, "vips dzsave (of a .v header made beforehand)", v / 1000
  printf "orvane / floor: %.2f; tiles alone / floor: %.2f; vips dzsave / orvane: %.2f\n", o / f, a / f, v / o }'
for tool in "${tile_tools[@]}"; do printf '  %-8s ms: %s\n' "$tool" "$(for t in ${tile_times[$tool]}; do printf '%d ' $((t / 1000)); done)"; done
echo "orvane-cli tiles peak memory, KiB per run: ${tile_peaks[orvane]% }"
echo "orvane-cli convert peak memory, KiB per run: ${tile_peaks[convert]% }"
echo "vips dzsave peak memory, KiB per run: ${tile_peaks[vips]% }"
echo "bound Pyramid_Cells + 64 MiB = $(((4 * side * side - 1) / 3 / 1024 + 65536)) KiB"
