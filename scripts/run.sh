#!/usr/bin/env bash
# Starts the game. With no display the play-test bot plays mission 1 offscreen and writes a frame
# of each step to a folder it names, so `make run` does something useful on a server too.
set -euo pipefail
bin="$1"; shift
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
out="${QV_FRAMES_DIR:-out/frames}"
mkdir -p "$out"
if [ "$#" -gt 0 ]; then
  # Options given (make run ARGS="--scene 3"): run them offscreen for 10 seconds with frames.
  echo "run: no display found; running the game offscreen for 10 seconds (600 frames) with: $*"
  echo "run: frames go to $out/, the log to $out/game.log"
  SDL_VIDEODRIVER=offscreen "$bin" --headless --frames 600 --data-dir "$out" --log "$out/game.log" \
    --capture 60:frame-0060.png --capture 300:frame-0300.png --capture 600:frame-0600.png "$@"
  echo "run: done; see $out/frame-0060.png, $out/frame-0300.png, $out/frame-0600.png"
  exit 0
fi
echo "run: no display found; the play-test bot plays mission 1 offscreen, from the menu and back"
echo "run: a frame of each step goes to $out/bot/, the log to $out/game.log"
status=0
SDL_VIDEODRIVER=offscreen "$bin" --headless --bot mission1 --data-dir "$out" --log "$out/game.log" || status=$?
if [ "$status" -eq 0 ]; then
  echo "run: done; the bot's frames are in $out/bot/"
else
  echo "run: the bot did not finish (status $status); the frames up to the failed step are in $out/bot/"
fi
exit "$status"
