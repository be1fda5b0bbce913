#!/usr/bin/env bash
# Usage: bot_restart_test.sh <quorvex binary> <scratch folder>
# The binary run twice on one data folder, the bot playing mission 1 each time: the second run
# starts with the cash and the unlock the first one stored. Exits 77 (skipped) while the build
# table has no menu or mission 1.
set -u
bin="$1"
out="$2"
rm -rf "$out" && mkdir -p "$out"
# A plan the bot does not know is a bad command line.
got=$("$bin" --headless --bot nope --data-dir "$out/probe" 2>&1)
status=$?
if [ $status -ne 2 ] || ! grep -qF "'nope' is not a plan the bot knows (mission1, mission1-fail, scene:K, scene:K-fail)" <<<"$got"; then
  echo "FAIL: --bot nope -> status $status:"; echo "$got" | head -3; exit 1
fi
for index in 0 3 21; do
  if ! "$bin" --headless --frames 1 --scene "$index" --data-dir "$out/probe" --screen 320x240 >/dev/null 2>&1; then
    echo "SKIP: no scene with build index $index in scenes/build.json yet"
    exit 77
  fi
done

run() {  # run <log>: the bot plays mission 1 on the shared data folder
  "$bin" --headless --bot mission1 --data-dir "$out/data" --screen 960x540 >"$1" 2>&1
}

fail=0
run "$out/first.log"
status=$?
if [ $status -ne 0 ]; then
  echo "FAIL: first run exited $status:"; tail -5 "$out/first.log"; exit 1
fi
stored=$(grep -oE "bot: stored cash [0-9]+" "$out/first.log" | grep -oE "[0-9]+$")
if [ -z "$stored" ] || ! grep -qE "Level2 1$" "$out/first.log"; then
  echo "FAIL: the first run reported no stored cash and unlock:"; tail -5 "$out/first.log"; exit 1
fi
if ! grep -qF "frames in $out/data/bot/" "$out/first.log" || [ -z "$(ls "$out/data/bot/"*.png 2>/dev/null)" ]; then
  echo "FAIL: no step frames in $out/data/bot/"; fail=1
fi

run "$out/second.log"
status=$?
if [ $status -ne 0 ]; then
  echo "FAIL: second run exited $status:"; tail -5 "$out/second.log"; exit 1
fi
if ! grep -qF "bot: cash before the mission $stored" "$out/second.log"; then
  echo "FAIL: the second run did not start with the stored cash $stored:"
  grep -F "cash before" "$out/second.log"
  fail=1
fi
exit $fail
