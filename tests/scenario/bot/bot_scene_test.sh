#!/usr/bin/env bash
# Usage: bot_scene_test.sh <quorvex binary> <build index> <complete|fail> <scratch folder>
# One row of the scene table: the bot plays the play scene at <build index>, loaded directly
# with a fresh store, to its good outcome or to its failure (`--bot scene:K` / `scene:K-fail`);
# the plan itself checks the panels and the stored keys. Every play index has its own scene: a
# build table without one, or a missing file, fails the row.
set -u
bin="$1"
index="$2"
outcome="$3"
out="$4"
src="$(cd "$(dirname "$0")/../../.." && pwd)"
file=$(python3 -c '
import json, sys
table = json.load(open(sys.argv[1]))
print(table.get("scenes", {}).get(sys.argv[2], ""))' "$src/assets/scenes/build.json" "$index")
if [ -z "$file" ]; then
  echo "FAIL: build index $index has no scene in assets/scenes/build.json"; exit 1
fi
if [ ! -f "$src/assets/$file" ]; then
  echo "FAIL: build index $index: $file does not exist"; exit 1
fi
plan="scene:$index"
[ "$outcome" = fail ] && plan="scene:$index-fail"
# Failing waits for a walk, a drive or a clock: longer frames keep the run short.
frame_time=0.033333
[ "$outcome" = fail ] && frame_time=0.066667
rm -rf "$out" && mkdir -p "$out"
start=$(date +%s)
"$bin" --headless --bot "$plan" --data-dir "$out" --screen 480x270 --frame-time "$frame_time" \
  --log "$out/game.log" >"$out/run.out" 2>&1
status=$?
echo "$plan ($file): status $status after $(( $(date +%s) - start )) s; frames and log in $out"
if [ $status -ne 0 ]; then
  tail -n 5 "$out/run.out"; exit 1
fi
if [ -z "$(ls "$out/bot/"*.png 2>/dev/null)" ]; then
  echo "FAIL: no step frames in $out/bot/"; exit 1
fi
grep -E "bot: (stored|cash before)" "$out/game.log" | head -n 3
exit 0
