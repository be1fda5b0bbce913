#!/usr/bin/env bash
# Builds the fuzz programs (clang, coverage-instrumented) and runs every one of them for the
# same time, several at once, with inputs up to each reader's realistic size.
#
#   bash fuzz/run_all.sh [SECONDS_EACH=600] [PARALLEL=nproc]
#
# New inputs go to build/fuzz-work/<target>/; crashes to build/fuzz-work/<target>/crash-*.
# The summary (runs, coverage, crashes) of each program is printed at the end and kept in
# build/fuzz-work/summary.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
secs="${1:-600}"
par="${2:-$(nproc)}"
build=build/fuzz
work=build/fuzz-work

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQV_FUZZ=ON \
  -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" -j "$par" > /dev/null

# Largest input each reader is fed: scene, template and clip files reach hundreds of kilobytes
# (deep nesting needs more than the default 4 KB); clock texts are one short line.
declare -A maxlen=(
  [scene]=1048576 [template]=1048576 [mesh]=1048576 [anim_clip]=524288 [wav]=262144
  [font]=262144 [texture]=262144 [input_script]=262144 [nav_cache]=262144 [config]=65536
  [clock]=256 [prefs_store]=262144
)

mkdir -p "$work"
run_one() {
  local t="$1"
  mkdir -p "$work/$t"
  (cd "$work/$t" && "$root/$build/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=20 -rss_limit_mb=2048 \
     -max_len="${maxlen[$t]}" -print_final_stats=1 . "$root/fuzz/corpus/$t" > log.txt 2>&1) || true
}
for t in "${!maxlen[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$par" ]; do sleep 1; done
  run_one "$t" &
done
wait

: > "$work/summary.txt"
status=0
for t in $(printf '%s\n' "${!maxlen[@]}" | sort); do
  log="$work/$t/log.txt"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
  crashes=$(find "$work/$t" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  [ "$crashes" -eq 0 ] || status=1
  if [ "$runs" = "?" ]; then status=1; crashes="did not run (see $log):"; fi
  printf '%-13s %6ss  %10s runs  cov %6s  %s\n' "$t" "$secs" "$runs" "$cov" \
    "$([ "$crashes" = 0 ] && echo "no crash" || echo "$crashes findings in $work/$t")" | tee -a "$work/summary.txt"
done
exit $status
