# Shared by the comparison scripts of bench/: the build to time, a scratch
# folder removed at the end, a shaded layer, GDAL's view of a raw layer, and
# the figures' arithmetic. Sourced, not run.

# compare_start [BUILD_DIR]: sets build, cli (its orvane-cli, which must be
# built), floor (the compression floors: BUILD_DIR's, else build's, so that
# an older build can be timed against today's floors) and work (a scratch
# folder, removed when the script ends).
compare_start() {
  build=${1:-build}
  cli=$build/apps/orvane-cli/orvane-cli
  if [ ! -x "$cli" ]; then
    echo "$(basename "$0"): build $cli first (./test.sh or cmake --build $build)" >&2
    exit 2
  fi
  floor=$build/bench/compression_floor
  [ -x "$floor" ] || floor=build/bench/compression_floor
  if [ ! -x "$floor" ]; then
    echo "$(basename "$0"): build $floor first (cmake --build build --target compression_floor)" >&2
    exit 2
  fi
  work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-$(basename "$0" .sh)-XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# envi_raw LAYER SIDE: the layer as GDAL reads a raw image, gdal.raw (a hard
# link to it) with an ENVI header beside it, in the scratch folder.
envi_raw() {
  ln "$1" "$work/gdal.raw"
  printf 'ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 1\ninterleave = bsq\nbyte order = 0\n' \
    "$2" "$2" >"$work/gdal.hdr"
}

# shaded_layer FILE SIDE: a layer of smooth shading with a little sensor
# noise (so that deflate has something to do), SIDE cells a side, into FILE.
shaded_layer() {
  /usr/bin/python3 - "$1" "$2" <<'PYTHON'
import sys
import numpy as np
side = int(sys.argv[2])
u = np.arange(side, dtype=np.float32) / side
x, y = np.meshgrid(u, u)
noise = np.random.default_rng(5).integers(-3, 4, (side, side))
shade = 128 + 60 * np.sin(5 * x + 3 * y) + 40 * np.cos(11 * y * x) + \
    20 * np.sin(37 * x) * np.cos(23 * y) + noise
np.clip(shade, 0, 255).astype(np.uint8).tofile(sys.argv[1])
PYTHON
}

# measured COMMAND...: runs it, its peak memory in KiB left in $work/peak.
measured() { /usr/bin/time -f %M -o "$work/peak" "$@"; }

# The median of the blank-separated numbers on standard input.
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# interleaved_rounds TOOLS: a warm-up round and then $runs counted ones of
# every tool in the array named TOOLS, each round starting with the next tool,
# so that none always runs after the same one. The script's own `timed
# COUNTED TOOL` runs one and keeps its samples in times[TOOL] and peaks[TOOL].
interleaved_rounds() {
  local -n list=$1
  local round i
  for ((round = 0; round <= runs; round++)); do
    for ((i = 0; i < ${#list[@]}; i++)); do
      if ((round > 0)); then timed true "${list[(round + i) % ${#list[@]}]}"; else timed false "${list[(round + i) % ${#list[@]}]}"; fi
    done
  done
}

# median_table TOOLS: each tool's median time, its ratio to the first's and
# its largest peak memory, labelled by $label_TOOL.
median_table() {
  local -n list=$1
  local base tool t peak label width=4
  for tool in "${list[@]}"; do
    label=label_$tool
    label=${!label}
    ((${#label} <= width)) || width=${#label}
  done
  base=$(median <<<"${times[${list[0]}]}")
  printf "| %-${width}s | %9s | %13s | %17s |\n" tool "time (ms)" "ratio to first" "peak memory (MiB)"
  for tool in "${list[@]}"; do
    t=$(median <<<"${times[$tool]}")
    peak=$(tr ' ' '\n' <<<"${peaks[$tool]}" | grep . | sort -n | tail -1)
    label=label_$tool
    awk -v label="${!label}" -v t="$t" -v b="$base" -v peak="$peak" \
      -v format="| %-${width}s | %9.0f | %13.2f | %17.0f |\n" \
      'BEGIN { printf format, label, t / 1000, t / b, peak / 1024 }'
  done
}

# magick_policy: ImageMagick's policy for the run in $work/magick, for
# MAGICK_CONFIGURE_PATH: Debian's refuses pictures over 16000 pixels.
magick_policy() {
  mkdir "$work/magick"
  cat >"$work/magick/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
XML
}
