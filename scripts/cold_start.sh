#!/usr/bin/env bash
# Cold start to the first presented frame, with and without the kept GL programs.
#
# Usage: scripts/cold_start.sh [binary] [scene file] [runs]
#   binary      default build/release/src/app/quorvex (make build)
#   scene file  default scenes/test_range.json; "menu" starts in the menu (build index 0, no
#               --scene-file), as a player's first launch does
#   runs        default 10
#
# Each run starts the real game offscreen for one frame and reads the time of the first
# presented frame from its log ("first frame presented N ms after start"), and the wall time of
# the whole process (start to exit). Three cases:
#   empty     an empty data folder and an empty driver shader cache: a first launch
#   driver    an empty data folder, the driver's own shader cache warm (a reinstall)
#   kept      the data folder's gl_programs and the driver's cache from the run before
# The driver's cache is Mesa's (MESA_SHADER_CACHE_DIR); other drivers ignore the variable.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/release/src/app/quorvex}"
scene="${2:-scenes/test_range.json}"
runs="${3:-10}"
[ -x "$bin" ] || { echo "cold_start: no game binary at $bin (make build)" >&2; exit 2; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
where=(--scene-file "$scene")
[ "$scene" = menu ] && where=()

one_run() {  # one_run <data dir> <driver cache dir>: prints "<first frame ms> <wall ms>"
  local t0 t1 out
  t0=$(date +%s%N)
  out=$(MESA_SHADER_CACHE_DIR="$2" "$bin" --headless --frames 1 --data-dir "$1" "${where[@]}" 2>&1)
  t1=$(date +%s%N)
  local first
  first=$(sed -n 's/.*first frame presented \([0-9.]*\) ms after start.*/\1/p' <<<"$out")
  [ -n "$first" ] || { echo "cold_start: the run printed no first-frame line:" >&2; echo "$out" | tail -5 >&2; exit 1; }
  echo "$first $(( (t1 - t0) / 1000000 ))"
}

summary() {  # summary < numbers: "min median max"
  sort -n | awk '{ v[NR] = $1 } END {
    m = int((NR + 1) / 2)
    printf "min %7.1f  median %7.1f  max %7.1f", v[1], (NR % 2) ? v[m] : (v[m] + v[m + 1]) / 2, v[NR] }'
}

stats() {  # stats <label> < lines of "<first> <wall>"
  local lines
  lines=$(cat)
  printf "%-7s first frame ms: %s   process ms: %s\n" "$1" "$(cut -d' ' -f1 <<<"$lines" | summary)" \
    "$(cut -d' ' -f2 <<<"$lines" | summary)"
}

echo "cold start of $bin on $scene, $runs runs each"
for ((i = 0; i < runs; ++i)); do
  rm -rf "$scratch/data" "$scratch/driver" && mkdir -p "$scratch/data" "$scratch/driver"
  one_run "$scratch/data" "$scratch/driver"
done | stats empty
rm -rf "$scratch/driver" && mkdir -p "$scratch/driver"
one_run "$scratch/data" "$scratch/driver" >/dev/null  # warms the driver's cache
for ((i = 0; i < runs; ++i)); do
  rm -rf "$scratch/data" && mkdir -p "$scratch/data"
  one_run "$scratch/data" "$scratch/driver"
done | stats driver
one_run "$scratch/data" "$scratch/driver" >/dev/null  # both caches written
for ((i = 0; i < runs; ++i)); do
  one_run "$scratch/data" "$scratch/driver"
done | stats kept
